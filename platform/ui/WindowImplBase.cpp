/*
 * Gives a window its skin and routes its messages. On WM_CREATE it builds the control tree from
 * the layout file and attaches it to the paint manager, which then reports control events back
 * through Notify. Each message goes first to its hook, then to HandleCustomMessage, the paint
 * manager's filters, the paint manager and the base class, stopping at the first that handles it.
 */
#include "platform/ui/WindowImplBase.h"

#include <utility>

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

// What every hook does that a window does not override: the message goes on to the paint
// manager and the default handling.
LRESULT LeftToTheDefault(BOOL& bHandled) {
    bHandled = FALSE;
    return 0;
}

}  // namespace

WindowImplBase::WindowImplBase() {
    AddMessageMap({{DUI_MSGTYPE_CLICK, L"", [this](TNotifyUI& msg) { OnClick(msg); }}});
}

// Repeats the removals of OnFinalMessage, for an object destroyed without a final message, and
// makes the shared resource manager drop its pointer to this window.
WindowImplBase::~WindowImplBase() {
    CResourceManager::GetInstance().ForgetTextQueryInterface(this);
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    NotifyPump(msg);
}

// Minimize, maximize and restore travel as WM_SYSCOMMAND, so an OnSysCommand override sees them as
// it would any other system command.
void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const std::wstring name = msg.pSender->GetName();
    if (name == L"closebtn") {
        Close(0);
    } else if (name == L"minbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

CControlUI* WindowImplBase::CreateControl(const wchar_t* /*pstrClass*/) {
    return nullptr;
}

std::wstring WindowImplBase::QueryControlText(const std::wstring& /*id*/,
                                              const std::wstring& /*type*/) {
    return {};
}

LRESULT WindowImplBase::MessageHandler(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                       bool& bHandled) {
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 BOOL& bHandled) {
    bHandled = TRUE;
    // Comes before the build, because the builder works with this paint manager.
    m_pm.Init(m_hWnd);
    m_pm.AddPreMessageFilter(this);
    std::wstring skin = GetSkinFolder();
    // Adds a separator only where one is missing: folder "skin" and file "main.xml" give
    // "skin/main.xml". An empty folder leaves the file name alone.
    if (!skin.empty() && skin.back() != L'\\' && skin.back() != L'/') {
        skin += L'/';
    }
    skin += GetSkinFile();
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skin, {}, this, &m_pm);
    if (!root) {
        DebugOutput("window " + Utf8FromWide(GetWindowClassName()) + ": layout " +
                    Utf8FromWide(skin) + " not built: " + builder.GetLastErrorMessage() + "\n");
        // bHandled is still TRUE, so HandleMessage returns -1, the failure result of WM_CREATE, at
        // once. No notifier is added and InitWindow does not run.
        return -1;
    }
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    RECT rc;
    const SIZE init = m_pm.GetInitSize();
    // The layout's size applies only if the window was created without one. SetWindowPos can
    // deliver WM_SIZE, so an OnSize override must cope with running before InitWindow.
    if (GetWindowRect(m_hWnd, &rc) && rc.IsEmpty() && init.cx > 0 && init.cy > 0) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, m_pm.ScaleValue(init.cx), m_pm.ScaleValue(init.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Runs last, so an override finds the controls attached and the initial size set.
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    return LeftToTheDefault(bHandled);
}

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    BOOL bHandled = TRUE;
    using Hook = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, BOOL&);
    // Calls through these member pointers reach a derived window's override.
    static constexpr std::pair<UINT, Hook> kHooks[] = {
        {WM_CREATE, &WindowImplBase::OnCreate},
        {WM_CLOSE, &WindowImplBase::OnClose},
        {WM_DESTROY, &WindowImplBase::OnDestroy},
        {WM_SIZE, &WindowImplBase::OnSize},
        {WM_GETMINMAXINFO, &WindowImplBase::OnGetMinMaxInfo},
        {WM_SYSCOMMAND, &WindowImplBase::OnSysCommand},
        {WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
        {WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},
        {WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
    };
    bHandled = FALSE;
    for (const auto& [hookMsg, hook] : kHooks) {
        if (hookMsg == msg) {
            // Set before the call, so a hook that never touches bHandled counts as having handled
            // the message.
            bHandled = TRUE;
            result = (this->*hook)(msg, wParam, lParam, bHandled);
            break;
        }
    }
    if (bHandled) {
        return result;
    }
    // Here bHandled is FALSE, the reverse of the hooks: an override must set it to TRUE to claim
    // the message. Messages that a hook declined arrive here too.
    result = HandleCustomMessage(msg, wParam, lParam, bHandled);
    if (bHandled) {
        return result;
    }
    // This window is itself one of the filters since OnCreate, so its MessageHandler gets a turn
    // before the controls do.
    if (m_pm.PreMessageHandler(msg, wParam, lParam, result)) {
        return result;
    }
    if (m_pm.MessageHandler(msg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND /*hWnd*/) {
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
}

}  // namespace platform::ui
