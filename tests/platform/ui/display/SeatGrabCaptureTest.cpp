// The seat-grab capture source on a private X server, driven with xdotool: what it captures,
// that captured input reaches no other client, and every way the grab ends.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DisplayOnXvfb.h"
#include "ForeignXWindow.h"
#include "platform/base/DebugOutput.h"
#include "platform/input/Capture.h"
#include "platform/input/KeyMap.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/SeatGrabCapture.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    // A program can hold one definition of this function, so this test and RealWindowTest.cpp
    // belong in separate executables.
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n";
}

namespace platform::ui::test {
namespace {

using input::KeyHookRecord;
using input::MouseHookRecord;

// A copy of what the sink was handed, so the tests can check it after the callback has returned.
struct CapturedKey {
    std::uint32_t message;
    KeyHookRecord record;
};
struct CapturedButton {
    std::uint32_t message;
    MouseHookRecord record;
};

// Swallows every key but the lock keys, as the key-capture hook does.
class RecordingSink final : public input::CaptureSink {
public:
    // In order of arrival. One typed key adds two entries, the press and then the release, and the
    // tests index by that.
    std::vector<CapturedKey> keys;
    std::vector<CapturedButton> buttons;
    bool OnKey(std::uint32_t message, const KeyHookRecord& record) override {
        keys.push_back({message, record});
        // True swallows the key and false lets it go on to the window. The key is recorded before
        // this is decided, so passed keys are listed too.
        return !input::IsPassThroughKey(static_cast<std::uint16_t>(record.vkCode));
    }
    void OnMouse(std::uint32_t message, const MouseHookRecord& record) override {
        buttons.push_back({message, record});
    }
};

class OurWindow final : public CWindowWnd {
public:
    std::vector<WPARAM> keyDowns;
    int leftPresses = 0;
    int deactivations = 0;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The activation state is in the low word of wParam; the high word carries the minimised
        // flag and must not take part in the comparison.
        if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
            ++deactivations;
        }
        if (msg == WM_KEYDOWN) {
            keyDowns.push_back(wParam);
        }
        if (msg == WM_LBUTTONDOWN) {
            ++leftPresses;
        }
        // The counters only watch: each message still goes on to the base class.
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"SeatGrabTarget"; }
};

class SeatGrabCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        // Null when no server can be had; whyNot then becomes the skip message.
        server_ = DisplayOnXvfb(&whyNot);
        if (!server_) {
            GTEST_SKIP() << whyNot;
        }
        // Opened before our own window, because OpenOurWindow asks this client whether ours is on
        // the screen.
        other_ = std::make_unique<ForeignXWindow>(server_->DisplayName(), 400, 300, 300, 200);
        ASSERT_TRUE(other_->IsOpen());
        ASSERT_TRUE(Pump([&] { return other_->IsMapped(); })) << "the other window never showed";
        ASSERT_TRUE(OpenOurWindow(ours_));
        // Gives the other window the focus after ours has appeared, so a key that escapes the grab
        // would show up there.
        other_->Focus();
        source_ = std::make_unique<SeatGrabCaptureSource>();
    }
    // Also runs after a skipped SetUp, when source_ is null and no window exists. The source goes
    // first, while the window it was started with is still there, and the last messages are
    // handled at the end.
    void TearDown() override {
        source_.reset();
        if (ours_.GetHWND()) {
            DestroyWindow(ours_);
        }
        MessageQueue::Instance().PumpPending();
    }

    bool OpenOurWindow(CWindowWnd& window, DWORD exStyle = 0) {
        // Covers the screen from 0,0 to 200,150, so the point 100,75 used in the button test is
        // its centre.
        window.Create(nullptr, L"ours", WS_POPUP, exStyle, RECT{0, 0, 200, 150});
        if (!window.GetHWND()) {
            return false;
        }
        window.ShowWindow(true);
        return Pump([&] { return other_->IsShownOnScreen(NativeWindowId(window)); });
    }
    bool Pump(const std::function<bool()>& condition) { return PumpUntil(*server_, condition); }
    bool Type(const std::string& key) { return server_->XDoTool({"key", key}); }
    bool Click(int button) { return server_->XDoTool({"click", std::to_string(button)}); }
    bool PointAtOther() { return PointAt(*server_, *other_); }
    // Types a key while capturing and waits until the sink has it: the grab is live.
    bool CapturesKey(const std::string& key) {
        // Two more records are needed, the press and the release, so callers can read both
        // straight afterwards.
        const size_t before = sink_.keys.size();
        return Type(key) && Pump([&] { return sink_.keys.size() >= before + 2; });
    }
    bool OtherGetsKeyNext(const std::string& key) { return KeyReachesNext(*server_, *other_, key); }
    bool OtherGetsButtonNext(int button) { return ClickReachesNext(*server_, *other_, button); }

    // Not owned by the fixture, which never deletes it.
    XSession* server_ = nullptr;
    std::unique_ptr<ForeignXWindow> other_;
    OurWindow ours_;
    std::unique_ptr<SeatGrabCaptureSource> source_;
    // Declared after source_ and therefore destroyed before it. TearDown resets source_ earlier,
    // so the source does not outlive the sink it was given.
    RecordingSink sink_;
};

TEST_F(SeatGrabCaptureTest, KeysWhileCapturingReachTheSinkWithTheirCodesAndNoOtherWindow) {
    ScopedDebugCapture debug;
    ASSERT_TRUE(source_->StartKeys(&sink_, ours_.GetHWND()));
    EXPECT_TRUE(source_->IsGrabbed());
    struct Case {
        const char* key;
        std::uint32_t virtualKey;
        std::uint32_t scanCode;
        bool extended;
    };
    // KP_Enter and Return share virtual key 0x0D and scan code 0x1C; the extended flag alone tells
    // them apart.
    const Case cases[] = {
        {"a", 0x41, 0x1E, false},
        {"KP_Enter", 0x0D, 0x1C, true},
        {"Return", 0x0D, 0x1C, false},
        {"Right", 0x27, 0x4D, true},
        {"Pause", 0x13, 0x45, false},
        {"Print", 0x2C, 0x37, true},
        {"XF86AudioMute", 0xAD, 0x20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const size_t first = sink_.keys.size();
        ASSERT_TRUE(CapturesKey(c.key));
        // These references point into the sink's vector and hold until the next key is recorded,
        // which happens in the next round.
        const CapturedKey& down = sink_.keys[first];
        const CapturedKey& up = sink_.keys[first + 1];
        EXPECT_EQ(down.message, input::kWmKeyDown);
        EXPECT_EQ(up.message, input::kWmKeyUp);
        for (const CapturedKey* k : {&down, &up}) {
            EXPECT_EQ(k->record.vkCode, c.virtualKey);
            EXPECT_EQ(k->record.scanCode, c.scanCode);
            EXPECT_EQ((k->record.flags & input::kLlkhfExtended) != 0, c.extended);
        }
        EXPECT_EQ(down.record.flags & input::kLlkhfUp, 0u);
        EXPECT_NE(up.record.flags & input::kLlkhfUp, 0u);
    }
    // Nothing typed while capturing is written anywhere.
    EXPECT_EQ(debug.Joined(), "");

    source_->StopKeys();
    EXPECT_FALSE(source_->IsGrabbed());
    EXPECT_TRUE(OtherGetsKeyNext("b"));
    // The "b" typed after the stop is the single press allowed; any key that leaked during the
    // capture would raise the count.
    EXPECT_TRUE(other_->Presses().size() == 1) << "a key typed while capturing reached it";
}

TEST_F(SeatGrabCaptureTest, ASwallowedKeyDoesNotReachOurOwnFocusedWindowEither) {
    other_->FocusWindow(NativeWindowId(ours_));
    ASSERT_TRUE(source_->StartKeys(&sink_, ours_.GetHWND()));
    ASSERT_TRUE(CapturesKey("a"));
    source_->StopKeys();
    ASSERT_TRUE(Type("b"));
    ASSERT_TRUE(Pump([&] { return !ours_.keyDowns.empty(); }));
    // The first key-down our window saw is B. Had the captured "a" come through, it would stand in
    // front of it.
    EXPECT_EQ(ours_.keyDowns.front(), WPARAM{'B'});
}

TEST_F(SeatGrabCaptureTest, CapsLockIsReportedAndStillTogglesAndReachesOurWindow) {
    other_->FocusWindow(NativeWindowId(ours_));
    // The lock may be on or off at the start, so the test compares with this state and not with a
    // fixed one.
    const bool lockedBefore = other_->IsCapsLocked();
    ASSERT_TRUE(source_->StartKeys(&sink_, ours_.GetHWND()));
    ASSERT_TRUE(CapturesKey("Caps_Lock"));
    EXPECT_EQ(sink_.keys.front().record.vkCode, 0x14u);
    EXPECT_NE(other_->IsCapsLocked(), lockedBefore);
    EXPECT_TRUE(Pump([&] { return !ours_.keyDowns.empty(); }));
    EXPECT_EQ(ours_.keyDowns.front(), WPARAM{0x14});
    // The second press puts the lock back as it was found.
    ASSERT_TRUE(CapturesKey("Caps_Lock"));
    EXPECT_EQ(other_->IsCapsLocked(), lockedBefore);
}

TEST_F(SeatGrabCaptureTest, ButtonsAnywhereReachTheWatchersWithTheSideButtonsAsXButtons) {
    // The pointer rests on the other window, so the clicks below are made over a window that is
    // not ours.
    ASSERT_TRUE(PointAtOther());
    source_->AddMouseWatcher(&sink_);
    ASSERT_TRUE(source_->StartKeys(&sink_, ours_.GetHWND()));
    ASSERT_TRUE(Click(8));
    ASSERT_TRUE(Click(9));
    ASSERT_TRUE(Click(1));
    // Three clicks give six records, a press and a release for each.
    ASSERT_TRUE(Pump([&] { return sink_.buttons.size() >= 6; }));
    struct Expected {
        std::uint32_t message;
        std::uint32_t xButton;
    };
    const Expected expected[] = {{input::kWmXButtonDown, input::kXButton1},
                                 {input::kWmXButtonUp, input::kXButton1},
                                 {input::kWmXButtonDown, input::kXButton2},
                                 {input::kWmXButtonUp, input::kXButton2},
                                 {input::kWmLButtonDown, 0},
                                 {input::kWmLButtonUp, 0}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink_.buttons[i].message, expected[i].message);
        // The high word of mouseData names the side button; for the left button it is expected to
        // be 0.
        EXPECT_EQ(sink_.buttons[i].record.mouseData >> 16, expected[i].xButton);
        EXPECT_EQ(sink_.buttons[i].record.x, other_->CentreX());
        EXPECT_EQ(sink_.buttons[i].record.y, other_->CentreY());
    }
    // Our own window keeps its clicks (the stop button must work), and only its own.
    ASSERT_TRUE(server_->XDoTool({"mousemove", "100", "75"}));
    // The click must not be sent before the pointer is known to be over our window.
    ASSERT_TRUE(Pump([&] { return other_->IsPointerAt(100, 75); }));
    ASSERT_TRUE(Click(1));
    ASSERT_TRUE(Pump([&] { return ours_.leftPresses > 0 && sink_.buttons.size() >= 8; }));
    // Exactly one, though the left button was clicked twice: the earlier click was over the other
    // window and must not be delivered to ours.
    EXPECT_EQ(ours_.leftPresses, 1);
    // Records 0 to 5 belong to the first three clicks, so 6 is the press of this one.
    EXPECT_EQ(sink_.buttons[6].message, input::kWmLButtonDown);
    EXPECT_EQ(sink_.buttons[6].record.x, 100);
    source_->StopKeys();
    source_->RemoveMouseWatcher(&sink_);
    EXPECT_TRUE(OtherGetsButtonNext(3));
    EXPECT_EQ(other_->Presses().size(), 1u) << "a click made while capturing reached it";
}

TEST_F(SeatGrabCaptureTest, TheGrabIsReleasedHoweverCaptureEnds) {
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    // Declared outside the case that fills it, because the loop still needs the pop-up after end()
    // has returned.
    std::unique_ptr<OurWindow> popup;
    const Case cases[] = {
        {"capture stopped", [this] { source_->StopKeys(); }},
        {"window hidden", [this] { ours_.ShowWindow(false); }},
        {"window closed", [this] { DestroyWindow(ours_); }},
        {"window minimised by the window manager",
         [this] { other_->UnmapWindow(NativeWindowId(ours_)); }},
        {"program ending (the source destroyed)", [this] { source_.reset(); }},
        {"a pop-up of ours took the pointer, then capture stopped",
         [this, &popup] {
             popup = std::make_unique<OurWindow>();
             ASSERT_TRUE(OpenOurWindow(*popup, WS_EX_TOOLWINDOW));
             // A press outside the pop-up still reaches it, so it can close.
             ASSERT_TRUE(PointAtOther());
             ASSERT_TRUE(Click(1));
             // The press outside is noticed through WM_ACTIVATE, which OurWindow counts.
             EXPECT_TRUE(Pump([&] { return popup->deactivations > 0; }));
             source_->StopKeys();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A round ends by destroying the window, and one case destroys the source, so both are
        // made anew where needed before the next capture.
        if (!ours_.GetHWND()) {
            ASSERT_TRUE(OpenOurWindow(ours_));
        }
        other_->Focus();
        if (!source_) {
            source_ = std::make_unique<SeatGrabCaptureSource>();
        }
        ASSERT_TRUE(source_->StartKeys(&sink_, ours_.GetHWND()));
        // A key must arrive first; this proves that the grab was live before the case ends it.
        ASSERT_TRUE(CapturesKey("a"));

        c.end();
        if (source_) {
            // Hiding or unmapping may take effect through later events, so the release is waited
            // for while messages are handled.
            EXPECT_TRUE(Pump([&] { return !source_->IsGrabbed(); }));
        }
        EXPECT_TRUE(OtherGetsKeyNext("b"));
        // Closed between the two checks: the key check runs with the pop-up still open, the button
        // check without it.
        if (popup) {
            DestroyWindow(*popup);
            popup.reset();
        }
        EXPECT_TRUE(OtherGetsButtonNext(1));
        if (source_) {
            source_->StopKeys();
        }
        if (ours_.GetHWND()) {
            DestroyWindow(ours_);
        }
    }
}

TEST_F(SeatGrabCaptureTest, AGrabThatCannotBeTakenIsRefusedAndLeavesNoSinkAttached) {
    ScopedDebugCapture debug;
    EXPECT_FALSE(source_->StartKeys(&sink_, nullptr));
    OurWindow hidden;
    // Created but not shown, which is the state the refusal below is about.
    hidden.Create(nullptr, L"hidden", WS_POPUP, 0, RECT{0, 0, 50, 50});
    EXPECT_FALSE(source_->StartKeys(&sink_, hidden.GetHWND()));
    EXPECT_NE(debug.Joined().find("not shown"), std::string::npos) << debug.Joined();

    // X lets one client at a time hold the keyboard grab, so the source's own attempt has to fail.
    ASSERT_TRUE(other_->GrabKeyboard());
    EXPECT_FALSE(source_->StartKeys(&sink_, ours_.GetHWND()));
    EXPECT_NE(debug.Joined().find("another program"), std::string::npos) << debug.Joined();
    // A refused start must leave the source as if it had not been called, with no sink attached
    // and no grab held.
    EXPECT_FALSE(source_->CapturingKeys());
    EXPECT_FALSE(source_->IsGrabbed());
    other_->UngrabKeyboard();
    DestroyWindow(hidden);
}

}  // namespace
}  // namespace platform::ui::test
