#pragma once
// The main window headless: the staged program folder (skin, default data), settings, user
// data and the IPC folder in a test folder of their own, the virtual clock, and a device page
// that records what the shell asks of it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/OndrelStartup.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/Clock.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/testing/UiTestDriver.h"
#include "tests/platform/base/TestFolder.h"

namespace shell_test {

using namespace platform::ui;

// A page of the base class that writes down the calls the shell makes.
class ProbePage : public CTessaronUSBDevice {
public:
    std::vector<std::string> calls;
    void SaveProfile() override { calls.push_back("save"); }
    int ApplyLightSettings() override {
        calls.push_back("apply");
        return 0;
    }
    int SendDeviceSettings(int, int, int, int, int) override {
        calls.push_back("send");
        return 1;
    }
};

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture()
        : program_("ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR),
          config_("XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()),
          data_("XDG_DATA_HOME", (folder_.Path() / "data").c_str()),
          runtime_("XDG_RUNTIME_DIR", folder_.Path().c_str()),
          clockOverride_(clock_),
          driver_(clock_) {
        g_awake = 1;
        SetScreenSize(1920, 1080);
        CPaintManagerUI::SetAllDPI(96);
        SetUpUiResources();
        RegisterAppInstanceMessage();
        RegisterProcessMessages();
    }

    ~ShellFixture() override {
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
        CPaintManagerUI::SetAllDPI(96);
        g_awake = 1;
    }

    // The main window as the program creates it, after its first paint ("windowinit").
    CMainWnd& OpenMainWindow(MainWndEnvironment environment = {}) {
        window_ = std::make_unique<CMainWnd>(std::move(environment));
        EXPECT_TRUE(window_->Create(nullptr, L"BRENVO Gaming Mouse Driver", 0x96CA0000, 0, 0, 0,
                                    CMainWnd::kMainWidth, CMainWnd::kMainHeight));
        window_->CenterWindow();
        driver_.Pump();
        return *window_;
    }

    CPaintManagerUI& Manager() { return window_->GetPaintManager(); }
    CControlUI* Find(std::wstring_view name) { return Manager().FindControl(name); }

    // A probe page in the page area, shown, with a light panel; listed as a mouse.
    ProbePage& AddMousePage() {
        auto* page = new ProbePage();
        page->SetKind(2, 0);
        page->SetPowerViewType(1);
        auto* pages = static_cast<CTabLayoutUI*>(Find(L"device_switch")->GetInterface(DUI_CTR_TABLAYOUT));
        pages->Add(page);
        auto* light = static_cast<CLightControlUI*>(window_->CreateControl(L"LightControl"));
        page->Add(light);
        page->SetLightControl(light);
        pages->SelectItem(pages->GetCount() - 1, false);
        window_->m_mouseDevices.push_back(page);
        Manager().NeedUpdate();
        driver_.Pump();
        return *page;
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessage(window_->GetHWND(), msg, wParam, lParam);
    }

    TestFolder folder_;
    ScopedEnvironment program_;
    ScopedEnvironment config_;
    ScopedEnvironment data_;
    ScopedEnvironment runtime_;
    platform::VirtualClock clock_{1000};
    platform::ScopedClockOverride clockOverride_;
    UiTestDriver driver_;
    std::unique_ptr<CMainWnd> window_;
};

}  // namespace shell_test
