/*
 * Supplies the title bar, system command and DPI handling that a sub-window can delegate to.
 * FindTitleBar looks up the buttons once the layout exists; clicks are then matched against those
 * pointers, and minimise, maximise and restore are sent to the window as WM_SYSCOMMAND.
 * HandleSysCommand carries such commands out and swaps the maximise and restore buttons to match.
 */
#include "ondrel/shell/SubWindowFrame.h"

#include "platform/base/DebugOutput.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

void SubWindowFrame::FindTitleBar(CPaintManagerUI& pm, bool withLater) {
    closeButton = pm.FindControl(L"closebtn");
    maxButton = pm.FindControl(L"maxbtn");
    restoreButton = pm.FindControl(L"restorebtn");
    minButton = pm.FindControl(L"minbtn");
    menuButton = pm.FindControl(L"menubtn");
    // Left null when not asked for, so no click can match it.
    laterButton = withLater ? pm.FindControl(L"laterbtn") : nullptr;
}

bool SubWindowFrame::HandleTitleBarClick(CWindowWnd& window, CControlUI* sender,
                                         bool closesWithLater) {
    if (!sender) {
        return false;
    }
    if (sender == closeButton || (closesWithLater && sender == laterButton && laterButton)) {
        window.Close(0);
        return true;
    }
    if (sender == minButton) {
        window.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    }
    if (sender == maxButton) {
        window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return true;
    }
    if (sender == restoreButton) {
        window.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        return true;
    }
    // A click on the menu button is only reported as consumed; nothing is opened here.
    return sender == menuButton;
}

LRESULT SubWindowFrame::HandleSysCommand(CWindowWnd& window, WPARAM command, LPARAM lParam,
                                         BOOL& handled) {
    if (command == SC_CLOSE) {
        PostQuitMessage(0);
        handled = TRUE;
        return 0;
    }
    const HWND hwnd = window.GetHWND();
    // The state is read before and after the default handling, so the buttons change only when the
    // window really did. Maximising goes from false to true: the maximise button hides and the
    // restore button shows.
    const bool wasZoomed = IsZoomed(hwnd);
    const LRESULT result = DefWindowProc(hwnd, WM_SYSCOMMAND, command, lParam);
    const bool zoomed = IsZoomed(hwnd);
    if (zoomed != wasZoomed) {
        if (maxButton) {
            maxButton->SetVisible(!zoomed);
        }
        if (restoreButton) {
            restoreButton->SetVisible(zoomed);
        }
    }
    // DefWindowProc has already run, so the command must not get the default handling a second
    // time.
    handled = TRUE;
    return result;
}

void SubWindowFrame::SetDpi(CPaintManagerUI& pm, int dpi, const char* errorText) {
    if (dpi == dpi_) {
        return;
    }
    // A DPI that is not accepted falls back to 96: with dpi_ at 144, a call with 100 logs
    // errorText and sets 96. Only this window's paint manager is told.
    if (IsAcceptedDpi(dpi)) {
        dpi_ = dpi;
    } else {
        platform::DebugOutput(errorText);
        dpi_ = 96;
    }
    pm.SetDPI(dpi_);
}

void SubWindowFrame::OnDpiChanged(HWND hwnd, CPaintManagerUI& pm, WPARAM wParam, LPARAM lParam) {
    pm.SetDPI(LOWORD(wParam));
    pm.ResetDPIAssets();
    // Without a suggested rectangle the window keeps its place and size, but the layout is still
    // refreshed.
    if (const RECT* rc = reinterpret_cast<const RECT*>(lParam)) {
        SetWindowPos(hwnd, nullptr, rc->left, rc->top, rc->Width(), rc->Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (CControlUI* root = pm.GetRoot()) {
        root->NeedUpdate();
    }
}

void SubWindowFrame::RepaintForLanguage(HWND hwnd, CPaintManagerUI& pm) {
    // Asks for both a repaint of the whole client area and a new layout, since translated texts
    // can differ in length.
    InvalidateRect(hwnd, nullptr, true);
    if (CControlUI* root = pm.GetRoot()) {
        root->NeedUpdate();
    }
    pm.NeedUpdate();
}
