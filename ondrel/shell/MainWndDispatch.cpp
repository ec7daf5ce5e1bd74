// The main window's messages: registered messages of other programs and of our own parts, the
// private messages of threads, pages and sub-windows, the tray, menus, power and display events,
// audio frames by copy-data, and the window's timers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

bool Is(UINT msg, UINT registered) {
    // Registering a message yields 0 on failure. Without the first test, such an id would match
    // message number 0 (WM_NULL) and start the action by mistake.
    return registered != 0 && msg == registered;
}

}  // namespace

// Steps 1 to 10 are separate tests, not a chain: a message that matches one usually runs on to the
// next. Only the updater's stop and WM_DESTROY return early there. The result is 0 on every path,
// and bHandled is set just for those two and for menu clicks; otherwise it keeps the caller's
// value.
LRESULT CMainWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // 1. The updater's request to end: the orderly stop, even while asleep.
    if (Is(msg, WM_UPDATE_PROGRESS_MSG) && wParam == 4) {
        StopWorkerThreads();
        PostQuitMessage(0);
        bHandled = TRUE;
        return 0;
    }
    // 2 to 4: whether the pages are told that the window is in use.
    if (msg == WM_ACTIVATE) {
        // Two states are kept: m_nWindowActive follows activation alone, while m_nActiveOrHovered
        // also turns on under the pointer. The second decides whether panels repaint, and devices
        // that arrive later read it in ApplyLightStateToNewDevices.
        m_nActiveOrHovered = m_nWindowActive = wParam != 0 ? 1 : 0;
        SetWindowActive(m_nActiveOrHovered);
    }
    if (msg == WM_MOUSELEAVE) {
        platform::DebugOutput("鼠标移出");
        // The pointer counts only while the window is inactive. An active window keeps its panels
        // repainting wherever the pointer goes.
        if (m_nWindowActive == 0) {
            m_nActiveOrHovered = 0;
            SetWindowActive(0);
        }
    }
    if (msg == WM_MOUSEHOVER) {
        platform::DebugOutput("鼠标移入");
        if (m_nWindowActive == 0) {
            m_nActiveOrHovered = 1;
            SetWindowActive(1);
        }
    }
    // 5 to 8: the process-wide registered messages.
    if (Is(msg, WM_APP_INSTANCE_MSG)) {
        platform::DebugOutput("软件标示 " + std::to_string(msg));
        RestoreAndRaise(0);
    }
    if ((Is(msg, WM_UPDATE_PROGRESS_MSG) || Is(msg, WM_UPDATE_NOTIFY_MSG)) && m_hSettingsWnd) {
        // Both updater messages reach the settings window under the one progress number, with
        // their parameters unchanged. A progress message with wParam 4 does not get this far,
        // because step 1 has already returned.
        platform::ui::PostMessage(m_hSettingsWnd, WM_UPDATE_PROGRESS_MSG, wParam, lParam);
    }
    if (Is(msg, WM_LIGHT_CONTROL_SET_MSG)) {
        OnLightControlSet(wParam, lParam);
    }
    if (Is(msg, WM_EXPORT_DEVICE_TABLE_MSG)) {
        ExportDeviceTable();
    }
    // 9. The window goes: join the workers, then end the loop.
    if (msg == WM_DESTROY) {
        platform::DebugOutput("退出测试");
        StopWorkerThreads();
        PostQuitMessage(0);
        bHandled = TRUE;
        return 0;
    }
    // 10. Suspend and resume; asleep, nothing below runs.
    if (msg == WM_POWERBROADCAST) {
        if (wParam == PBT_APMRESUMEAUTOMATIC) {
            g_awake = 1;
            // Resume goes back to the stored choice. Suspend passes 0 without touching
            // m_nLightControl, so with a choice of 1 the output goes 1, 0 and then 1 again; with a
            // choice of 0 it stays off after waking.
            SetLightControl(m_nLightControl);
        } else if (wParam == PBT_APMSUSPEND) {
            g_awake = 0;
            SetLightControl(0);
        }
    }
    // The suspend message itself also ends here, as g_awake has just become 0. A resume message
    // passes, since it has set the flag back to 1 above.
    if (g_awake == 0) {
        return 0;
    }
    // 11. Key-capture and game-event messages.
    if (DispatchHookMessage(msg, wParam, lParam)) {
        return 0;
    }
    // 12. Numbered messages.
    switch (msg) {
    case WM_UI_DPI_MSG:
        platform::DebugOutput("界面 DPI 1发生变化");
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_KEYHOOK_MSG:
        // 0 removes the key hook and 1 installs it; other values change nothing.
        if (wParam == 0) {
            m_deviceHook.Unhook();
        } else if (wParam == 1) {
            m_deviceHook.SetHook(0, 1, m_hWnd, true, true);
        }
        break;
    case WM_DPICHANGED: {
        // The new DPI is set before the assets are reset, so that whatever is rebuilt afterwards
        // is made for the new scale. The low word of wParam holds the horizontal DPI.
        m_pm.SetDPI(LOWORD(wParam));
        m_pm.ResetDPIAssets();
        // Only our own code sends this; the suggested rectangle is never read from another
        // process's address.
        if (lParam != 0 && !MessageQueue::IsHandlingMessageFromOtherProcess()) {
            const RECT* rc = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(m_hWnd, nullptr, rc->left, rc->top, rc->Width(), rc->Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        CenterWindow();
        if (CControlUI* root = m_pm.GetRoot()) {
            root->NeedUpdate();
        }
        platform::DebugOutput("界面 DPI 发生变化");
        break;
    }
    case WM_TRAYICON_MSG:
        OnTrayIcon(lParam);
        break;
    case WM_MENUCLICK_MSG:
        OnMenuClick(wParam);
        bHandled = TRUE;
        break;
    case WM_SHOW_SETTING_PROGRESS_MSG:
        if (CControlUI* progress = m_pm.FindControl(L"setting_progress")) {
            progress->SetVisible(true);
        }
        break;
    case WM_LANGUAGE_CHANGED_MSG:
        // The value is capped before the cast, so it cannot turn negative: 0xFFFFFFFF becomes
        // 2147483647 and not -1. The slot and entry numbers below are capped in the same way. The
        // language is applied first because the key texts are refreshed from it.
        ApplyLanguage(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        RefreshKeyTextsAfterLanguage();
        break;
    case WM_DEVICE_ARRIVED_MSG:
        OnDeviceArrived(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        break;
    case WM_DEVICE_REMOVED_MSG:
        OnDeviceRemoved(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        break;
    case WM_OPEN_SETTINGS_MSG:
        OpenSettingsWindow(1);
        break;
    case WM_UPDATE_FINISHED_MSG:
        if (m_pSetBtn) {
            m_pSetBtn->SetForeImage(L"");
        }
        break;
    case WM_DEVICE_LINK_MSG:
        OnDeviceLinkChanged(static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)),
                            static_cast<int>(lParam));
        break;
    case WM_FIRMWARE_CHECK_MSG:
        OnFirmwareCheck(wParam, lParam);
        break;
    case WM_COPYDATA:
        // The block behind lParam is valid only while this message is being handled, so OnCopyData
        // copies what it needs before it returns.
        OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        break;
    case WM_DISPLAYCHANGE:
        platform::DebugOutput("显示器分辨率发生变化");
        // Set before the handler runs, because the resizing there can lead to OnWindowSize, which
        // looks for this flag. OnWindowSize clears it before adjusting the window once more, so
        // its own resizing does not start another round.
        m_nDisplayChanged = 1;
        OnDisplayChange(wParam, lParam);
        break;
    default:
        break;
    }
    return 0;
}

// True means the message is used up and the caller stops; false lets it go on to the numbered
// messages. Anything below the registered range leaves at once, without the table search.
bool CMainWnd::DispatchHookMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg < kRegisteredMessageFirst) {
        return false;
    }
    if (IsGameEventMessage(msg)) {
        // Game events are taken before the check for other processes because their two parameters
        // are used as plain numbers, never as addresses.
        OnGameEvent(wParam, lParam);
        return true;
    }
    int entry = -1;
    // The position found in the table is also the kHookKey value that the switch below selects on,
    // so the table order and those constants must stay in step. A name whose registration failed
    // has id 0 and is passed over by Is.
    for (int i = 0; i < kFilteredHookMessageCount; ++i) {
        if (Is(msg, HookMessageId(i))) {
            entry = i;
            break;
        }
    }
    if (entry < 0) {
        return false;
    }
    // The key-capture messages carry the address of a key record of our own hook: one that
    // arrives from another process carries nothing we may read.
    if (MessageQueue::IsHandlingMessageFromOtherProcess()) {
        platform::DebugOutput("hook message from another process ignored");
        // Still reported as used up, so an ignored message is not tried against the numbered
        // cases.
        return true;
    }
    switch (entry) {
    case kHookKeySingleKey: OnHookSingleKey(wParam, lParam); break;
    case kHookKeyKbMacro: OnHookKbMacro(wParam, lParam); break;
    case kHookKeyKbMacroLater: OnHookKbMacroLater(wParam, lParam); break;
    case kHookKeyKbMacroPrevious: OnHookKbMacroPrevious(wParam, lParam); break;
    case kHookKeyKbMacroSingle: OnHookKbMacroSingle(wParam, lParam); break;
    case kHookKeyMsMacro:
        platform::DebugOutput("WM_HOOK_KEY_MSMACRO");
        OnHookMsMacro(wParam, lParam);
        break;
    case kHookKeyMsMacroLater: OnHookMsMacroLater(wParam, lParam); break;
    case kHookKeyMsMacroPrevious: OnHookMsMacroPrevious(wParam, lParam); break;
    case kHookKeyMsMacroSingle: OnHookMsMacroSingle(wParam, lParam); break;
    default: break;  // the mouse-side names pass the filter and do nothing
    }
    return true;
}

// Acts only on wParam 1. An lParam of 0 or 1 becomes the stored choice, which resume and newly
// arrived devices read later; any other value leaves choice and label alone and merely sends the
// present choice to the devices again.
void CMainWnd::OnLightControlSet(WPARAM wParam, LPARAM lParam) {
    if (wParam != 1) {
        return;
    }
    CControlUI* status = m_pm.FindControl(L"control_light_status");
    if (lParam == 0) {
        m_nLightControl = 0;
        if (status) {
            status->SetText(L"不控制灯光");
        }
    } else if (lParam == 1) {
        m_nLightControl = 1;
        if (status) {
            status->SetText(L"控制灯光");
        }
    }
    SetLightControl(m_nLightControl);
}

void CMainWnd::OnCopyData(const COPYDATASTRUCT* data) {
    // Frames come from the audio companion: a frame longer than its buffer is cut to the
    // buffer, an empty one (or one without bytes) is ignored, a shorter one leaves the rest of
    // the buffer as it was.
    if (!data || data->cbData == 0 || !data->lpData) {
        return;
    }
    if (data->dwData == kCopyDataSpectrum) {
        const size_t length = std::min<size_t>(data->cbData, sizeof(m_spectrum));
        std::memcpy(m_spectrum.data(), data->lpData, length);
        ProcessAudioSpectrum();
    } else if (data->dwData == kCopyDataLevels) {
        const size_t length = std::min<size_t>(data->cbData, sizeof(m_levels));
        std::memcpy(m_levels.data(), data->lpData, length);
        ProcessAudioLevels();
    }
}

void CMainWnd::ExitProcessNow(int code) {
    // _Exit runs no destructors or exit handlers and need not write out buffered streams, so the
    // open output streams are flushed by hand first.
    std::fflush(nullptr);
    std::_Exit(code);
}

// Takes over the record: the name is copied out and the record deleted before any command runs, so
// a command may take its time or end the process without leaking it.
void CMainWnd::OnMenuClick(WPARAM record) {
    if (record == 0) {
        return;
    }
    // Menu records are posted by our own menu windows only (such a number never crosses from
    // another process).
    auto* command = reinterpret_cast<MenuCmd*>(record);
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    const std::wstring name(command->szName, wcsnlen(command->szName, std::size(command->szName)));
    CPaintManagerUI::DeletePtr(command);
    if (name == L"exit") {
        // Ends at once, as the item promises: the windows close, no teardown runs.
        CloseSubWindows();
        Close(0);
        ExitProcessNow(0);
        return;
    }
    OnMenuCommand(name);
}

void CMainWnd::OnMenuCommand(const std::wstring& name) {
    auto is = [&](const wchar_t* item) { return platform::EqualsIgnoringCase(name, item); };
    if (is(L"about_menu")) {
        OpenAboutWindow();
    } else if (is(L"setwnd_menu")) {
        OpenSettingsWindow(1);
    } else {
        OnMacroMenuCommand(name);
    }
}

void CMainWnd::OnGameEvent(WPARAM event, LPARAM mode) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    // The parameter is unsigned, so the test admits exactly 0, 1 and 2. Other events change no
    // light but still start the timer below.
    if (device && event <= 2) {
        device->CommandChannel().SetLightSync(0);
        if (CLightControlUI* light = device->GetLightControl()) {
            light->SetModeSel(static_cast<int>(mode));
        }
        LightInfo info = device->GetLightSettings();
        // previousMode is what RestoreGameLight returns to. For event 0, a value of 0 or above 20
        // is replaced: 23 becomes 1, while 20 stays.
        if (event == 0 && (info.previousMode == 0 || info.previousMode > 20)) {
            info.previousMode = 1;
        }
        info.mode = static_cast<uint8_t>(mode & 0xFF);
        device->SetLightSettings(info);
        device->SaveProfile();
        device->ApplyLightSettings();
        SendSettingsNow();
    }
    // Setting a timer that is already running restarts it, so a series of events is followed by
    // one restore, five seconds after the last.
    SetTimer(m_hWnd, kTimerRestoreGameLight, 5000);
}

void CMainWnd::RestoreGameLight() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device) {
        return;
    }
    device->CommandChannel().SetLightSync(0);
    LightInfo info = device->GetLightSettings();
    if (CLightControlUI* light = device->GetLightControl()) {
        light->SetModeSel(info.previousMode);
    }
    info.mode = info.previousMode;
    device->SetLightSettings(info);
    device->SaveProfile();
    device->ApplyLightSettings();
    SendSettingsNow();
}

void CMainWnd::SendSettingsNow() {
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        device->SendDeviceSettings(0, 0, 1, m_nScreenWidth, m_nScreenHeight);
    }
}

void CMainWnd::OnTimer(UINT_PTR id) {
    switch (id) {
    case kTimerFirstDpi:
        // One-shot timers are killed before their work, not after, so that the work may set the
        // same timer again without losing it.
        KillTimer(m_hWnd, id);
        // Tells RestoreAndRaise that the first sizing is done. If the window is raised earlier,
        // that method clears the flag, kills this timer and does the sizing itself.
        m_bFirstDpiPending = false;
        ApplyMonitorDpi();
        InvalidateRect(m_hWnd, nullptr, true);
        break;
    case kTimerTrayMenu:
        KillTimer(m_hWnd, id);
        ShowTrayMenu();
        break;
    case kTimerSelectProfile:
        KillTimer(m_hWnd, id);
        SelectProfile();
        break;
    case kTimerRestoreGameLight:
        KillTimer(m_hWnd, id);
        RestoreGameLight();
        break;
    case kTimerReceiverPoll:
        KillTimer(m_hWnd, id);
        PollReceiver();
        break;
    case kTimerSendSettings:
        KillTimer(m_hWnd, id);
        SendSettingsNow();
        break;
    case kTimerBuildPages:
        // Not killed here: it keeps ticking, with one call per tick, so messages are handled
        // between the builds.
        BuildNextPendingPage();
        break;
    default:
        break;
    }
}
