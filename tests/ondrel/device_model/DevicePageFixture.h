#pragma once
// Mouse, mouse-pad and keyboard pages as the main window builds them: the page layout from the skin in a
// headless window whose creation callback makes the pages and fills the editors' panels, the
// program folder (DefaultData) and the user-data folder in a fresh folder, the devices emulated
// in-process on the virtual clock, and a main window that keeps the device messages it gets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProfileTestFolder.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/device_model/TessaronMousePadDevice.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/CSelectPanelUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/editors/KeyAndLightControls.h"
#include "ondrel/editors/PanelLayout.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "tests/ondrel/device_io/ChannelAttach.h"

namespace page_test {

// A mouse DPI stage's value (the X byte pair, low byte first), and setting both axes to `dpi`.
inline int Dpi(const DpiStage& stage) { return stage.dpiX[0] | stage.dpiX[1] << 8; }
inline void SetDpi(DpiStage& stage, int dpi) {
    stage.dpiX[0] = stage.dpiY[0] = static_cast<uint8_t>(dpi & 0xFF);
    stage.dpiX[1] = stage.dpiY[1] = static_cast<uint8_t>(dpi >> 8);
}

using namespace platform::ui;

// The main window's page area (main.xml's "page_area") at the window's size of 1000 x 640 at
// 96 DPI; the page layouts declare it as their minimum size (PageAreaTest keeps them equal).
constexpr int kMainWindowWidth = 1000;
constexpr int kMainWindowHeight = 640;
constexpr int kPageAreaWidth = 968;
constexpr int kPageAreaHeight = 464;

// The window a device page lives in, making the pages and panels for their tags.
class PageHostWindow : public WindowImplBase {
public:
    explicit PageHostWindow(std::wstring pageLayout) : pageLayout_(std::move(pageLayout)) {}

    CControlUI* CreateControl(const wchar_t* tag) override {
        if (IEquals(tag, L"TessaronMouseDevice")) {
            auto* page = new CTessaronMouseDevice();
            pages.push_back(page);
            return page;
        }
        if (IEquals(tag, L"TessaronKeyboardDevice")) {
            auto* page = new CTessaronKeyboardDevice();
            pages.push_back(page);
            return page;
        }
        if (IEquals(tag, L"TessaronMousePadDevice")) {
            auto* page = new CTessaronMousePadDevice();
            pages.push_back(page);
            return page;
        }
        if (IEquals(tag, L"KeySetControl")) return Fill(new CKeySetControlUI(), kKeySetControlLayout);
        if (IEquals(tag, L"LightControl")) return Fill(new CLightControlUI(), kLightControlLayout);
        if (IEquals(tag, L"MacroSetControlUI")) {
            return Fill(static_cast<CContainerUI*>(CMacroControlUI::CreateControl()), kMacroControlLayout);
        }
        if (IEquals(tag, L"ShootControl")) return CShootControlUI::CreateInstance();
        if (IEquals(tag, L"ShootKeySetControlUI")) {
            CDialogBuilder builder;
            return builder.Create(kShootControlLayout, {}, nullptr, &m_pm);
        }
        if (IEquals(tag, L"SelectPanel")) return CSelectPanelUI::CreateInstance();
        if (IEquals(tag, L"DeviceProfile")) return CDeviceProfileUI::CreateControl();
        return nullptr;
    }

    std::vector<CTessaronUSBDevice*> pages;

protected:
    std::wstring GetWindowClassName() const override { return L"PageHost"; }
    std::wstring GetSkinFile() override {
        // The main window's page area at the window's size (1000 x 640).
        return L"<Window size=\"" + std::to_wstring(kPageAreaWidth) + L"," + std::to_wstring(kPageAreaHeight) +
               L"\"><Include source=\"theme.xml\"/><VerticalLayout><Include source=\"" + pageLayout_ +
               L"\"/></VerticalLayout></Window>";
    }

private:
    CControlUI* Fill(CContainerUI* panel, const wchar_t* file) {
        BuildPanelLayout(*panel, file, &m_pm);
        return panel;
    }
    std::wstring pageLayout_;
};

// A main window that keeps the device messages it gets.
class MessageWindow : public CWindowWnd {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;
    int Count(UINT msg) const {
        int n = 0;
        for (const Message& m : messages) n += m.msg == msg;
        return n;
    }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= WM_DEVICE_PROFILE_MSG && msg <= WM_DEVICE_DPI_STAGE_MSG) {
            messages.push_back({msg, wParam, lParam});
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"PageMessages"; }
};

// Sets an environment variable for the fixture's life.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DevicePageFixture : public ::testing::Test {
protected:
    DevicePageFixture()
        : programDir_("ONDREL_PROGRAM_DIR", (folder_.Root() / "program").string()),
          dataHome_("XDG_DATA_HOME", (folder_.Root() / "data").string()),
          clockOverride_(clock_),
          driver_(clock_) {
        std::filesystem::create_directories(folder_.Root() / "program");
        std::filesystem::create_directory_symlink(ONDREL_DEFAULT_DATA_DIR, folder_.Root() / "program" / "DefaultData");
        UiTestDriver::UseSkinFolder(ONDREL_SKIN_DIR_W);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
        CPaintManagerUI::SetAllDPI(96);
        RegisterKeyAndLightControls();
        CDeviceProfileUI::RegisterControl();
        main_.Create(nullptr, L"main", 0, 0);
        // The command channel waits between its write and its read on the clock: virtual time
        // moves on whenever a thread waits for it, as a real clock would, only faster.
        ticker_ = std::thread([this] {
            while (platform::WaitForAnyEvent({&stopTicker_}, 1, &platform::GetRealClock()) != 0) {
                if (!tickerHeld_.load() && clock_.WaiterCount() > 0) {
                    clock_.Advance(10);
                }
            }
        });
    }
    ~DevicePageFixture() override {
        CloseWindows();
        stopTicker_.Set();
        ticker_.join();
        main_.Close();
        CResourceManager::GetInstance().Release();
    }

    // Stops the background ticker, for a test that moves the clock itself in lockstep with a
    // thread: the ticker runs virtual time ten times faster than real time, so on a loaded
    // machine it could carry the clock far past where the test's own steps would have.
    void HoldTicker(bool held) { tickerHeld_.store(held); }

    void CloseWindows() {
        windows_.clear();
        driver_.Pump();
    }

    // A window holding the page layout; the page is configured as the device manager does it.
    template <typename Page>
    Page& BuildPage(const std::wstring& layout, const std::wstring& modelFolder, int deviceIndex, int ledCount,
                    int keyCount, uint16_t pid) {
        auto window = std::make_unique<PageHostWindow>(layout);
        window->Create(nullptr, L"page", WS_POPUP | WS_VISIBLE, 0);
        driver_.Pump();
        EXPECT_EQ(window->pages.size(), 1u);
        auto& page = *static_cast<Page*>(window->pages.at(0));
        page.SetPageXmlName(layout);
        page.SetModelFolderName(modelFolder);
        page.SetConfigName(L"ulmor_light");
        page.SetDeviceIndex(deviceIndex);
        page.SetKeyCount(keyCount);
        page.SetLedCount(ledCount);
        page.SetMainWindow(main_.GetHWND());
        DeviceSlot slot{};
        slot.pid = pid;
        slot.kind = page.GetKind();
        page.SetDeviceSlot(slot);
        windows_.push_back(std::move(window));
        return page;
    }

    template <typename T>
    T* FindIn(CTessaronUSBDevice& page, const std::wstring& name) {
        CControlUI* found = page.GetManager()->FindSubControlByName(&page, name);
        return found ? static_cast<T*>(found) : nullptr;
    }

    ProfileTestFolder folder_;
    ScopedEnv programDir_;
    ScopedEnv dataHome_;
    platform::VirtualClock clock_{50000};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    devsim::ScopedInProcessHost host_;
    MessageWindow main_;
    std::vector<std::unique_ptr<PageHostWindow>> windows_;
    platform::Event stopTicker_{platform::Event::Reset::Manual};
    std::thread ticker_;
    std::atomic<bool> tickerHeld_{false};
};

}  // namespace page_test
