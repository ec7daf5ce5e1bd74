#include "ondrel/device_model/TessaronUSBDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "devsim/ScopedInProcessHost.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/hid/HidEnumeration.h"
#include "tests/platform/base/YieldUntil.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// A page that says when its input threads have handled a report, and on which thread the
// sync request's work ran.
class ProbePage : public CTessaronUSBDevice {
public:
    platform::Event handled{platform::Event::Reset::Auto};
    std::atomic<int> handledCount{0};
    std::vector<std::thread::id> syncThreads;

    std::vector<uint16_t> Codes() {
        std::lock_guard<std::mutex> guard(codesLock_);
        return codes_;
    }

    void OnDeviceSyncRequest() override { syncThreads.push_back(std::this_thread::get_id()); }
    using CTessaronUSBDevice::SetSyncPeriodMs;

    std::atomic<int> staticFrames{0};
    std::atomic<int> cycleFrames{0};
    std::atomic<int> lightTurns{0};
    int LightFrameStatic() override {
        ++staticFrames;
        return CTessaronUSBDevice::LightFrameStatic();
    }
    int LightFrameColorCycle() override {
        ++cycleFrames;
        return CTessaronUSBDevice::LightFrameColorCycle();
    }

protected:
    void LightThreadTurn(platform::Event& stop) override {
        ++lightTurns;
        CTessaronUSBDevice::LightThreadTurn(stop);
    }
    void OnInputReportCode(int kind, uint16_t code) override {
        CTessaronUSBDevice::OnInputReportCode(kind, code);
        {
            std::lock_guard<std::mutex> guard(codesLock_);
            codes_.push_back(code);
        }
        ++handledCount;
        handled.Set();
    }

private:
    std::mutex codesLock_;
    std::vector<uint16_t> codes_;
};

// The consumer-collection path of the plugged product with this product id.
std::wstring ConsumerPath(uint16_t productId) {
    std::vector<platform::hid::HidInterfaceInfo> infos;
    if (!platform::hid::ListHidInterfaces(infos)) {
        return {};
    }
    for (const auto& info : infos) {
        if (info.usagePage == 0x0C && info.attributes.productId == productId) {
            return std::wstring(info.path.begin(), info.path.end());
        }
    }
    return {};
}

// An event another thread sets, with a generous real-time bound so that it fails, not hangs.
[[nodiscard]] bool WaitForEvent(platform::Event& event) {
    return platform::WaitForAnyEvent({&event}, static_cast<int>(kYieldUntilBoundMs),
                                     &platform::GetRealClock()) == 0;
}

int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

class DevicePageTest : public ::testing::Test {
protected:
    DevicePageTest() : useClock_(clock_) {
        mouse_ = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
        wired_ = devsim::MakeWiredMouseModel(mouse_);
        receiver_ = devsim::MakeReceiverModel(0x228A, 0x110, mouse_);
        host_.Plug(wired_);
        host_.Plug(receiver_);
    }

    platform::VirtualClock clock_{50000};
    platform::ScopedClockOverride useClock_;
    devsim::ScopedInProcessHost host_;
    std::shared_ptr<devsim::VendorDevice> mouse_;
    std::shared_ptr<devsim::VendorProtocolModel> wired_;
    std::shared_ptr<devsim::VendorProtocolModel> receiver_;
};

TEST_F(DevicePageTest, DestroyedWhileItsThreadsBlockEveryThreadEndsWithinItsBound) {
    platform::ScopedDebugCapture debug;
    auto page = std::make_unique<ProbePage>();
    page->OpenInputInterface(ConsumerPath(0x2289), CTessaronUSBDevice::kInputWired);
    page->OpenInputInterface(ConsumerPath(0x228A), CTessaronUSBDevice::kInputReceiver);
    page->StartLightThread();  // its command channel is closed: it waits 100 ms turns
    ASSERT_TRUE(page->IsInputThreadRunning(CTessaronUSBDevice::kInputWired));
    ASSERT_TRUE(page->IsInputThreadRunning(CTessaronUSBDevice::kInputReceiver));
    ASSERT_TRUE(WaitForWaiters(clock_, 3));
    std::string error;
    ASSERT_TRUE(wired_->SendUnaskedReport("profile:3", error)) << error;
    ASSERT_TRUE(receiver_->SendUnaskedReport("key:0xE9", error)) << error;
    // Each input thread wakes from its turn's wait, reads and handles its report, then goes
    // back to a read that nothing will answer.
    ASSERT_TRUE(YieldUntil([&] {
        clock_.Advance(1);
        return page->handledCount.load() >= 3;
    }));
    EXPECT_EQ(page->Codes().size(), 3u);
    clock_.Advance(1);
    const uint64_t before = platform::GetRealClock().NowMs();
    page.reset();
    // Each stop returned well inside its bound (500 ms input, 1000 ms light) and said so.
    EXPECT_LT(platform::GetRealClock().NowMs() - before, 1500u);
    const std::vector<std::string> texts = debug.Texts();
    EXPECT_EQ(Count(texts, "线程退出：：对象处于激发状态\n"), 3);
    EXPECT_EQ(Count(texts, "线程退出：：对象处于非激发状态，超时\n"), 0);
    EXPECT_EQ(Count(texts, "MS 设备同步线程设定退出"), 2);
    EXPECT_EQ(Count(texts, "MS灯光线程设定退出"), 1);
}

TEST_F(DevicePageTest, AStopRightAfterAStartIsNeverLost) {
    ProbePage page;
    for (int round = 0; round < 20; ++round) {
        page.StartLightThread();
        page.StartInputThread(CTessaronUSBDevice::kInputWired);
        page.StopInputThread(CTessaronUSBDevice::kInputWired);
        page.StopLightThread();
        EXPECT_FALSE(page.IsLightThreadRunning());
        EXPECT_FALSE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputWired));
    }
    page.StopLightThread();  // nothing running: nothing to do
    page.StartInputThread(99);  // no such side
    EXPECT_FALSE(page.IsInputThreadRunning(99));
}

TEST_F(DevicePageTest, ReopeningASideStopsItsThreadFirstAndKeepsTheOtherSide) {
    ProbePage page;
    page.OpenInputInterface(ConsumerPath(0x2289), CTessaronUSBDevice::kInputWired);
    page.OpenInputInterface(ConsumerPath(0x228A), CTessaronUSBDevice::kInputReceiver);
    page.ReopenInputInterface(ConsumerPath(0x2289), CTessaronUSBDevice::kInputWired);
    EXPECT_TRUE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputWired));
    EXPECT_TRUE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputReceiver));
    EXPECT_EQ(page.InputChannel().IsOpen(), 1);
    page.CloseInputInterface(CTessaronUSBDevice::kInputReceiver);
    EXPECT_FALSE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputReceiver));
    EXPECT_EQ(page.InputChannel().IsReceiverMode(), 0);
    EXPECT_FALSE(page.InputChannel().ReceiverEndpoint().IsOpen());
    EXPECT_TRUE(page.IsInputThreadRunning(CTessaronUSBDevice::kInputWired));
}

TEST_F(DevicePageTest, LightThreadComputesTheModesFramesOnlyWithoutLightSync) {
    ProbePage page;
    page.SetLedCount(4);
    LightInfo info{};
    info.mode = 3;
    info.brightness = 4;
    info.red = 9;
    page.SetLightSettings(info);
    page.CommandChannel().SetOpen(1);  // no traffic: the mouse frames send nothing
    page.CommandChannel().SetLightSync(1);
    page.SetPanelRepaint(true);
    page.StartLightThread();
    for (int ms = 0; ms < 10; ++ms) {
        ASSERT_TRUE(StepWithThread(clock_));
    }
    EXPECT_EQ(page.GetLedColor(3), 0u);
    page.CommandChannel().SetLightSync(0);
    // Static at speed 0 is due after 8 counted ticks of 2 ms or more.
    uint64_t advancedMs = 0;
    while (page.GetLedColor(3) == 0 && advancedMs < 100000) {
        ASSERT_TRUE(StepWithThread(clock_));
        ++advancedMs;
    }
    // The first count comes at once, then one per 2 ms or more: seven gaps at the least, however
    // the thread's turns fall between the steps of the clock.
    EXPECT_GE(advancedMs, 14u);
    EXPECT_LE(advancedMs, 20u);
    EXPECT_EQ(page.GetLedColor(3), LightEngine::PackEntry(9, 0, 0, 255));
    page.StopLightThread();
}

// The thread sleeps until frames are due rather than waking at every tick, keeps the modes'
// pace while the preview shows the frames, and rests while it does not (kLightRestingMs), until
// the preview is seen again.
TEST_F(DevicePageTest, LightThreadWakesForItsFramesAndRestsWhileNoPreviewShowsThem) {
    ProbePage page;
    page.SetLedCount(4);
    LightInfo info{};
    info.mode = 1;
    info.speed = 2;  // the colour cycle at speed 2: a frame every 4 ticks of 2 ms
    page.SetLightSettings(info);
    page.CommandChannel().SetOpen(1);
    page.SetPanelRepaint(true);
    page.StartLightThread();
    // Turns of the thread over some virtual milliseconds, each step once it waits again.
    auto run = [&](int ms) {
        const int framesBefore = page.cycleFrames.load();
        const int turnsBefore = page.lightTurns.load();
        for (int step = 0; step < ms; ++step) {
            if (!StepWithThread(clock_)) {
                ADD_FAILURE() << "the light thread stopped waiting on the clock";
                break;
            }
        }
        return std::make_pair(page.cycleFrames.load() - framesBefore,
                              page.lightTurns.load() - turnsBefore);
    };
    const auto [shownFrames, shownTurns] = run(800);
    EXPECT_NEAR(shownFrames, 100, 5);
    // Its frames only show on the preview: one turn a repaint of it, not one a frame.
    EXPECT_LE(shownTurns, 800 / static_cast<int>(CTessaronUSBDevice::kPreviewRepaintMs) + 2);

    struct Case {
        const char* what;
        std::function<void(bool)> seen;
    };
    const Case cases[] = {
        {"the window not in use", [&](bool seen) { page.SetPanelRepaint(seen); }},
        {"another device chosen", [&](bool seen) { page.SetPreviewSelected(seen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.seen(false);
        const auto [restingFrames, restingTurns] = run(1000);
        EXPECT_LE(restingFrames, 1);
        EXPECT_LE(restingTurns, 1) << "a thread nobody sees wakes at most once a rest";
        c.seen(true);
        const int backFrames = run(800).first;
        EXPECT_GE(backFrames, 90) << "the preview coming back wakes the thread at once";
    }
    page.StopLightThread();
}

// A page with a turn of its own (as the keyboard's, one pass a millisecond) rests as well
// while nobody sees its preview, unless its frames go to the device: those keep their pace.
class OwnTurnPage : public CTessaronUSBDevice {
public:
    std::atomic<int> turns{0};
    std::atomic<bool> framesToDevice{false};
    bool SendsLightFramesToDevice() const override { return framesToDevice.load(); }

protected:
    void LightThreadTurn(platform::Event&) override { ++turns; }
};

TEST_F(DevicePageTest, AnyPagesLightThreadRestsWhileNoPreviewShowsItsFrames) {
    OwnTurnPage page;
    page.CommandChannel().SetOpen(1);
    page.SetPanelRepaint(true);
    page.StartLightThread();
    auto turnsOver = [&](int ms) {
        const int before = page.turns.load();
        for (int step = 0; step < ms; ++step) {
            if (!StepWithThread(clock_)) {
                ADD_FAILURE() << "the light thread stopped waiting on the clock";
                break;
            }
        }
        return page.turns.load() - before;
    };
    EXPECT_GE(turnsOver(100), 95) << "seen: a pass every millisecond";
    page.SetPreviewSelected(false);
    EXPECT_LE(turnsOver(1000), 1) << "unseen: at most one pass a rest";
    page.framesToDevice = true;
    page.SetPreviewSelected(true);  // wakes the resting thread
    page.SetPreviewSelected(false);
    EXPECT_GE(turnsOver(100), 95) << "frames for the device keep their pace, seen or not";
    page.framesToDevice = false;
    page.SetPreviewSelected(true);
    EXPECT_GE(turnsOver(100), 95) << "seen again: the pace is back";
    page.StopLightThread();
}

// A static frame follows from the settings alone: once it stands, the thread waits for the
// settings to change instead of computing it again at the mode's pace.
TEST_F(DevicePageTest, AStaticFrameThatStandsCostsNoTurnsUntilTheSettingsChange) {
    ProbePage page;
    page.SetLedCount(4);
    LightInfo info{};
    info.mode = 3;
    info.speed = 2;
    info.brightness = 4;
    info.red = 200;
    page.SetLightSettings(info);
    page.CommandChannel().SetOpen(1);
    page.SetPanelRepaint(true);
    page.StartLightThread();
    while (page.GetLedColor(0) == 0) {
        ASSERT_TRUE(StepWithThread(clock_));
    }
    // One more frame finds nothing to change; the thread then waits.
    const int frames = page.staticFrames.load();
    while (page.staticFrames.load() == frames) {
        ASSERT_TRUE(StepWithThread(clock_));
    }
    ASSERT_TRUE(WaitForWaiters(clock_, 1));
    const int turns = page.lightTurns.load();
    clock_.Advance(CTessaronUSBDevice::kLightSettledMs - 100);
    // A new colour wakes it at once: one turn, which shows the colour.
    const uint64_t begun = clock_.WaitsBegun();
    info.red = 0;
    info.blue = 200;
    page.SetLightSettings(info);
    while (clock_.WaitsBegun() == begun) {
        std::this_thread::yield();
    }
    while (page.GetLedColor(0) != LightEngine::PackEntry(0, 0, 200, 255)) {
        ASSERT_TRUE(StepWithThread(clock_));
    }
    EXPECT_LE(page.lightTurns.load() - turns, 5) << "no turns while the frame stood";
    page.StopLightThread();
}

TEST(DevicePagePlainOperations, CountsKindsAndValues) {
    ProbePage page;
    page.SetLedCount(15);
    page.SetLedColor(14, 0x11223344);
    page.SetLedColor(15, 1);
    page.SetLedColor(-1, 1);
    EXPECT_EQ(page.GetLedColor(14), 0x11223344u);
    EXPECT_EQ(page.GetLedColor(15), 0u);
    page.SetLedCount(15);  // the same count still clears the frame and the records
    EXPECT_EQ(page.GetLedColor(14), 0u);
    EXPECT_EQ(page.LedButtons().size(), 15u);
    page.SetLedCount(400);
    EXPECT_EQ(page.GetLedCount(), LightEngine::kMaxLeds);
    page.SetKeyCount(11);
    EXPECT_EQ(page.KeyButtons().size(), 11u);
    page.SetKind(10, 0);
    EXPECT_EQ(page.GetKind(), 2);
    page.SetPowerValue(5);
    EXPECT_EQ(page.GetPowerValue(), 0);
    page.SetPowerViewType(1);
    page.SetPowerValue(5);
    page.SetPowerViewType(0);
    page.SetPowerValue(7);
    EXPECT_EQ(page.GetPowerValue(), 5);
    EXPECT_EQ(page.InitDevicePage(), 0);  // no layout name: both counts 0, lists empty
    EXPECT_EQ(page.GetKeyCount(), 0);
    EXPECT_EQ(page.GetLedCount(), 0);
    EXPECT_TRUE(page.LedButtons().empty());
    EXPECT_EQ(page.IsLinkAlive(), 1);
    EXPECT_TRUE(page.GetMacroList().empty());
}

class TestSelectPanel : public platform::ui::CContainerUI {
public:
    std::wstring GetClass() const override { return L"SelectPanel"; }
};

CDeviceKeyButtonUI* AddButton(platform::ui::CContainerUI& panel, const wchar_t* name,
                              const wchar_t* userData) {
    auto* button = new CDeviceKeyButtonUI();
    button->SetName(name);
    button->SetUserData(userData);
    panel.Add(button);
    return button;
}

TEST(DevicePageButtons, KeysAndLedsAreFiledByNameAndUserDataAndShowTheFrame) {
    ProbePage page;
    page.SetPageXmlName(L"XML\\Device\\mouse.xml");
    page.SetKeyCount(11);
    page.SetLedCount(15);
    auto* panel = new TestSelectPanel();
    page.Add(panel);
    CDeviceKeyButtonUI* both = AddButton(*panel, L"key_3", L"light_3");
    CDeviceKeyButtonUI* tooFar = AddButton(*panel, L"key_11", L"light_15");
    CDeviceKeyButtonUI* upper = AddButton(*panel, L"KEY_0", L"");
    AddButton(*panel, L"other_2", L"lamp_2");
    page.InitDevicePage();
    EXPECT_EQ(page.GetSelectPanel(), panel);
    EXPECT_EQ(page.KeyButtons()[3], both);
    EXPECT_EQ(page.LedButtons()[3], both);
    EXPECT_EQ(page.KeyButtons()[0], upper);
    EXPECT_EQ(both->GetLightColor(), 0xFFFFFFu);
    EXPECT_EQ(both->GetLightLevel(), 255);
    EXPECT_TRUE(both->IsLightOn());
    EXPECT_FALSE(tooFar->IsLightOn());
    EXPECT_EQ(std::count(page.LedButtons().begin(), page.LedButtons().end(), nullptr), 14);

    // The frame reaches the LED buttons only while light output is on.
    page.SetLedColor(3, LightEngine::PackEntry(0x11, 0x22, 0x33, 0x80));
    page.OutputLightFrame();
    EXPECT_EQ(both->GetLightColor(), 0xFFFFFFu);
    page.SetLightOutput(true);
    page.OutputLightFrame();
    // The page packs the entry red, blue, green from the low byte up; the button shows the
    // frame's own colour (red 0x11, green 0x22, blue 0x33), not one with green and blue swapped.
    EXPECT_EQ(both->GetLightColor(), 0x112233u);
    EXPECT_EQ(both->GetLightLevel(), 0x80);
}

}  // namespace

namespace platform::ui::test {
namespace {

// The device-bar entry's timer reaches the main window, which runs the device's work.
class BarWindow : public TestWindow {
public:
    CTessaronUSBDevice* device = nullptr;
    CControlUI* entry = nullptr;
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == DUI_MSGTYPE_TIMER && msg.pSender == entry &&
            msg.wParam == CTessaronUSBDevice::kSyncRequestTimerId && device) {
            msg.pSender->GetManager()->KillTimer(entry, CTessaronUSBDevice::kSyncRequestTimerId);
            device->OnDeviceSyncRequest();
        }
        TestWindow::Notify(msg);
    }
};

class SyncRequestTest : public UiFixture {};

TEST_F(SyncRequestTest, AnUnaskedSyncRequestArmsTheEntrysTimerAndRunsOnTheUiThread) {
    devsim::ScopedInProcessHost host;
    auto mouse = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
    auto wired = devsim::MakeWiredMouseModel(mouse);
    host.Plug(wired);

    auto window = std::make_unique<BarWindow>();
    window->Create(nullptr, L"bar", WS_POPUP | WS_VISIBLE, 0);
    driver_.Pump();
    ProbePage page;
    page.SetSyncPeriodMs(50);
    window->entry = UiTestDriver::FindControl(window->GetPaintManager(), L"gauge");
    window->device = &page;
    ASSERT_NE(window->entry, nullptr);
    page.SetOptionControl(window->entry);

    page.OpenInputInterface(ConsumerPath(0x2289), CTessaronUSBDevice::kInputWired);
    ASSERT_TRUE(WaitForWaiters(clock_, 1));
    std::string error;
    ASSERT_TRUE(wired->SendUnaskedReport("sync", error)) << error;
    // One turn of the input thread reads the queued report and arms the timer.
    clock_.Advance(1);
    ASSERT_TRUE(WaitForEvent(page.handled));
    EXPECT_EQ(page.Codes(), (std::vector<uint16_t>{0x401}));
    EXPECT_TRUE(window->GetPaintManager().HasTimer(window->entry, 1002));
    // The work waits for the period and then runs once, on this (the UI) thread.
    ASSERT_TRUE(WaitForWaiters(clock_, 1));
    driver_.Advance(49);
    EXPECT_TRUE(page.syncThreads.empty());
    driver_.Advance(1);
    EXPECT_EQ(page.syncThreads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
    driver_.Advance(200);
    EXPECT_EQ(page.syncThreads.size(), 1u);

    // A fade restart is no sync request: no timer.
    ASSERT_TRUE(wired->SendUnaskedReport("fade", error)) << error;
    ASSERT_TRUE(WaitForWaiters(clock_, 1));
    clock_.Advance(1);
    ASSERT_TRUE(WaitForEvent(page.handled));
    EXPECT_EQ(page.Codes(), (std::vector<uint16_t>{0x401, 0x403}));
    EXPECT_FALSE(window->GetPaintManager().HasTimer(window->entry, 1002));
    page.SetOptionControl(nullptr);
    page.CloseInputInterface(CTessaronUSBDevice::kInputWired);
    window.reset();
}

}  // namespace
}  // namespace platform::ui::test
