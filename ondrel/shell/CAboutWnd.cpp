/*
 * Shows a revision text in a small window and hands title-bar clicks and system commands to the
 * shared window frame.
 */
#include "ondrel/shell/CAboutWnd.h"

#include "platform/ui/WindowApi.h"

using namespace platform::ui;

CAboutWnd::CAboutWnd() {
    AddMessageMap({
        {DUI_MSGTYPE_SELECTCHANGED, L"", [](TNotifyUI&) {}},
        {DUI_MSGTYPE_ITEMSELECT, L"", [](TNotifyUI&) {}},
    });
}

void CAboutWnd::InitWindow() {
    frame_.FindTitleBar(m_pm, false);
}

void CAboutWnd::ShowVersion() {
    CControlUI* probe = m_pm.FindControl(L"text_test");
    CControlUI* label = m_pm.FindControl(L"software_ver_label");
    if (!probe || !label) {
        return;
    }
    // The write must come before the read: the visible label takes whatever the probe returns for
    // this key.
    probe->SetText(L"software_rev_text");
    label->SetText(probe->GetText());
}

void CAboutWnd::OnClick(TNotifyUI& msg) {
    // "homepage_btn" has no page to open.
    frame_.HandleTitleBarClick(*this, msg.pSender, false);
}

LRESULT CAboutWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return frame_.HandleSysCommand(*this, wParam, lParam, bHandled);
}

LRESULT CAboutWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (msg == WM_TIMER && wParam == 1) {
        // Stopped at its first tick, so timer 1 fires once per start.
        KillTimer(m_hWnd, 1);
    } else if (msg == WM_LANGUAGE_CHANGED_MSG) {
        SubWindowFrame::RepaintForLanguage(m_hWnd, m_pm);
    }
    // Reported as unhandled even after a branch above has acted.
    bHandled = FALSE;
    return 0;
}
