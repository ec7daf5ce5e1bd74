#include "ondrel/shell/OndrelStartup.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/TessaronMousePadDevice.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CAudioRecordUI.h"
#include "ondrel/editors/CChartViewUI.h"
#include "ondrel/editors/CCircleProgressUI.h"
#include "ondrel/editors/CComboEditContainerElementUI.h"
#include "ondrel/editors/CDPIEditUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/CSelectPanelUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/editors/CWndUI.h"
#include "ondrel/editors/KeyAndLightControls.h"
#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "ondrel/shell/CCloudShareListItemUI.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "ondrel/shell/FirstRunSettings.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "ondrel/shell/ShellMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/SettingsStore.h"
#include "platform/base/SingleInstanceLock.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/displayfonts/PrivateFonts.h"

using namespace platform::ui;

namespace {

constexpr DWORD kMainWindowStyle = 0x96CA0000;  // popup, visible, caption, system menu, minimise

// Says which of the shipped fonts are missing; the program then uses the system's fonts for
// them, as a font that does not load is simply not there.
void ReportMissingFonts(const std::filesystem::path& programFolder) {
    for (std::string_view file : PrivateFontFiles()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(programFolder / std::filesystem::path(file), error)) {
            std::fprintf(stderr, "ondrel: font missing: %s (the system's fonts stand in)\n",
                         std::string(file).c_str());
        }
    }
}

}  // namespace

void SetUpUiResources() {
    CPaintManagerUI::SetResourceType(1);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + L"skin\\");
    CResourceManager::GetInstance().LoadResource(L"res.xml", nullptr);

    CControlFactory& factory = CControlFactory::GetInstance();
    factory.RegistControl(L"CCircleProgressUI", &CCircleProgressUI::CreateInstance);
    factory.RegistControl(L"CChartViewUI", &CChartViewUI::CreateInstance);
    factory.RegistControl(L"CWndUI", &CWndUI::CreateInstance);
    factory.RegistControl(L"CSelectPanelUI", &CSelectPanelUI::CreateInstance);
    // List rows a layout may name: the update rows of the settings window and the shared rows.
    factory.RegistControl(L"CCloudShareListItemUI", &CCloudShareListItemUI::CreateInstance);
    factory.RegistControl(L"CUpdateInfoListItemUI", &CUpdateInfoListItemUI::CreateInstance);
    CDeviceManager::RegisterControls();  // the device-bar entry
    // The key and image buttons, the key, light and power panels.
    RegisterKeyAndLightControls();
    factory.RegistControl(L"CComboEditContainerElementUI", &CComboEditContainerElementUI::CreateInstance);
    factory.RegistControl(L"CAudioRecordUI", &CAudioRecordUI::CreateInstance);
    RegisterMacroControl();
    CDeviceProfileUI::RegisterControl();
    factory.RegistControl(L"CShootControlUI", &CShootControlUI::CreateInstance);
    CMagicControlUI::RegisterControl();
    CVoice6533ControlUI::RegisterControl();
    factory.RegistControl(L"CDPIEditUI", &CDPIEditUI::CreateInstance);
    CTessaronUSBDevice::RegisterControl();
    CTessaronMousePadDevice::RegisterControl();
    CTessaronHS6533Device::RegisterControl();
}

int OndrelMain(const OndrelStartOptions& options) {
    const std::filesystem::path programFolder = platform::ProgramFolder();
    // 1. Fonts first, so the first text laid out finds them.
    LoadPrivateFonts(programFolder);
    ReportMissingFonts(programFolder);

    // 2 to 5. One copy per user: a second start asks the running one to show itself and ends.
    const UINT instanceMessage = RegisterAppInstanceMessage();
    platform::DebugOutput("软件标示：" + std::to_string(instanceMessage));
    auto lock = std::make_unique<platform::SingleInstanceLock>(kApplicationName);
    if (!lock->IsFirstInstance()) {
        if (instanceMessage != 0) {
            DWORD recipients = BSM_APPLICATIONS;
            BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, instanceMessage, 0, 1);
        }
        RemovePrivateFonts();
        return 0;
    }

    // What an installer would have left in this user's settings (the settings key, the
    // installed version), before anything reads them.
    {
        platform::SettingsStore store;
        PrepareUserSettings(store, ProgramVersion());
    }

    if (options.openDisplay) {
        std::string message;
        if (!options.openDisplay(&message)) {
            std::fprintf(stderr, "ondrel: %s\n", message.c_str());
            RemovePrivateFonts();
            return 1;
        }
    }

    // 6 and 7. The skin and the control classes.
    CPaintManagerUI::SetInstance(nullptr);
    SetUpUiResources();
    const std::filesystem::path index = programFolder / "skin" / "res.xml";
    if (CResourceManager::GetInstance().GetXmlPath(L"XML_MAIN").empty()) {
        std::fprintf(stderr, "ondrel: the skin is missing or has no main window layout: %s\n",
                     index.string().c_str());
        CResourceManager::GetInstance().Release();
        RemovePrivateFonts();
        return 1;
    }

    // 8. The messages named by identifiers, and the hook list.
    RegisterProcessMessages();

    // 9 and 10. The window and the loop.
    int exitCode = 0;
    {
        auto window = std::make_unique<CMainWnd>(options.environment);
        if (window->Create(nullptr, kApplicationName, kMainWindowStyle, 0, 0, 0, CMainWnd::kMainWidth,
                           CMainWnd::kMainHeight)) {
            window->CenterWindow();
            if (options.windowCreated) {
                options.windowCreated(*window);
            }
            CPaintManagerUI::MessageLoop();
        } else {
            std::fprintf(stderr, "ondrel: the main window could not be built from %s\n",
                         index.string().c_str());
            exitCode = 1;
        }
        // 11. The reverse order: the window object (its threads are joined), the resources.
        window.reset();
    }
    CResourceManager::GetInstance().Release();
    lock.reset();
    // 12.
    RemovePrivateFonts();
    return exitCode;
}
