#pragma once
// The main window headless: the staged program folder (skin, default data), settings, user
// data and the IPC folder in a test folder of their own, the virtual clock, and a device page
// that records what the shell asks of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/device_io/CDeviceManager.h"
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
#include "tests/ondrel/shell/TestProgramFolder.h"
#include "tests/platform/base/TestFolder.h"

namespace shell_test {

using namespace platform::ui;

// The first control of type T under root (root included).
template <typename T>
T* FindIn(CControlUI* root) {
    if (!root) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    if (auto* container = static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (T* found = FindIn<T>(container->GetItemAt(i))) {
                return found;
            }
        }
    }
    return nullptr;
}

// A page of the base class that writes down the calls the shell makes; its light panel comes
// from its layout.
class ProbePage : public CTessaronUSBDevice {
public:
    std::vector<std::string> calls;
    int InitDevicePage() override {
        SetLightControl(FindIn<CLightControlUI>(this));
        return CTessaronUSBDevice::InitDevicePage();
    }
    void SaveProfile() override { calls.push_back("save"); }
    int ApplyLightSettings() override {
        calls.push_back("apply");
        return 0;
    }
    int SendDeviceSettings(int, int, int, int, int) override {
        calls.push_back("send");
        return 1;
    }
    // The music frames the audio link hands on: the values and the count of each call.
    std::vector<std::vector<int32_t>> spectra;
    std::vector<int> spectrumCounts;
    std::vector<std::vector<int32_t>> levelFrames;
    std::vector<int> levelCounts;
    void OnAudioSpectrum(const int32_t* values, int count) override {
        spectra.emplace_back(values, values + 500);
        spectrumCounts.push_back(count);
    }
    void OnAudioLevels(const int32_t* values, int count) override {
        levelFrames.emplace_back(values, values + 6);
        levelCounts.push_back(count);
    }
};

// Opens a modal sub-window of the main window with open(); while it is shown, asks for it a
// second time, then closes it. What the second request did: the window it found open, the
// handle the main window kept through it (handle), and how many windows of its own it ran.
struct SecondRequest {
    HWND first = nullptr;
    HWND kept = nullptr;
    int nestedWindows = 0;
};
inline SecondRequest OpenTwice(CMainWnd& window, const wchar_t* className,
                               const std::function<void()>& open, HWND CMainWnd::*handle) {
    SecondRequest result;
    bool inSecondRequest = false;
    MessageQueue::Instance().SetIdleHandler([&]() {
        if (inSecondRequest) {
            // Only reached when the second request ran a window of its own: close it.
            ++result.nestedWindows;
            PostMessage(window.*handle, WM_CLOSE, 0, 0);
            return true;
        }
        HWND shown = FindWindowLocal(className, nullptr);
        if (!shown || result.first) {
            return false;
        }
        result.first = shown;
        inSecondRequest = true;
        open();
        inSecondRequest = false;
        result.kept = window.*handle;
        PostMessage(shown, WM_CLOSE, 0, 0);
        return true;
    });
    open();
    MessageQueue::Instance().SetIdleHandler(nullptr);
    return result;
}

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() : ShellFixture("<VerticalLayout><LightControl/></VerticalLayout>") {}
    // Every device page built from pageContent.
    explicit ShellFixture(const std::string& pageContent)
        : program_("ONDREL_PROGRAM_DIR", MakeProgramFolder(folder_.Path(), pageContent).c_str()),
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
        MessageQueue::Instance().SetIdleHandler(nullptr);
        window_.reset();
        driver_.Pump();
        CResourceManager::GetInstance().Release();
        CPaintManagerUI::RemoveAllSharedFonts();
        CPaintManagerUI::SetAllDPI(96);
        g_awake = 1;
    }

    // The main window as the program creates it, after its first paint ("windowinit").
    CMainWnd& OpenMainWindow(MainWndEnvironment environment = {}) {
        window_.reset();
        environment.createDevice = [](int kind) {
            auto* page = new ProbePage();
            page->SetKind(kind, 0);
            return page;
        };
        window_ = std::make_unique<CMainWnd>(std::move(environment));
        EXPECT_TRUE(window_->Create(nullptr, L"BRENVO Gaming Mouse Driver", 0x96CA0000, 0, 0, 0,
                                    CMainWnd::kMainWidth, CMainWnd::kMainHeight));
        window_->CenterWindow();
        driver_.Pump();
        return *window_;
    }

    CPaintManagerUI& Manager() { return window_->GetPaintManager(); }
    CControlUI* Find(std::wstring_view name) { return Manager().FindControl(name); }

    // The first mouse page, its entry shown and selected: the current device.
    ProbePage& ShowMousePage(int which = 0) {
        CTessaronUSBDevice* device = window_->MouseDevices().at(which);
        int entry = -1;
        EXPECT_NE(window_->DeviceManager()->EntryOf(device, &entry), nullptr);
        window_->DeviceManager()->ShowDeviceEntry(entry, true, true);
        driver_.Pump();
        EXPECT_EQ(window_->GetCurrentDevice(), device);
        return dynamic_cast<ProbePage&>(*device);
    }
    // A control of the current page by name.
    CControlUI* FindOnPage(std::wstring_view name) {
        return Manager().FindSubControlByName(window_->GetCurrentDevice(), name);
    }

    // Answers the next message boxes with a click on the named button; records what they asked.
    void AnswerBoxes(const wchar_t* button) {
        MessageQueue::Instance().SetIdleHandler([this, button]() {
            HWND box = FindWindowLocal(L"MsgWnd", nullptr);
            if (!box) {
                return false;
            }
            CPaintManagerUI& manager = *CPaintManagerUI::FromWindow(box);
            asked_.push_back(manager.FindControl(L"MessageText")->GetText());
            return driver_.Click(manager.FindControl(button));
        });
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
    std::vector<std::wstring> asked_;
};

}  // namespace shell_test
