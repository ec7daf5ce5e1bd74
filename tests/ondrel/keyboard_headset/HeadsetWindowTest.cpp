// The headset's page in the real main window under Xvfb: built by the main window's device
// manager, its command channel on the emulated headset, driven with xdotool as a user does.
// The equaliser slider and the microphone switch reach our audio library through the main
// window's forwarders; the page's frames reach the headset. Waits are on conditions, polled
// with a bound, as every test of a real display's.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/OndrelStartup.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/DynamicLibrary.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/display/Display.h"
#include "tests/ondrel/device_io/ChannelAttach.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/DisplayOnXvfb.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n";
}

namespace {

using namespace platform::ui;
using platform::ui::test::ChildProcess;
using platform::ui::test::DisplayOnXvfb;
using platform::ui::test::PumpUntil;
using platform::ui::test::XSession;

constexpr uint16_t kHeadsetPid = 0x1630;
constexpr const char* kScenario =
    R"({"render": [{"name": "render", "kind": 1, "flag": 1}],
        "capture": [{"name": "capture", "kind": 2, "features": "131072,0,0,0,0,0,0"}]})";

class HeadsetWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = DisplayOnXvfb(&whyNot_); }

    HeadsetWindowTest()
        : program_("ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR),
          config_("XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()),
          data_("XDG_DATA_HOME", (folder_.Path() / "data").c_str()),
          runtime_("XDG_RUNTIME_DIR", folder_.Path().c_str()),
          library_(platform::DynamicLibrary::Load(ONDREL_CONFLIB_PATH)) {}

    void SetUp() override {
        if (!server_) {
            GTEST_SKIP() << whyNot_;
        }
        ASSERT_EQ(chmod(folder_.Path().c_str(), 0700), 0);
        ASSERT_NE(library_, nullptr);
        library_->FindFunction<void(const char*)>("OsConfStandInReset")(kScenario);
        model_ = devsim::MakeHeadsetModel(std::make_shared<devsim::VendorDevice>(devsim::HeadsetSetup()));
        host_.Plug(model_);
        SetUpUiResources();
        RegisterAppInstanceMessage();
        RegisterProcessMessages();
        window_ = std::make_unique<CMainWnd>();
        ASSERT_TRUE(window_->Create(nullptr, kApplicationName, 0x96CA0000, 0, 0, 0, CMainWnd::kMainWidth,
                                    CMainWnd::kMainHeight));
        window_->CenterWindow();
        // The window shows itself once asked for, as the first listing of devices asks.
        ASSERT_TRUE(PumpUntil(*server_, [&] { return window_->DeviceManager() != nullptr; }));
        window_->RestoreAndRaise(0);
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            return server_->XDoTool({"search", "--onlyvisible", "--name", "BRENVO Gaming Mouse Driver"});
        }));
    }

    void TearDown() override {
        window_.reset();
        MessageQueue::Instance().PumpPending();
        CResourceManager::GetInstance().Release();
    }

    std::string Calls() { return library_->FindFunction<const char*()>("OsConfStandInCallRecord")(); }

    bool ClickAt(CControlUI* control, int xPercent = 50) {
        int left = 0, top = 0, width = 0, height = 0;
        if (!control || !server_->Geometry(NativeWindowId(window_->GetHWND()), &left, &top, &width, &height)) {
            return false;
        }
        const RECT r = control->GetPos();
        const int x = left + r.left + (r.right - r.left) * xPercent / 100;
        const int y = top + (r.top + r.bottom) / 2;
        return server_->XDoTool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // The screen's pixel at a point of a control (window coordinates of the control's corner
    // plus dx, dy), 0xRRGGBB.
    uint32_t PixelOf(CControlUI* control, int dx, int dy) {
        int left = 0, top = 0, width = 0, height = 0;
        server_->Geometry(NativeWindowId(window_->GetHWND()), &left, &top, &width, &height);
        const RECT r = control->GetPos();
        return server_->Pixel(left + r.left + dx, top + r.top + dy);
    }

    // The accent colour, at rest or under the pointer (a selected option's images).
    static bool IsAccent(uint32_t pixel) { return pixel == 0x00B4D8 || pixel == 0x33C3E0; }

    void Screenshot(const std::string& name) {
        const std::string import = platform::ui::test::FindProgram("import");
        if (import.empty()) {
            return;
        }
        std::filesystem::create_directories(ONDREL_SCREENSHOT_DIR);
        const auto shot = std::filesystem::path(ONDREL_SCREENSHOT_DIR) / name;
        ChildProcess picture(import, {"-window", std::to_string(NativeWindowId(window_->GetHWND())), "png:" + shot.string()},
                             {{"DISPLAY", server_->DisplayName()}});
        EXPECT_EQ(picture.Wait(30000), 0) << shot;
    }

    static XSession* server_;
    static std::string whyNot_;
    TestFolder folder_;
    ScopedEnvironment program_;
    ScopedEnvironment config_;
    ScopedEnvironment data_;
    ScopedEnvironment runtime_;
    std::unique_ptr<platform::DynamicLibrary> library_;
    devsim::ScopedInProcessHost host_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
    std::unique_ptr<CMainWnd> window_;
};

XSession* HeadsetWindowTest::server_ = nullptr;
std::string HeadsetWindowTest::whyNot_;

TEST_F(HeadsetWindowTest, TheEqualiserAndTheMicrophoneReachTheLibraryFromTheRealWindow) {
    // The headset's command collection, as its arrival would name it.
    DeviceSlot slot{};
    slot.vid = 0x0C76;
    slot.pid = kHeadsetPid;
    slot.kind = CTessaronHS6533Device::kKind;
    slot.interfaceNumber = 3;
    slot.collection = 2;
    CDeviceManager& manager = *window_->DeviceManager();
    ASSERT_EQ(manager.CreateHeadsetPage(slot), 1);
    ASSERT_EQ(window_->HeadsetDevices().size(), 1u);
    auto* page = dynamic_cast<CTessaronHS6533Device*>(window_->HeadsetDevices().front());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(AttachChannel(page->CommandChannel(), FindCollectionPath(kHeadsetPid, 2), false));
    int entryIndex = -1;
    CDeviceOptionUI* entry = manager.EntryOf(page, &entryIndex);
    ASSERT_NE(entry, nullptr);
    manager.ShowDeviceEntry(entryIndex, true, true);
    entry->StartConnectTimer();
    ASSERT_TRUE(PumpUntil(*server_, [&] { return page->IsLightThreadRunning(); })) << "connected";
    EXPECT_EQ(window_->GetCurrentDevice(), page);
    EXPECT_TRUE(page->IsAudioAvailable());
    // The page's frames go out to the headset from the entry's light timer.
    EXPECT_TRUE(PumpUntil(*server_, [&] { return model_->HeadsetLights().ReportsAccepted() >= 12; }));
    // The picture follows the frames: its first LED leaves the white it was built with.
    ASSERT_NE(page->LedButtons().at(0), nullptr);
    EXPECT_TRUE(PumpUntil(*server_, [&] { return PixelOf(page->LedButtons()[0], 6, 6) != 0xFFFFFF; }));
    Screenshot("headset-light.png");

    CPaintManagerUI& pm = window_->GetPaintManager();
    auto find = [&](const wchar_t* name) { return pm.FindSubControlByName(page, name); };
    ASSERT_TRUE(ClickAt(find(L"6533_voice_Op_tab")));
    auto* tabs = static_cast<CTabLayoutUI*>(find(L"hs6533_function_switch"));
    ASSERT_TRUE(PumpUntil(*server_, [&] { return tabs->GetCurSel() == 1 && find(L"6533_MicIn_option")->GetPos().right > 0; }));

    // The microphone switch: the library is told to mute it.
    ASSERT_TRUE(ClickAt(find(L"6533_MicIn_option"), 10));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return Calls().find("capture set MuteControl int=1") != std::string::npos; }))
        << Calls();

    // A click far right on band 1's slider sets a high level; the band alone is written.
    auto* slider = static_cast<CSliderUI*>(find(L"6533_eq_hz_slider_0")->GetInterface(DUI_CTR_SLIDER));
    ASSERT_TRUE(ClickAt(slider, 90));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return Calls().find("render set EQ_Slider1 int=") != std::string::npos; }))
        << Calls();
    EXPECT_GT(slider->GetValue(), 0);
    EXPECT_NE(Calls().find("render set EQ_Slider1 int=" + std::to_string(slider->GetValue())), std::string::npos);
    EXPECT_EQ(page->VoicePanel()->GetSelectedEqOption(), 13) << "a moved band makes the curve the custom one";
    // On screen too: the custom curve's option is drawn in the accent colour.
    EXPECT_TRUE(PumpUntil(*server_, [&] { return IsAccent(PixelOf(find(L"6533_eq_option_13"), 4, 14)); }));
    Screenshot("headset-voice.png");

    ASSERT_TRUE(ClickAt(find(L"magic_Op_tab")));
    ASSERT_TRUE(PumpUntil(*server_, [&] { return tabs->GetCurSel() == 2; }));
    ASSERT_TRUE(PumpUntil(*server_, [&] { return find(L"magic_enable_option")->GetPos().right > 0; }));
    ASSERT_TRUE(ClickAt(find(L"magic_enable_option"), 10));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return Calls().find("capture set Enable_MAGICVOICE int=1") != std::string::npos; }));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return IsAccent(PixelOf(find(L"magic_enable_option"), 1, 14)); }))
        << "the switch is drawn on";
    Screenshot("headset-magic.png");

    // The headset asks for a synchronisation on its input collection: the page reads its
    // settings record again, half a second later, from the entry's timer.
    page->OpenInputInterface(FindCollectionPath(kHeadsetPid, 1));
    model_->ClearRequests();
    std::string error;
    ASSERT_TRUE(model_->SendUnaskedReport("sync", error)) << error;
    EXPECT_TRUE(PumpUntil(*server_, [&] {
        for (const auto& frame : model_->Requests()) {
            if (frame[3] == 0x05) {  // read profile memory
                return true;
            }
        }
        return false;
    }));
    page->CloseInputInterface();
}

}  // namespace
