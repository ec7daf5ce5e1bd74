#include "ondrel/editors/CWndUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

CControlUI* CWndUI::CreateInstance() {
    return new CWndUI();
}

CWndUI::~CWndUI() = default;

void CWndUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    PlaceHostedWindow();
}

void CWndUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    PlaceHostedWindow();
}

void CWndUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    PlaceHostedWindow();
}

void CWndUI::Attach(HWND hWnd) {
    m_hWnd = hWnd;
    PlaceHostedWindow();
}

void CWndUI::PlaceHostedWindow() {
    // The handle is a number from the window table, so one whose window went is just unknown.
    if (!IsWindow(m_hWnd)) {
        return;
    }
    if (m_pManager) {
        RECT rc = m_rcItem;
        const HWND paintWindow = m_pManager->GetPaintWindow();
        // A window that does not belong to the paint window is placed in screen coordinates.
        if (GetWindowOwner(m_hWnd) != paintWindow) {
            RECT windowRect;
            if (GetWindowRect(paintWindow, &windowRect)) {
                rc.left += windowRect.left;
                rc.right += windowRect.left;
                rc.top += windowRect.top;
                rc.bottom += windowRect.top;
            }
        }
        SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(m_hWnd, IsVisible() ? SW_SHOW : SW_HIDE);
}
