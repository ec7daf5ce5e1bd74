#pragma once
// A headless main window for the device manager: the device bar, the two tab layouts and the
// "no device" label; a skin folder of its own with the shipped entry layout and small page and
// power-view layouts at the paths the tables name; devsim in-process for the devices and the
// capture thread's pass run on the test thread, its messages sent to the window as the thread
// sends them. Runs on a virtual clock: by default one on which the UI thread's own waits cost
// nothing (UiThreadClock), or one that runs by itself for tests whose threads meet on a device
// (SteppingClock).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/KeyAndLightControls.h"
#include "platform/base/Clock.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "SteppingClock.h"
#include "UiThreadClock.h"
#include "WindowTimers.h"

namespace device_manager_test {

using namespace platform::ui;

// A device page that counts what the entry's timers ask of it and asks the receiver whether
// its device answers.
class ProbeDevice : public CTessaronUSBDevice {
public:
    int connected = 0;
    int powerQueries = 0;
    int syncRequests = 0;
    int frames = 0;
    std::vector<uint32_t> ledWrites;  // the last colour word per LED index written

    int deadLinkChecks = 0;  // link checks that find no link before the real question is asked
    // Whether the frames go to the device (as a keyboard's do) or only to the page's preview
    // (as the mouse's and the pad's).
    bool sendsFrames = true;

    // A keyboard's probe reads the keyboard's input interfaces (kinds 1 and 9), as the
    // keyboard's page does.
    void UseKeyboardInputKinds() { SetInputKinds(DEVICE_KIND_KEYBOARD, DEVICE_KIND_KEYBOARD_ALT); }

    void OnDeviceConnected() override { ++connected; }
    void QueryPowerState() override { ++powerQueries; }
    void OnDeviceSyncRequest() override { ++syncRequests; }
    void OutputLightFrame() override {
        ++frames;
        CTessaronUSBDevice::OutputLightFrame();
    }
    bool SendsLightFramesToDevice() const override { return sendsFrames; }
    int IsLinkAlive() override {
        if (deadLinkChecks > 0) {
            --deadLinkChecks;
            return 0;
        }
        return CommandChannel().QueryLinkState() ? 1 : 0;
    }
};

inline const wchar_t* kMainLayout = LR"(<Window size="800,572">
  <VerticalLayout>
    <HorizontalLayout name="device_select_layout" height="48"/>
    <Label name="No_device_Link" height="20" text="none"/>
    <TabLayout name="device_power_switch" height="32"/>
    <TabLayout name="device_switch"/>
    <Button name="Main_setfocus_test_btn" width="8" height="8"/>
  </VerticalLayout>
</Window>)";

class ManagerWindow : public WindowImplBase {
public:
    CDeviceManager* manager = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> linkMessages;
    std::vector<std::pair<UINT, WPARAM>> slotMessages;  // arrivals and removals, in order
    int keyHookMessages = 0;
    std::vector<std::pair<std::wstring, std::wstring>> notifications;  // type, sender's name

    CPaintManagerUI& Manager() { return m_pm; }
    void Notify(TNotifyUI& msg) override {
        notifications.emplace_back(msg.sType, msg.pSender ? msg.pSender->GetName() : L"");
        WindowImplBase::Notify(msg);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"DeviceManagerTestWnd"; }
    std::wstring GetSkinFile() override { return kMainLayout; }
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        if (msg == WM_DEVICE_LINK_MSG) {
            linkMessages.emplace_back(wParam, lParam);
        }
        if (msg == WM_DEVICE_ARRIVED_MSG || msg == WM_DEVICE_REMOVED_MSG) {
            slotMessages.emplace_back(msg, wParam);
        }
        if (msg == CDeviceManager::kKeyHookMessage) {
            ++keyHookMessages;
        }
        LRESULT result = 0;
        if (manager && manager->HandleMessage(msg, wParam, lParam, result)) {
            handled = TRUE;
            return result;
        }
        return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
    }
};

template <typename Clock>
class DeviceManagerFixtureOn : public ::testing::Test {
protected:
    // withKeyboardPage false: the skin ships no keyboard page, so the keyboard's row makes no
    // object and every later entry sits one place before its table row.
    // makeDevice: the device object of a kind (a device class's own page); where it gives none,
    // a probe.
    // deferPages: the pages are made as the program makes them at start, their content built
    // when first needed (CDeviceManager::SetPageBuildsDeferred).
    using DeviceMaker = std::function<CTessaronUSBDevice*(int kind)>;
    explicit DeviceManagerFixtureOn(bool withKeyboardPage = true, DeviceMaker makeDevice = nullptr,
                                    bool deferPages = false)
        : clockOverride_(clock_), driver_(unusedDriverClock_) {
        MakeSkin(withKeyboardPage);
        UiTestDriver::UseSkinFolder(skin_.wstring() + L"/");
        CDeviceManager::RegisterControls();
        RegisterKeyAndLightControls();
        CPaintManagerUI::SetAllDPI(96);
        window_ = std::make_unique<ManagerWindow>();
        window_->Create(nullptr, L"device manager test", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        CDeviceManager::Hooks hooks;
        hooks.createDevice = [this, makeDevice](int kind) -> CTessaronUSBDevice* {
            if (CTessaronUSBDevice* own = makeDevice ? makeDevice(kind) : nullptr) {
                return own;
            }
            auto* device = new ProbeDevice();
            if (kind == DEVICE_KIND_KEYBOARD) {
                device->UseKeyboardInputKinds();
            }
            created_.push_back({kind, device});
            return device;
        };
        hooks.restoreAndRaise = [this] { ++raises_; };
        hooks.isDeviceSelectEnabled = [this] { return selectEnabled_; };
        hooks.endKeyCapture = [this] { ++captureEnds_; };
        manager_ = std::make_unique<CDeviceManager>(window_->Manager(), nullptr, slots_, hooks);
        window_->manager = manager_.get();
        manager_->SetPageBuildsDeferred(deferPages);
        manager_->CreateAllDevices();
    }

    ~DeviceManagerFixtureOn() override {
        capture_.reset();
        manager_->DestroyAllDevices();
        window_->manager = nullptr;
        window_.reset();
        manager_.reset();
        CResourceManager::GetInstance().Release();
        std::error_code ignored;
        std::filesystem::remove_all(skin_, ignored);
    }

    // One capture pass, its messages sent to the window as the capture thread sends them.
    void Pass() {
        capture_->RunPass();
        driver_.Pump();
    }
    // Runs the window's timers for `ms` of virtual time, timer by timer (device traffic on the
    // UI thread may move time on further, as real traffic takes time).
    void Advance(uint64_t ms) {
        RunWindowTimers(clock_, ms, [this] { driver_.Pump(); });
    }

    CDeviceOptionUI* Entry(int index) { return manager_->EntryAt(index); }
    ProbeDevice* Device(int entryIndex) {
        CDeviceOptionUI* entry = Entry(entryIndex);
        return entry ? dynamic_cast<ProbeDevice*>(entry->GetDevice()) : nullptr;
    }
    std::vector<int> ShownEntries() {
        std::vector<int> shown;
        for (int i = 0; i < manager_->EntryCount(); ++i) {
            if (Entry(i) && Entry(i)->IsShown()) {
                shown.push_back(i);
            }
        }
        return shown;
    }
    int SelectedEntry() {
        for (int i = 0; i < manager_->EntryCount(); ++i) {
            if (Entry(i) && Entry(i)->IsSelected()) {
                return i;
            }
        }
        return -1;
    }
    CTabLayoutUI* Tab(const wchar_t* name) {
        return static_cast<CTabLayoutUI*>(
            window_->Manager().FindControl(name)->GetInterface(L"TabLayout"));
    }
    bool NoDeviceShown() { return window_->Manager().FindControl(L"No_device_Link")->IsVisible(); }

    static std::shared_ptr<devsim::VendorDevice> Mouse(uint16_t pid, uint8_t wirelessMode = 0) {
        return std::make_shared<devsim::VendorDevice>(
            devsim::MouseSetup(pid, 0x0100, wirelessMode, 0x3950));
    }

    std::filesystem::path skin_;
    Clock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    platform::VirtualClock unusedDriverClock_;  // the driver only pumps here
    UiTestDriver driver_;
    devsim::ScopedInProcessHost host_;
    DeviceSlotVector slots_{SupportedDeviceTable()};
    std::unique_ptr<ManagerWindow> window_;
    std::unique_ptr<CDeviceManager> manager_;
    std::unique_ptr<DeviceCaptureThread> capture_ = std::make_unique<DeviceCaptureThread>(
        slots_, DeviceCaptureTarget{[this](UINT msg, WPARAM slot) {
                                        SendMessage(window_->GetHWND(), msg, slot, 0);
                                    },
                                    nullptr});
    std::vector<std::pair<int, ProbeDevice*>> created_;
    int raises_ = 0;
    bool selectEnabled_ = true;
    int captureEnds_ = 0;

private:
    void MakeSkin(bool withKeyboardPage) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "device-manager-skin-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        skin_ = pattern;
        const std::filesystem::path custom = skin_ / "XML" / "CustomControlXML";
        const std::filesystem::path pages = skin_ / "XML" / "DeviceXml";
        std::filesystem::create_directories(custom);
        std::filesystem::create_directories(pages);
        std::filesystem::copy_file(
            std::filesystem::path(ONDREL_SKIN_DIR) / "XML" / "CustomControlXML" / "DeviceOption.xml",
            custom / "DeviceOption.xml");
        Write(custom / "MpDevicePower.xml", "<MpDevicePower height=\"32\"/>");
        for (const char* name : {"DevicePower_Pelta.xml", "DevicePower_Rastel.xml",
                                 "DevicePower_Sorvin.xml", "DevicePower_Quenta.xml"}) {
            Write(pages / name, "<MpDevicePower height=\"32\"/>");
        }
        // Page content without a device class of its own: the manager's hook makes the device.
        for (const char* name :
             {"keyboarddevice.xml", "mousedevice.xml", "mousedevice_Pelta.xml",
              "mousedevice_Sorvin.xml", "mousedevice_Quenta.xml", "mousedevice1.xml",
              "mousepaddevice.xml", "hs6533device.xml"}) {
            Write(pages / name,
                  "<VerticalLayout><Option name=\"page_choice_0\" group=\"page_choice\"/>"
                  "<Option name=\"page_choice_1\" group=\"page_choice\"/></VerticalLayout>");
        }
        if (!withKeyboardPage) {
            std::filesystem::remove(pages / "keyboarddevice.xml");
        }
    }
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
};

using DeviceManagerFixture = DeviceManagerFixtureOn<UiThreadClock>;

}  // namespace device_manager_test
