// The key-capture hook on the real display: a private X server driven with xdotool, our window
// a real GTK window, and the program that should not see captured input another X client.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HookReceiverWindow.h"
#include "ondrel/editors/CDeviceHook.h"
#include "platform/base/DebugOutput.h"
#include "platform/input/Capture.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/display/Display.h"
#include "stand_ins/klystan/Klystan.h"
#include "tests/platform/ui/display/DisplayOnXvfb.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n";
}

namespace {

using namespace platform::ui;
using namespace platform::ui::test;
using platform::input::KeyHookRecord;
using platform::input::MouseHookRecord;

using Received = HookReceived;

// The other program's window holds the focus and the main window does not. Keys typed without a
// hook would therefore go to the other program, and their absence there shows that the hook took
// them.
class DeviceHookDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        server_ = DisplayOnXvfb(&whyNot);
        // Without a usable X server the tests are skipped with the reason, not failed.
        if (!server_) {
            GTEST_SKIP() << whyNot;
        }
        other_ = std::make_unique<ForeignXWindow>(server_->DisplayName(), 400, 300, 300, 200);
        ASSERT_TRUE(other_->IsOpen());
        ASSERT_TRUE(Pump([&] { return other_->IsMapped(); }));
        // Mode 4 has two messages, one for keys and one for mouse buttons, which comes from the
        // mouse hook library.
        main_.watched = {CDeviceHook::MessageForMode(1), CDeviceHook::MessageForMode(4),
                         klystan::MessageForMode(4)};
        main_.Create(nullptr, L"main", WS_POPUP, 0, RECT{0, 0, 240, 160});
        ASSERT_NE(main_.GetHWND(), nullptr);
        main_.ShowWindow(true);
        // The focus is handed back only once the main window is really on screen, as showing it
        // may move the focus.
        ASSERT_TRUE(Pump([&] { return other_->IsShownOnScreen(NativeWindowId(main_)); }));
        other_->Focus();
    }
    void TearDown() override {
        hook_.Unhook();
        // This also runs after a skipped or failed SetUp, and a test may have destroyed the window
        // itself, so the handle can be null.
        if (main_.GetHWND()) {
            DestroyWindow(main_);
        }
        MessageQueue::Instance().PumpPending();
    }
    // Input passes through the X server and arrives later, so tests wait for a condition here
    // instead of checking at once.
    bool Pump(const std::function<bool()>& condition) { return PumpUntil(*server_, condition); }
    // Inside the fixture this name hides the record type of the same name, which is why the tests
    // write ::Received for the type.
    bool Received(size_t count) {
        return Pump([&] { return main_.received.size() >= count; });
    }

    XSession* server_ = nullptr;
    std::unique_ptr<ForeignXWindow> other_;
    HookReceiverWindow main_{L"HookMainWnd"};
    CDeviceHook hook_;
};

TEST_F(DeviceHookDisplayTest, AKeyWhileHookedArrivesAsTheModesMessageAndReachesNoOtherProgram) {
    platform::ScopedDebugCapture debug;
    ASSERT_EQ(hook_.SetHook(0, 1, main_, true, true), 1);
    ASSERT_TRUE(server_->XDoTool({"key", "KP_Enter"}));
    ASSERT_TRUE(Received(2));
    const ::Received& down = main_.received[0];
    const ::Received& up = main_.received[1];
    EXPECT_EQ(down.msg, CDeviceHook::MessageForMode(1));
    EXPECT_EQ(up.msg, CDeviceHook::MessageForMode(1));
    EXPECT_EQ(down.wParam, 0x100u);  // WM_KEYDOWN
    EXPECT_EQ(up.wParam, 0x101u);    // WM_KEYUP
    for (const ::Received* r : {&down, &up}) {
        // The keypad Enter has the same key code and scan code as the main Enter. Only the
        // extended flag tells them apart.
        EXPECT_EQ(r->key.vkCode, 0x0Du);
        EXPECT_EQ(r->key.scanCode, 0x1Cu);
        EXPECT_NE(r->key.flags & platform::input::kLlkhfExtended, 0u);
    }
    EXPECT_EQ(up.key.flags & platform::input::kLlkhfUp, platform::input::kLlkhfUp);
    EXPECT_EQ(debug.Joined(), "") << "nothing typed while hooked is logged";

    EXPECT_EQ(hook_.Unhook(), 1);
    EXPECT_TRUE(KeyReachesNext(*server_, *other_, "b"));
    // The "b" typed after the release is the only press counted; a leaked Enter would make it two.
    EXPECT_EQ(other_->Presses().size(), 1u) << "the key typed while hooked reached it";
    EXPECT_EQ(main_.received.size(), 2u);
}

TEST_F(DeviceHookDisplayTest, MacroRecordingGetsKeysAndTheSideButtonsOfTheWholeDesktop) {
    // With the pointer over the other window, a click that was not captured would land there. It
    // also fixes the position expected in the mouse record, which is in screen coordinates.
    ASSERT_TRUE(PointAt(*server_, *other_));
    ASSERT_EQ(hook_.SetHook(0, 4, main_, true, true), 1);
    ASSERT_TRUE(server_->XDoTool({"key", "a"}));
    // X button 9 is the forward side button. The key gives records 0 and 1, for press and release,
    // and the click gives 2 and 3.
    ASSERT_TRUE(server_->XDoTool({"click", "9"}));
    ASSERT_TRUE(Received(4));
    EXPECT_EQ(main_.received[0].msg, CDeviceHook::MessageForMode(4));
    EXPECT_EQ(main_.received[0].key.scanCode, 0x1Eu);
    EXPECT_EQ(main_.received[2].msg, klystan::MessageForMode(4));
    EXPECT_EQ(main_.received[2].wParam, 0x20Bu);             // WM_XBUTTONDOWN
    EXPECT_EQ(main_.received[2].mouse.mouseData >> 16, 2u);  // XBUTTON2, forward
    EXPECT_EQ(main_.received[2].mouse.x, other_->CentreX());
    EXPECT_EQ(main_.received[3].wParam, 0x20Cu);

    EXPECT_EQ(hook_.Unhook(), 1);
    EXPECT_TRUE(ClickReachesNext(*server_, *other_, 8));
    EXPECT_TRUE(KeyReachesNext(*server_, *other_, "c"));
    // The two counted presses are the click and the key sent after Unhook.
    EXPECT_EQ(other_->Presses().size(), 2u) << "input made while recording reached it";
}

TEST_F(DeviceHookDisplayTest, TheGrabEndsWithTheMainWindowAndWithTheHookObject) {
    ASSERT_EQ(hook_.SetHook(0, 1, main_, true, true), 1);
    // The hook is deliberately not released first: destroying the window it reports to has to end
    // the grab.
    DestroyWindow(main_);
    EXPECT_TRUE(KeyReachesNext(*server_, *other_, "b"));

    ASSERT_NE(main_.Create(nullptr, L"main", WS_POPUP, 0, RECT{0, 0, 240, 160}), nullptr);
    main_.ShowWindow(true);
    ASSERT_TRUE(Pump([&] { return other_->IsShownOnScreen(NativeWindowId(main_)); }));
    other_->Focus();
    {
        // Nothing calls Unhook on this object, so only its destructor can end the capture before
        // the checks after the block.
        CDeviceHook ending;
        ASSERT_EQ(ending.SetHook(0, 1, main_, true, true), 1);
        ASSERT_TRUE(server_->XDoTool({"key", "a"}));
        ASSERT_TRUE(Pump([&] { return !main_.received.empty(); }));
    }
    EXPECT_FALSE(platform::input::GetCaptureSource().CapturingKeys());
    EXPECT_TRUE(KeyReachesNext(*server_, *other_, "c"));
}

}  // namespace
