// The main window with the shipped mouse pages and emulated mice: what the user does on a page
// while the mouse refuses a write, sleeps behind its receiver, or is unplugged.

#include <linux/input-event-codes.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/editors/CDeviceHook.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/input/Capture.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CSliderUI.h"
#include "tests/ondrel/device_io/UiThreadClock.h"
#include "tests/ondrel/device_io/WindowTimers.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

class MainWndDeviceTest : public ::testing::Test {
protected:
    MainWndDeviceTest() : clockOverride_(clock_), driver_(unusedDriverClock_) {
        window_ = std::make_unique<CMainWnd>();
        EXPECT_TRUE(window_->Create(nullptr, kApplicationName, 0x96CA0000, 0, 0, 0, 800, 572));
        driver_.Pump();
        capture_ = std::make_unique<DeviceCaptureThread>(
            window_->DeviceManager()->Slots(),
            DeviceCaptureTargetForWindow(window_->GetHWND(), WM_APP_INSTANCE_MSG));
    }
    ~MainWndDeviceTest() override {
        MessageQueue::Instance().SetIdleHandler(nullptr);
        capture_.reset();
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
    }

    // One listing pass, its arrivals and removals sent to the window as the capture thread
    // sends them.
    void Pass() {
        capture_->RunPass();
        driver_.Pump();
    }
    void Advance(uint64_t ms) {
        RunWindowTimers(clock_, ms, [this] { driver_.Pump(); });
    }
    // Plugs the model in and runs the window's timers until the page of `mouse` is current and
    // has read the mouse's settings (through a receiver: once the poll has found the link).
    CTessaronMouseDevice& Connect(const std::shared_ptr<devsim::DeviceModel>& model,
                                  devsim::VendorDevice& mouse) {
        ConfirmBoxes();
        host_.Plug(model);
        Pass();
        for (int turn = 0; turn < 200 && mouse.ExchangeCount(0x05) == 0; ++turn) {
            Advance(50);
        }
        EXPECT_GT(mouse.ExchangeCount(0x05), 0) << "the page never read the mouse";
        auto* page = dynamic_cast<CTessaronMouseDevice*>(window_->GetCurrentDevice());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    CControlUI* OnPage(CTessaronUSBDevice& page, const std::wstring& name) {
        return window_->GetPaintManager().FindSubControlByName(&page, name);
    }
    // Confirms every message box that opens, keeping the texts they asked.
    void ConfirmBoxes() {
        MessageQueue::Instance().SetIdleHandler([this]() {
            HWND box = FindWindowLocal(L"MsgWnd", nullptr);
            if (!box) {
                return false;
            }
            CPaintManagerUI& manager = *CPaintManagerUI::FromWindow(box);
            asked_.push_back(manager.FindControl(L"MessageText")->GetText());
            return driver_.Click(manager.FindControl(L"confirm_btn"));
        });
    }
    static std::string Bytes(const std::wstring& path) {
        std::ifstream in(platform::PathFromWide(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A mouse with the firmware the program expects of its model (no update is offered).
    static std::shared_ptr<devsim::VendorDevice> Mouse(uint16_t pid) {
        const uint16_t firmware = pid == 0x2289 ? 0x209 : 0x120;
        return std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(pid, firmware, 0, 0x3950));
    }

    ShippedPagesEnvironment environment_;
    UiThreadClock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    platform::VirtualClock unusedDriverClock_;  // the driver only pumps and clicks here
    UiTestDriver driver_;
    devsim::ScopedInProcessHost host_;
    std::unique_ptr<CMainWnd> window_;
    std::unique_ptr<DeviceCaptureThread> capture_;
    std::vector<std::wstring> asked_;
};

// Choosing another profile while the mouse does not take writes: the page says so, and the
// profile chosen is not overwritten with what the mouse holds (nor with the last profile's).
TEST_F(MainWndDeviceTest, ChoosingAProfileTheMouseDoesNotTakeLeavesItsFileAsItWas) {
    struct Case {
        const char* what;
        bool receiver;
    };
    for (const Case& c : {Case{"the mouse refuses every write", false},
                          Case{"the mouse sleeps behind its receiver", true}}) {
        SCOPED_TRACE(c.what);
        auto mouse = Mouse(0x225A);
        std::shared_ptr<devsim::VendorProtocolModel> model =
            c.receiver ? devsim::MakeReceiverModel(0x225B, 0x0110, mouse) : devsim::MakeWiredMouseModel(mouse);
        CTessaronMouseDevice& page = Connect(model, *mouse);
        CDeviceProfileUI* profiles = page.GetProfileControl();
        ASSERT_NE(profiles, nullptr);
        // Another profile, and a stage DPI of the current one's that the mouse takes.
        const int count = profiles->GetProfileCount();
        window_->GetPaintManager().SendNotify(OnPage(page, L"device_add_btn"), DUI_MSGTYPE_CLICK);
        ASSERT_EQ(profiles->GetProfileCount(), count + 1);
        auto* slider = static_cast<CSliderUI*>(OnPage(page, L"DPI_slider_1")->GetInterface(DUI_CTR_SLIDER));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(12300);
        window_->GetPaintManager().SendNotify(slider, DUI_MSGTYPE_VALUECHANGED);
        Advance(10);
        {
            std::lock_guard<std::mutex> lock(mouse->Lock());
            ASSERT_EQ(mouse->Profile().at(14 + 9 + 2) | mouse->Profile().at(14 + 9 + 3) << 8, 12300);
        }
        const std::wstring second = profiles->GetProfilePathAt(count);
        const std::string secondBefore = Bytes(second);
        ASSERT_FALSE(secondBefore.empty());

        if (c.receiver) {
            mouse->SetAwake(false);
        } else {
            model->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
                for (int command : {0x06, 0x09, 0x15}) {
                    plan.Add({devsim::VendorFault::StatusFF, command, 0, -1});
                }
            });
        }
        auto* combo = static_cast<CComboUI*>(OnPage(page, L"device_profile_combo")->GetInterface(DUI_CTR_COMBO));
        ASSERT_NE(combo, nullptr);
        asked_.clear();
        ASSERT_TRUE(combo->SelectItem(count, false, true));
        Advance(400);  // the profile is taken when the choice has settled
        ASSERT_EQ(page.GetProfilePath(), second);
        EXPECT_TRUE(Bytes(second) == secondBefore) << "the chosen profile's file was rewritten";
        EXPECT_TRUE(OnPage(page, L"device_tishi_info")->IsVisible());
        EXPECT_TRUE(asked_.empty());

        host_.Unplug(*model);
        Pass();
    }
}

// "Save" on the key page while the mouse refuses the macro block: the refusal is shown, and the
// keys still go to the mouse and into the profile.
TEST_F(MainWndDeviceTest, SavingKeysWhenTheMouseRefusesTheMacrosStillSendsAndSavesTheKeys) {
    auto mouse = Mouse(0x225A);
    auto model = devsim::MakeWiredMouseModel(mouse);
    CTessaronMouseDevice& page = Connect(model, *mouse);
    asked_.clear();
    const std::filesystem::path folder = platform::PathFromWide(page.GetUserDataDir());
    Json::Value config;
    config["MacroInfo"][0]["Guid"] = "2024_05_06_07_08_09_000";
    config["MacroInfo"][0]["MacroName"] = "Reload";
    Json::Value macro;
    macro["Events"][0]["Action"] = "down";
    macro["Events"][0]["Button"] = 21;
    macro["Events"][0]["Delay"] = "40";
    macro["Events"][0]["Type"] = 10;
    CJsonFile json;
    json.WriteJsonFile(platform::WideFromPath(folder / "macro.config"), config);
    json.WriteJsonFile(platform::WideFromPath(folder / "2024_05_06_07_08_09_000.mac"), macro);
    std::vector<KeyListEntry> keys = page.GetKeyList();
    ASSERT_GE(keys.size(), 10u);
    keys[9].current.type = 0x70;  // the side key plays macro 0
    keys[9].current.value1 = 0;
    keys[9].current.value2 = 1;
    page.SetKeyList(keys);
    model->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
        plan.Add({devsim::VendorFault::StatusFF, 0x15, 0, -1});
    });
    const int keyWrites = mouse->ExchangeCount(0x09);

    window_->GetPaintManager().SendNotify(OnPage(page, L"key_butt_prosave"), DUI_MSGTYPE_CLICK);
    driver_.Pump();
    EXPECT_TRUE(asked_.empty()) << "no notice that the macros could not be prepared";
    EXPECT_GT(mouse->ExchangeCount(0x09), keyWrites) << "the key list went out";
    CMouseProfiledata file;
    file.SetDefaultProfilePath(page.GetDefaultProfilePath());
    file.SetDeviceIndex(page.GetDeviceIndex());
    file.LoadDeviceSection(page.GetProfilePath());
    ASSERT_GE(file.GetKeyList().size(), 10u);
    EXPECT_EQ(file.GetKeyList()[9].current.type, 0x70) << "the profile was saved";
    EXPECT_TRUE(OnPage(page, L"device_tishi_info")->IsVisible());
}

// Unplugging the mouse whose page records a macro: the recording stops and is kept, the key
// capture ends and the device bar can be used again.
TEST_F(MainWndDeviceTest, UnpluggingTheRecordingMouseStopsAndKeepsTheRecordingAndFreesTheBar) {
    auto mouse = Mouse(0x2289);
    auto model = devsim::MakeWiredMouseModel(mouse);
    CTessaronMouseDevice& page = Connect(model, *mouse);
    ASSERT_TRUE(driver_.Click(OnPage(page, L"mouse_device_seting_option_4")));  // the macros tab
    auto* panel = FindIn<CMacroControlUI>(&page);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->NewMacro().empty());
    auto* names = static_cast<CListUI*>(OnPage(page, L"macro_name_list")->GetInterface(DUI_CTR_LIST));
    ASSERT_NE(names, nullptr);
    ASSERT_TRUE(driver_.ClickListRow(names, 0));  // the new macro is the one recorded into
    ASSERT_TRUE(driver_.Click(OnPage(page, L"macro_btn_starredio")));
    ASSERT_TRUE(CDeviceHook::IsKeyboardHookOn());
    ASSERT_FALSE(window_->GetPaintManager().FindControl(L"device_select_layout")->IsEnabled());
    platform::input::GetHeadlessCaptureSource().InjectKey(KEY_A, true);
    platform::input::GetHeadlessCaptureSource().InjectKey(KEY_A, false);
    driver_.Pump();

    host_.Unplug(*model);
    Pass();
    EXPECT_FALSE(CDeviceHook::IsKeyboardHookOn());
    EXPECT_TRUE(window_->GetPaintManager().FindControl(L"device_select_layout")->IsEnabled());
    CJsonFile json;
    const Json::Value config = json.ReadJsonFile(page.GetUserDataDir() + L"macro.config");
    ASSERT_TRUE(config["MacroInfo"][0]["Guid"].isString());
    const Json::Value saved = json.ReadJsonFile(
        page.GetUserDataDir() + platform::WideFromUtf8(config["MacroInfo"][0]["Guid"].asString()) + L".mac");
    EXPECT_EQ(saved["Events"].size(), 2u) << "the key caught before the unplug was kept";

    // Plugged in again, the page is shown as it was left: the recording has ended.
    ASSERT_NE(host_.Plug(model), 0u);
    Pass();
    ASSERT_EQ(window_->GetCurrentDevice(), &page);
    EXPECT_TRUE(OnPage(page, L"macro_btn_starredio")->IsVisible());
    EXPECT_FALSE(OnPage(page, L"macro_btn_stopredio")->IsVisible());
}

}  // namespace
}  // namespace shell_test
