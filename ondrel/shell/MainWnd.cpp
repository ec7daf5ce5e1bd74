#include "ondrel/shell/MainWnd.h"

#include <cwchar>

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_io/DeviceSlotVector.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "ondrel/device_model/TessaronMousePadDevice.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CAudioRecordUI.h"
#include "ondrel/editors/CCircleProgressUI.h"
#include "ondrel/editors/CComboEditContainerElementUI.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CHandImgButtonUI.h"
#include "ondrel/editors/CHandImgSelectButtonUI.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "ondrel/editors/CRedioMacroButtonUI.h"
#include "ondrel/editors/CSelectPanelUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/editors/PanelLayout.h"
#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/TextCase.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

HWND g_hMainWnd = nullptr;
uint8_t g_awake = 1;

namespace {

// The tray icon's and the window's icon resource.
constexpr UINT kIconResource = 107;

template <typename T>
CControlUI* Fill(T* panel, const wchar_t* layout, CPaintManagerUI* manager) {
    BuildPanelLayout(*panel, layout, manager);
    return panel;
}

}  // namespace

CMainPage::CMainPage() {
    auto nothing = [](TNotifyUI&) {};
    AddMessageMap({{L"click", L"", nothing}, {L"selectchanged", L"", nothing},
                   {L"itemclick", L"", nothing}});
}

// One worker-thread slot: its exit event and, for the slots that run one, how to stop it.
struct CMainWnd::ThreadSlot {
    platform::Event exitEvent{platform::Event::Reset::Manual};
    // Stops the slot's thread within the bound; true when it ended. Empty: no thread.
    std::function<bool(int boundMs)> stop;
};

CMainWnd::CMainWnd(MainWndEnvironment environment) : m_env(std::move(environment)) {
    AddMessageMap({{L"itemactivate", L"", [this](TNotifyUI& msg) { OnItemActivate(msg); }},
                   {L"setfocus", L"", [this](TNotifyUI& msg) { OnControlSetFocus(msg); }}});
    m_mainPage.SetPaintMgr(&m_pm);
    AddVirtualWnd(L"mainpage", &m_mainPage);
}

CMainWnd::~CMainWnd() {
    CMenuWnd::DestroyMenu();
    DeleteMenuWindow(m_pTrayMenu);
    DeleteMenuWindow(m_pMacroActionMenu);
    RemoveVirtualWnd(L"mainpage");
    // A window destroyed without the orderly stop (a test, a failed start) still joins, before
    // the device objects go.
    StopWorkerThreads();
    if (m_syncLight && !m_bSyncLightOverran && m_syncLight->Stop()) {
        m_syncLight.reset();
    } else if (m_syncLight) {
        m_bSyncLightOverran = true;
    }
    DestroyDeviceObjects();
    // A thread that missed its stop bound runs on with what it uses: the capture thread with
    // the slot vector, the lighting thread with the device manager's (now empty) lists. Those
    // and the thread objects stay allocated for the rest of the process, never freed under it.
    if (m_bSyncLightOverran) {
        (void)m_syncLight.release();
        (void)m_deviceManager.release();
    }
    m_deviceManager.reset();
    if (m_bCaptureOverran) {
        (void)m_slots.release();
    }
    CResourceManager::GetInstance().ForgetTextQueryInterface(this);
    if (g_hMainWnd == m_hWnd) {
        g_hMainWnd = nullptr;
    }
}

CControlUI* CMainWnd::BuildSubLayout(const wchar_t* file) {
    // Tags inside a sub-layout are left to the control factory: no callback.
    CDialogBuilder builder;
    return builder.Create(file, {}, nullptr, &m_pm, nullptr);
}

CControlUI* CMainWnd::CreateControl(const wchar_t* pstrClass) {
    const std::wstring_view tag = pstrClass ? pstrClass : L"";
    auto is = [&](const wchar_t* name) { return platform::EqualsIgnoringCase(tag, name); };
    if (is(L"CircleProgress")) return new CCircleProgressUI();
    if (is(L"SelectPanel")) return new CSelectPanelUI();
    if (is(L"DeviceKeyButton")) return new CDeviceKeyButtonUI();
    if (is(L"HandImgButton")) return new CHandImgButtonUI();
    if (is(L"AudioRecord")) return new CAudioRecordUI();
    if (is(L"HandImgSelectButton")) return new CHandImgSelectButtonUI();
    if (is(L"RedioMacroButton")) return new CRedioMacroButtonUI();
    if (is(L"ComboEditContainerElement")) return new CComboEditContainerElementUI();
    // The device pages are the roots of their own layouts.
    if (is(L"TessaronMousePadDevice")) return new CTessaronMousePadDevice();
    if (is(L"TessaronMouseDevice")) return new CTessaronMouseDevice();
    if (is(L"TessaronKeyboardDevice")) return new CTessaronKeyboardDevice();
    if (is(L"TessaronHS6533Device")) return new CTessaronHS6533Device();
    // The headset's panels; their content is the sub-layout of the tag inside them.
    if (is(L"Voice6533Control")) return new CVoice6533ControlUI();
    if (is(L"MagicControl")) return new CMagicControlUI();
    if (is(L"DeviceProfile")) return CDeviceProfileUI::CreateControl();
    // The editors' panels take their content from a layout of their own.
    if (is(L"LightControl") || is(L"LightSetControlUI")) {
        return Fill(new CLightControlUI(), kLightControlLayout, &m_pm);
    }
    if (is(L"KeySetControl") || is(L"KeySetControlUI")) {
        return Fill(new CKeySetControlUI(), kKeySetControlLayout, &m_pm);
    }
    if (is(L"MpDevicePower")) {
        return Fill(new CMpDevicePowerUI(), kMpDevicePowerLayout, &m_pm);
    }
    if (is(L"MacroSetControlUI")) {
        return Fill(static_cast<CMacroControlUI*>(CMacroControlUI::CreateControl()),
                    kMacroControlLayout, &m_pm);
    }
    if (is(L"ShootControl")) return new CShootControlUI();
    if (is(L"DeviceProfileUI")) return BuildSubLayout(L"XML\\CustomControlXML\\DeviceProfile.xml");
    if (is(L"ShootKeySetControlUI")) return BuildSubLayout(kShootControlLayout);
    if (is(L"Voice6533SetControlUI")) {
        return BuildSubLayout(L"XML\\CustomControlXML\\Voice6533Control.xml");
    }
    if (is(L"MagicSetControlUI")) return BuildSubLayout(L"XML\\CustomControlXML\\MagicControl.xml");
    if (is(L"VirtualSetControlUI")) return BuildSubLayout(L"XML\\CustomControlXML\\VirtualSet.xml");
    return nullptr;
}

std::wstring CMainWnd::QueryControlText(const std::wstring&, const std::wstring&) {
    return {};
}

BOOL CMainWnd::Receive(SkinChangedParam param) {
    if (CControlUI* root = m_pm.FindControl(L"root")) {
        if (param.isColor) {
            root->SetBkColor(param.color);
            root->SetBkImage(L"");
        } else {
            root->SetBkColor(0);
            root->SetBkImage(param.imagePath);
        }
    }
    return TRUE;
}

void CMainWnd::InitWindow() {
    platform::DebugOutput("InitWindow");
    CResourceManager::GetInstance().SetTextQueryInterface(this);
    CResourceManager::GetInstance().LoadLanguage(L"lan_cn.xml");
    AddSkinReceiver(this);

    m_pMaxBtn = m_pm.FindControl(L"maxbtn");
    m_pRestoreBtn = m_pm.FindControl(L"restorebtn");
    m_pMinBtn = m_pm.FindControl(L"minbtn");
    m_pSkinBtn = m_pm.FindControl(L"skinbtn");
    m_pSetBtn = m_pm.FindControl(L"setbtn");
    auto option = [this](const wchar_t* name) {
        CControlUI* control = m_pm.FindControl(name);
        return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
    };
    m_pPerformanceTab = option(L"performance_Op_tab");
    m_pKeyTab = option(L"key_Op_tab");
    m_pMacroTab = option(L"macro_Op_tab");
    m_pSystemTab = option(L"system_Op_tab");
    m_pAboutTab = option(L"About_Op_tab");

    g_hMainWnd = m_hWnd;
    SetIcon(kIconResource);
    m_trayIcon.CreateTrayIcon(m_hWnd, kIconResource, kApplicationName, 0);
    // A desktop tray shows the icon's menu itself: the same items as the menu of a right click.
    m_trayIcon.SetMenuLayout(L"menu.xml");
}

void CMainWnd::OnWindowInit() {
    // Step 1: the messages other programs may send (the game events are left out).
    const UINT processWide[] = {WM_APP_INSTANCE_MSG, WM_UPDATE_NOTIFY_MSG, WM_UPDATE_PROGRESS_MSG,
                                WM_LIGHT_CONTROL_ANNOUNCE_MSG, WM_EXPORT_DEVICE_TABLE_MSG};
    for (UINT msg : processWide) {
        if (msg != 0) {
            ChangeWindowMessageFilter(msg, MSGFLT_ADD);
        }
    }
    for (int entry = 0; entry < kFilteredHookMessageCount; ++entry) {
        if (UINT msg = HookMessageId(entry)) {
            ChangeWindowMessageFilter(msg, MSGFLT_ADD);
        }
    }
    // Step 2: tell outside programs that we drive the lights.
    if (WM_LIGHT_CONTROL_ANNOUNCE_MSG != 0) {
        DWORD recipients = BSM_APPLICATIONS;
        BroadcastSystemMessage(BSF_POSTMESSAGE, &recipients, WM_LIGHT_CONTROL_ANNOUNCE_MSG, 1, 1);
    }
    ApplyLanguage(ReadLanguageIndex());
    m_slots = std::make_unique<DeviceSlotVector>(SupportedDeviceTable());
    CDeviceManager::Hooks hooks;
    hooks.createDevice = m_env.createDevice;
    hooks.restoreAndRaise = [this] { RestoreAndRaise(0); };
    hooks.closeSubWindows = [this] { CloseSubWindows(); };
    hooks.closeSettingsWindow = [this] {
        if (m_hSettingsWnd && IsWindow(m_hSettingsWnd)) {
            platform::ui::SendMessage(m_hSettingsWnd, WM_CLOSE, 0, 0);
        }
    };
    hooks.isDeviceSelectEnabled = [] { return !CDeviceHook::IsKeyboardHookOn(); };
    // A recording for a device that went away stops and keeps what it caught, and the device
    // bar comes back (the manager has already taken the hook off).
    hooks.endKeyCapture = [this] {
        StopMacroRecording();
        SetDeviceSelectEnabled(true, true);
    };
    m_deviceManager = std::make_unique<CDeviceManager>(m_pm, this, *m_slots, std::move(hooks));
    m_syncLight = std::make_unique<CSyncLightThread>(*m_deviceManager);
    // The capture thread lists and opens the devices while the device pages are built: what
    // it finds reaches this thread (a sent message) once the pages are there.
    StartWorkerThreads();
    CreateDeviceObjects();
    m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Hidden until the capture thread's first listing asks for the window (RestoreAndRaise).
    ShowWindow(false);
    m_bFirstDpiPending = SetTimer(m_hWnd, kTimerFirstDpi, 100) != 0;
    LoadAudioStyles();
}

void CMainWnd::StartWorkerThreads() {
    m_threadSlots.clear();
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
        m_threadSlots.push_back(std::make_unique<ThreadSlot>());
    }
    if (m_env.startCaptureThread) {
        m_captureThread = std::make_unique<DeviceCaptureThread>(
            *m_slots, DeviceCaptureTargetForWindow(m_hWnd, WM_APP_INSTANCE_MSG));
        if (m_captureThread->Start()) {
            DeviceCaptureThread* thread = m_captureThread.get();
            m_threadSlots[kCaptureThreadSlot]->stop = [thread](int boundMs) {
                return thread->Stop(boundMs);
            };
        }
        if (m_syncLight && m_syncLight->Start()) {
            CSyncLightThread* thread = m_syncLight.get();
            m_threadSlots[kSyncLightThreadSlot]->stop = [thread](int boundMs) {
                return thread->Stop(boundMs);
            };
        }
    }
}

bool CMainWnd::IsThreadSlotRunning(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_threadSlots.size()) &&
           static_cast<bool>(m_threadSlots[slot]->stop);
}

void CMainWnd::StopWorkerThreads() {
    if (m_hWnd) {
        platform::ui::ShowWindow(m_hWnd, SW_HIDE);
    }
    // The companion is told once, by the first stop after the window's initialisation.
    const bool firstStop = !m_threadSlots.empty();
    for (auto& slot : m_threadSlots) {
        slot->exitEvent.Set();
    }
    for (size_t index = 0; index < m_threadSlots.size(); ++index) {
        ThreadSlot& slot = *m_threadSlots[index];
        if (!slot.stop) {
            continue;
        }
        if (slot.stop(kThreadStopBoundMs)) {
            platform::DebugOutput("所有对象处于激发状态\n");
        } else {
            // Threads are never killed: the thread object stays alive with what it uses, and
            // says so; its owner keeps it until the process ends.
            platform::DebugOutput("所有对象处于非激发状态，超时\n");
            platform::DebugOutput(std::to_string(index));
            if (static_cast<int>(index) == kCaptureThreadSlot) {
                m_bCaptureOverran = true;
            } else if (static_cast<int>(index) == kSyncLightThreadSlot) {
                m_bSyncLightOverran = true;
            }
        }
        slot.stop = nullptr;
    }
    m_threadSlots.clear();
    // A thread past its bound was let go by its stop, so it cannot be asked again: its object
    // is kept, never freed under it.
    if (m_captureThread && !m_bCaptureOverran && m_captureThread->Stop(0)) {
        m_captureThread.reset();
    } else if (m_captureThread) {
        m_bCaptureOverran = true;
        (void)m_captureThread.release();
    }
    if (firstStop) {
        StopAudioCompanion();
    }
}

SyncLightSettings CMainWnd::GetSyncLightSettings() const {
    return m_syncLight ? m_syncLight->Settings() : SyncLightSettings{};
}

void CMainWnd::CreateDeviceObjects() {
    SelectFunctionTabOption(2);
    if (m_deviceManager) {
        m_deviceManager->SetPageBuildsDeferred(m_env.buildPagesAfterFirstFrame);
        m_deviceManager->CreateAllDevices();
    }
}

void CMainWnd::BuildNextPendingPage() {
    // A window hidden again before it painted waits for its next showing (RestoreAndRaise
    // arms the timer again); a shown one first paints its frame, then its pages are built.
    if (!IsWindowVisible(m_hWnd)) {
        KillTimer(m_hWnd, kTimerBuildPages);
        m_bBuildPagesArmed = false;
        return;
    }
    if (m_pm.GetFramesPainted() == 0) {
        return;
    }
    if (!m_deviceManager || !m_deviceManager->BuildNextPendingPage() ||
        !m_deviceManager->HasPendingPages()) {
        KillTimer(m_hWnd, kTimerBuildPages);
    }
}

void CMainWnd::DestroyDeviceObjects() {
    if (m_deviceManager) {
        m_deviceManager->DestroyAllDevices();
    }
}

LRESULT CMainWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    m_trayIcon.DeleteTrayIcon();
    bHandled = FALSE;
    PostQuitMessage(0);
    return 0;
}

LRESULT CMainWnd::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = TRUE;
    return 0;
}

LRESULT CMainWnd::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT CMainWnd::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

LRESULT CMainWnd::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

std::wstring CMainWnd::GetDefaultDataFolder() {
    return CPaintManagerUI::GetInstancePath() + L"DefaultData\\";
}

std::wstring CMainWnd::GetUserDataFolder() {
    std::filesystem::path folder = platform::LocalAppDataFolder() / platform::PathFromWide(kApplicationName);
    platform::EnsureFolder(folder);
    std::wstring text = platform::WideFromPath(folder);
    return text + L"\\";
}
