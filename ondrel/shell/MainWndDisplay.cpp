// Display scaling from the monitor, showing and raising the window, the tray icon and the
// menus that open at the pointer.
#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

constexpr int kBaseWidth = 1000;  // the window at 96 DPI after the first adjustment
constexpr int kBaseHeight = 640;
constexpr int kLargeMonitorWidth = 1500;
constexpr int kLargeMonitorHeight = 960;

POINT PointerOf(const MainWndEnvironment& environment) {
    if (environment.cursorPos) {
        return environment.cursorPos();
    }
    POINT point{};
    GetCursorPos(&point);
    return point;
}

}  // namespace

void CMainWnd::DeleteMenuWindow(CMenuWnd*& menu) {
    if (menu) {
        if (IsWindow(menu->GetHWND())) {
            DestroyWindow(menu->GetHWND());
        }
        delete menu;
        menu = nullptr;
    }
}

RECT CMainWnd::MonitorRect() {
    if (m_env.monitorRect) {
        return m_env.monitorRect(m_hWnd);
    }
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT CMainWnd::WorkArea() {
    if (m_env.workArea) {
        return m_env.workArea(m_hWnd);
    }
    return MonitorRect();
}

void CMainWnd::ApplyMonitorDpi() {
    const bool visible = IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd);
    if (!visible) {
        platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    SizeForMonitor();
    platform::ui::ShowWindow(m_hWnd, visible ? SW_SHOW : SW_HIDE);
}

void CMainWnd::SizeForMonitor() {
    const RECT monitor = MonitorRect();
    m_nDpi = monitor.Width() > kLargeMonitorWidth && monitor.Height() > kLargeMonitorHeight ? 144 : 96;
    CPaintManagerUI::SetAllDPI(96);
    SetWindowPos(m_hWnd, nullptr, 0, 0, kBaseWidth, kBaseHeight,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
    CPaintManagerUI::SetAllDPI(m_nDpi);
    CenterWindow();
}

void CMainWnd::OnWindowSize(CControlUI* control) {
    if (control && control->GetName() == L"root" && m_nDisplayChanged) {
        m_nDisplayChanged = 0;
        ApplyMonitorDpi();
    }
}

void CMainWnd::OnDisplayChange(WPARAM, LPARAM) {
    ApplyMonitorDpi();
}

void CMainWnd::SetPowerValueOnPages(int value) {
    if (!m_deviceManager) {
        return;
    }
    // A plain value of the device object: pages not built yet need not be built for it.
    for (const auto& list : {m_deviceManager->Mice(), m_deviceManager->Keyboards()}) {
        for (CTessaronUSBDevice* device : list) {
            device->SetPowerValue(value);
        }
    }
}

void CMainWnd::RestoreAndRaise(int) {
    int index = -1;
    int count = 0;
    const bool any = FindFirstShownDevice(index, count);
    if (CControlUI* noDevice = m_pm.FindControl(L"No_device_Link")) {
        noDevice->SetVisible(!any);
    }
    SetPowerValueOnPages(0);
    if (m_bFirstDpiPending) {
        // The window shows for the first time: at its size for the monitor at once, rather
        // than at its creation size until timer 1011 runs (its work is done here instead).
        m_bFirstDpiPending = false;
        KillTimer(m_hWnd, kTimerFirstDpi);
        SizeForMonitor();
        InvalidateRect(m_hWnd, nullptr, true);
    }
    platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // Raised to the top and back, so it comes to the front without staying above others.
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The pages left for later are built once the window is shown: a timer runs after the
    // paint the showing asked for.
    if (!m_bBuildPagesArmed && m_deviceManager && m_deviceManager->HasPendingPages()) {
        m_bBuildPagesArmed = SetTimer(m_hWnd, kTimerBuildPages, kBuildPagesTickMs) != 0;
    }
}

void CMainWnd::OnTrayIcon(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) {
        int index = -1;
        int count = 0;
        if (!FindFirstShownDevice(index, count)) {
            if (CControlUI* noDevice = m_pm.FindControl(L"No_device_Link")) {
                noDevice->SetVisible(true);
            }
        }
        const bool visible = IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd);
        CloseSubWindows();
        platform::ui::ShowWindow(m_hWnd, visible ? SW_HIDE : SW_SHOW);
        if (visible) {
            SetPowerValueOnPages(1);
            return;
        }
        ApplyMonitorDpi();
        platform::ui::SendMessage(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        InvalidateRect(m_hWnd, nullptr, true);
        SetPowerValueOnPages(0);
        if (CControlUI* root = m_pm.GetRoot()) {
            root->NeedUpdate();
        }
        m_pm.NeedUpdate();
    } else if (mouseMessage == WM_RBUTTONUP) {
        SetTimer(m_hWnd, kTimerTrayMenu, 10);
    }
}

void CMainWnd::ShowTrayMenu() {
    DeleteMenuWindow(m_pTrayMenu);
    m_pTrayMenu = new CMenuWnd();
    POINT point = PointerOf(m_env);
    DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top;
    PlaceMenuForTaskbar(point, alignment);
    if (!m_pTrayMenu->Init(nullptr, L"menu.xml", point, &m_pm, nullptr, alignment)) {
        platform::DebugOutput("tray menu: menu.xml could not be built");
        DeleteMenuWindow(m_pTrayMenu);
    }
}

void CMainWnd::PlaceMenuForTaskbar(POINT& point, DWORD& alignment) {
    // The taskbar is the band of the monitor outside the work area, on the side where the two
    // differ; without one (a work area as large as the monitor) the point stays.
    const RECT monitor = MonitorRect();
    const RECT work = WorkArea();
    RECT bar{};
    if (work.top > monitor.top) {
        bar = RECT{monitor.left, monitor.top, monitor.right, work.top};
    } else if (work.bottom < monitor.bottom) {
        bar = RECT{monitor.left, work.bottom, monitor.right, monitor.bottom};
    } else if (work.left > monitor.left) {
        bar = RECT{monitor.left, monitor.top, work.left, monitor.bottom};
    } else if (work.right < monitor.right) {
        bar = RECT{work.right, monitor.top, monitor.right, monitor.bottom};
    } else {
        return;
    }
    const int left = bar.left - monitor.left;
    const int top = bar.top - monitor.top;
    if (left == 0 && top == 0) {
        if (bar.Height() < bar.Width()) {  // along the top
            point.y = bar.bottom + 1;
            alignment = eMenuAlignment_Right | eMenuAlignment_Top;
        } else if (bar.Height() > bar.Width()) {  // on the left
            point.x = bar.right + 1;
            alignment = eMenuAlignment_Left | eMenuAlignment_Bottom;
        }
    }
    if (left == 0 && top > 0) {  // along the bottom
        point.y = bar.top - 20;
        alignment = eMenuAlignment_Right | eMenuAlignment_Bottom;
    } else if (left > 0 && top == 0) {  // on the right
        point.x = bar.left - 1;
        alignment = eMenuAlignment_Right | eMenuAlignment_Bottom;
    }
}

void CMainWnd::ShowMacroActionMenu(TNotifyUI&) {
    DeleteMenuWindow(m_pMacroActionMenu);
    m_pMacroActionMenu = new CMenuWnd();
    const POINT point = PointerOf(m_env);
    if (!m_pMacroActionMenu->Init(nullptr, L"XML\\Menus\\macro_action_menu.xml", point, &m_pm,
                                  nullptr, eMenuAlignment_Left | eMenuAlignment_Top)) {
        platform::DebugOutput("macro action menu: its layout could not be built");
        DeleteMenuWindow(m_pMacroActionMenu);
    }
}
