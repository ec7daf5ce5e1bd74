/*
 * Builds, fills and runs the modal message box. ShowMessageBox creates a CMsgWnd on the heap, sets
 * its texts, DPI and buttons, then blocks in ShowModal until a click closes it. OnClick passes the
 * answer to Close, 1 for confirm and 0 for cancel or the close button, and that value comes back
 * from ShowModal. The window frees itself on its final message.
 */
#include "ondrel/shell/ShellMessageBox.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

CMsgWnd::CMsgWnd() {
    AddMessageMap({{L"click", L"", [this](TNotifyUI& msg) { OnClick(msg); }}});
}

void CMsgWnd::InitWindow() {
    m_pCloseBtn = m_pm.FindControl(L"closebtn");
}

void CMsgWnd::OnFinalMessage(HWND hWnd) {
    // The base class goes first, as no member may be used after the delete. This also means a
    // window that was created must have come from new.
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void CMsgWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    if (msg.pSender == m_pCloseBtn) {
        Close(0);
        return;
    }
    const std::wstring name = msg.pSender->GetName();
    if (platform::EqualsIgnoringCase(name, L"confirm_btn")) {
        Close(1);
    } else if (platform::EqualsIgnoringCase(name, L"cancel_btn")) {
        Close(0);
    }
}

LRESULT CMsgWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    // Leaves system commands to the default handling.
    bHandled = FALSE;
    return 0;
}

LRESULT CMsgWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (msg == WM_DPICHANGED) {
        // The low word of wParam is the new DPI, and lParam points to the window rectangle the
        // system suggests for it.
        m_pm.SetDPI(LOWORD(wParam));
        m_pm.ResetDPIAssets();
        if (lParam != 0) {
            const RECT* rc = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(m_hWnd, nullptr, rc->left, rc->top, rc->Width(), rc->Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (CControlUI* root = m_pm.GetRoot()) {
            root->NeedUpdate();
        }
    }
    bHandled = FALSE;
    return 0;
}

void CMsgWnd::SetTitle(const wchar_t* title) {
    if (!title || !*title) {
        return;
    }
    if (CControlUI* label = m_pm.FindControl(L"MessageTitle")) {
        label->SetText(title);
    }
}

void CMsgWnd::SetText(const wchar_t* text, int resourceText) {
    if (!text || !*text) {
        return;
    }
    if (CControlUI* label = m_pm.FindControl(L"MessageText")) {
        label->SetResourceText(resourceText != 0);
        label->SetText(text);
    }
}

void CMsgWnd::SetDpi(int dpi) {
    // A new box starts at 96, so asking for 96 returns here and leaves the toolkit's other windows
    // untouched.
    if (dpi == m_nDpi) {
        return;
    }
    if (IsAcceptedDpi(dpi)) {
        m_nDpi = dpi;
    } else {
        platform::DebugOutput("MSG_WND DPI SET ERROR");
        m_nDpi = 96;
    }
    CPaintManagerUI::SetAllDPI(m_nDpi);
}

void CMsgWnd::SetButtons(int mode) {
    CControlUI* cancel = m_pm.FindControl(L"cancel_btn");
    CControlUI* confirm = m_pm.FindControl(L"confirm_btn");
    // Both buttons are set in each mode, so the result does not depend on what the layout shows at
    // first.
    if (mode == kMsgConfirmOnly) {
        if (cancel) cancel->SetVisible(false);
        if (confirm) confirm->SetVisible(true);
    } else if (mode == kMsgConfirmCancel) {
        if (cancel) cancel->SetVisible(true);
        if (confirm) confirm->SetVisible(true);
    }
}

unsigned int ShowMessageBox(HWND parent, const wchar_t* title, const wchar_t* text, int dpi,
                            int resourceText, int buttons) {
    auto* box = new CMsgWnd();
    // Create has to come before the setters, which look up their controls in the layout it builds.
    // A failure gives 0, which callers read as a declined question.
    if (!box->Create(parent, L"msgwnd", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW)) {
        // No window, so no final message to free it.
        delete box;
        platform::DebugOutput("message box: XML_MSG could not be built");
        return 0;
    }
    box->SetTitle(title);
    box->SetText(text, resourceText);
    box->SetDpi(dpi);
    box->SetButtons(buttons);
    box->CenterWindow();
    // The box deletes itself when its window goes, so it must not be used after this call.
    return box->ShowModal() == 1 ? 1u : 0u;
}
