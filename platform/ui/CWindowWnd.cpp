/*
 * Ties a window object to its entry in the window table, its native window in the host and its
 * messages in the queue. Create registers the window and then delivers WM_CREATE; Finalize unties
 * the object when the window is destroyed. ShowModal runs a nested loop that watches a ModalState
 * on its own stack. Deliver writes the close result into that state, and Finalize or the
 * destructor marks it ended.
 */
#include "platform/ui/CWindowWnd.h"

#include <algorithm>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/ui/IWindowHost.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RemoteWindows.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"

namespace platform::ui {

namespace {

// One running modal loop: its window, the result of the last close, and whether the window
// is gone. Lives on ShowModal's stack, so nothing here touches the window object after it
// deleted itself.
struct ModalState {
    HWND hwnd = nullptr;
    UINT result = 0;
    bool ended = false;
};

std::vector<ModalState*>& ModalStates() {
    static std::vector<ModalState*> states;  // UI thread only
    return states;
}

// Only raises the flag; the ShowModal call that owns the state sees it in its RunUntil condition
// and removes the entry itself.
void EndModalStates(HWND hwnd) {
    for (ModalState* state : ModalStates()) {
        if (state->hwnd == hwnd) {
            state->ended = true;
        }
    }
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // Finalize clears m_hWnd, so a window that was destroyed before its object skips this block.
    if (m_hWnd) {
        // The object goes before its window: the window goes with it, without messages.
        const HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        for (HWND owned : WindowTable::Instance().OwnedWindows(hwnd)) {
            DestroyWindow(owned);
        }
        GetWindowHost().OnDestroy(hwnd);
        WindowTable::Instance().Remove(hwnd);
        MessageQueue::Instance().Forget(hwnd);
        // Lets a ShowModal still running for this window return, since no Finalize will come for
        // it.
        EndModalStates(hwnd);
    }
}

HWND CWindowWnd::Create(HWND hwndParent, std::wstring_view name, DWORD style, DWORD exStyle,
                        const RECT& rc, HMENU menu) {
    return Create(hwndParent, name, style, exStyle, rc.left, rc.top, rc.Width(), rc.Height(), menu);
}

HWND CWindowWnd::Create(HWND hwndParent, std::wstring_view name, DWORD style, DWORD exStyle,
                        int x, int y, int cx, int cy, HMENU /*menu*/) {
    // One object holds one window at a time; a second Create fails and leaves the first untouched.
    if (m_hWnd) {
        return nullptr;
    }
    MessageQueue::Instance().BindUiThread();
    if ((style & WS_CHILD) == 0) {
        // Other processes find and reach top-level windows through the endpoint.
        RemoteWindows::Instance().EnsureEndpoint();
    }
    WindowState state;
    state.window = this;
    state.className = GetWindowClassName();
    state.title = name;
    state.owner = IsWindow(hwndParent) ? hwndParent : nullptr;
    // The window is registered as hidden and shown at the end, so WM_CREATE is handled before
    // anything appears.
    state.style = style & ~WS_VISIBLE;
    state.exStyle = exStyle;
    const int left = x == CW_USEDEFAULT ? 0 : x;
    const int top = y == CW_USEDEFAULT ? 0 : y;
    // A default or negative size becomes 0, which leaves the rectangle empty and holds back the
    // WM_SIZE below.
    const int width = cx == CW_USEDEFAULT ? 0 : std::max(0, cx);
    const int height = cy == CW_USEDEFAULT ? 0 : std::max(0, cy);
    state.rect = RECT{left, top, left + width, top + height};
    const HWND hwnd = WindowTable::Instance().Add(state);
    if (!GetWindowHost().OnCreate(hwnd, state)) {
        // Running on without a native window would leave a window nobody can see or close.
        DebugOutput("create window: the display could not make its native window\n");
        WindowTable::Instance().Remove(hwnd);
        return nullptr;
    }
    // Set before WM_CREATE is delivered, so the handler can already use the window's handle.
    m_hWnd = hwnd;

    if (Deliver(this, hwnd, WM_CREATE, 0, 0) == -1) {
        GetWindowHost().OnDestroy(hwnd);
        WindowTable::Instance().Remove(hwnd);
        MessageQueue::Instance().Forget(hwnd);
        m_hWnd = nullptr;
        return nullptr;
    }
    RECT now;
    // WM_SIZE is sent only if the window still has the non-empty rectangle it was created with,
    // not when WM_CREATE handling changed it.
    if (GetWindowRect(hwnd, &now) && now == state.rect && !now.IsEmpty()) {
        Deliver(this, hwnd, WM_SIZE, 0, MAKELPARAM(now.Width(), now.Height()));
    }
    // The handlers may have destroyed the window, and the object with it, so the rest works on
    // locals and checks the handle again.
    if ((style & WS_VISIBLE) != 0 && IsWindow(hwnd)) {
        platform::ui::ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    platform::ui::ShowWindow(m_hWnd,
                             show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    const HWND hwnd = m_hWnd;
    if (!IsWindow(hwnd)) {
        return 0;
    }
    const HWND owner = GetWindowOwner(hwnd);
    ShowWindow(true);
    // Only an owner this call disabled is enabled again. With nested dialogs sharing an owner, the
    // inner one finds it disabled and leaves it so for the outer one.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, false);
    }
    ModalState state{hwnd, 0, false};
    ModalStates().push_back(&state);
    MessageQueue::Instance().RunUntil([&state] { return state.ended; });
    auto& states = ModalStates();
    // The list holds a pointer into this stack frame, so it has to go before returning. From the
    // loop on, no member is used, as the object may be deleted by now.
    states.erase(std::remove(states.begin(), states.end(), &state), states.end());
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, true);
    }
    return state.result;
}

void CWindowWnd::Close(UINT nRet) {
    if (IsWindow(m_hWnd)) {
        // Posted, not sent, so Close returns before the window goes. Close(2) in a modal window
        // leads Deliver to store 2, and ShowModal returns 2 once the window is destroyed.
        PostMessage(WM_CLOSE, nRet, 0);
    }
}

void CWindowWnd::CenterWindow() {
    RECT rc;
    if (!GetWindowRect(m_hWnd, &rc)) {
        return;
    }
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const HWND owner = GetWindowOwner(m_hWnd);
    RECT ownerRect;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &ownerRect)) {
        area = ownerRect;
    }
    // A 400 by 300 window on a 1920 by 1080 screen lands at (1920 - 400) / 2 = 760 and (1080 -
    // 300) / 2 = 390.
    int x = (area.left + area.right - rc.Width()) / 2;
    int y = (area.top + area.bottom - rc.Height()) / 2;
    // Keeps the window on the screen when its owner is near an edge. The outer max wins, so a
    // window larger than the screen starts at 0 and keeps its top left corner in view.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - rc.Width()));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - rc.Height()));
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resource) {
    m_uIcon = resource;
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::ui::SendMessage(m_hWnd, msg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::ui::PostMessage(m_hWnd, msg, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    RECT rc;
    if (!GetWindowRect(m_hWnd, &rc)) {
        return;
    }
    // A negative width or height keeps the current one; the zero position is ignored because of
    // SWP_NOMOVE.
    SetWindowPos(m_hWnd, nullptr, 0, 0, cx < 0 ? rc.Width() : cx, cy < 0 ? rc.Height() : cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, msg, wParam, lParam);
}

LRESULT CWindowWnd::Deliver(CWindowWnd* window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Stored before handling, which may destroy the window and the object. If a handler keeps the
    // window open, the loop goes on and the next WM_CLOSE overwrites the result.
    if (msg == WM_CLOSE) {
        for (ModalState* state : ModalStates()) {
            if (state->hwnd == hwnd) {
                state->result = static_cast<UINT>(wParam);
            }
        }
    }
    return window->HandleMessage(msg, wParam, lParam);
}

void CWindowWnd::Finalize(CWindowWnd* window, HWND hwnd) {
    EndModalStates(hwnd);
    // Cleared before OnFinalMessage, which may delete the object: the destructor would otherwise
    // tear the window down again. Nothing may touch the object after that call.
    if (window->m_hWnd == hwnd) {
        window->m_hWnd = nullptr;
    }
    window->OnFinalMessage(hwnd);
}

}  // namespace platform::ui
