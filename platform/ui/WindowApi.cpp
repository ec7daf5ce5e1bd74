/*
 * Carries out window calls on handles by joining the window table, which holds each window's
 * state, with the message queue, the window host and the windows of other processes. A call that
 * shows, places or retitles a window changes its table entry first and then tells the host, so the
 * host finds the new state in place. Messages to the window object follow where the change calls
 * for them. Sends, posts and IsWindow pass odd handles to RemoteWindows. The screen size, mouse
 * capture, headless pointer and each thread's stop event are kept here as well.
 */
#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <atomic>

#include "platform/ipc/MessageRegistry.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/IWindowHost.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/RemoteWindows.h"
#include "platform/ui/WindowTable.h"

namespace platform::ui {

namespace {

// One pointer per thread, so a stop event set for a worker's sends has no effect on sends from
// other threads.
thread_local Event* t_sendStop = nullptr;
std::atomic<int> g_screenWidth{1920};
std::atomic<int> g_screenHeight{1080};
// Atomic, and changed only by exchange, so when two calls race each replaced holder is returned to
// just one of them.
std::atomic<HWND> g_capture{nullptr};
POINT g_pointer{};  // the headless pointer, UI thread only

// An empty operand is skipped, not merged: a default RECT sits at 0,0, and merging it with
// {100,100,200,200} would stretch the result to {0,0,200,200}.
RECT UnionOf(const RECT& a, const RECT& b) {
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Adds a rectangle to the separate parts to repaint: a part it overlaps or touches takes it in
// (and may then take in others); past kMaxInvalidParts everything becomes one part.
void AddInvalidPart(std::vector<RECT>& parts, RECT add) {
    // The comparisons include equality, so parts that only share an edge or a corner merge too.
    auto meets = [](const RECT& a, const RECT& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    // Searching starts again after each merge, because erase invalidates the iterator and the
    // grown rectangle may now reach parts already passed. With parts {0,0,10,10} and {20,0,30,10},
    // adding {10,0,20,10} first gives {0,0,20,10}, which then touches the second part and ends as
    // the single {0,0,30,10}.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (meets(*it, add)) {
                add = UnionOf(*it, add);
                parts.erase(it);
                merged = true;
                break;
            }
        }
    }
    parts.push_back(add);
    // The list may hold 16 parts; a 17th makes it collapse to one bounding rectangle, which can
    // cover areas nobody invalidated.
    if (parts.size() > kMaxInvalidParts) {
        RECT all;
        for (const RECT& part : parts) {
            all = UnionOf(all, part);
        }
        parts.assign(1, all);
    }
}

// Marks the whole client area for repainting (shown, moved or sized).
void InvalidateWhole(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, false);
}

}  // namespace

// Remembers the event that was in force, so scopes can nest: the inner one replaces it and its
// destructor puts it back. Scopes must therefore end in reverse order and on the thread that made
// them, and the event must outlive the scope.
ScopedSendStop::ScopedSendStop(Event& stopEvent) : previous_(t_sendStop) {
    t_sendStop = &stopEvent;
}

ScopedSendStop::~ScopedSendStop() {
    t_sendStop = previous_;
}

Event* ScopedSendStop::Current() {
    return t_sendStop;
}

// Local handles are multiples of 16; only odd ones can belong to another process.
static bool MaybeRemote(HWND hwnd) {
    // Null is even as well, so it takes the local route. An odd value only says where to ask;
    // RemoteWindows decides whether the window exists.
    return (reinterpret_cast<uintptr_t>(hwnd) & 1) != 0;
}

// Waits without a time limit for a remote window, ended early only by this thread's stop event or
// a failed send. A remote send without an answer yields 0, which the caller can't tell from a
// handler that returned 0; SendMessageTimeout reports the two separately.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (MaybeRemote(hwnd)) {
        return RemoteWindows::Instance()
            .Send(hwnd, msg, wParam, lParam, kInfinite, t_sendStop)
            .value_or(0);
    }
    return MessageQueue::Instance().Send(hwnd, msg, wParam, lParam, t_sendStop);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (MaybeRemote(hwnd)) {
        return RemoteWindows::Instance().Post(hwnd, msg, wParam, lParam);
    }
    return MessageQueue::Instance().Post(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    MessageQueue::Instance().PostQuit(exitCode);
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT /*flags*/,
                           UINT timeoutMs, uintptr_t* result) {
    if (MaybeRemote(hwnd)) {
        const std::optional<LRESULT> value = RemoteWindows::Instance().Send(
            hwnd, msg, wParam, lParam, static_cast<int>(timeoutMs), t_sendStop);
        // The result is written on failure too, as 0, so the caller never reads an old value. Only
        // the return value tells a real 0 from a send that did not complete.
        if (result) {
            *result = static_cast<uintptr_t>(value.value_or(0));
        }
        return value ? 1 : 0;
    }
    // Needed beside the returned value, since 0 is also a valid answer from a handler.
    bool completed = false;
    const LRESULT value = MessageQueue::Instance().Send(hwnd, msg, wParam, lParam, t_sendStop,
                                                        static_cast<int>(timeoutMs), &completed);
    if (result) {
        *result = completed ? static_cast<uintptr_t>(value) : 0;
    }
    return completed ? 1 : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved for the system's own use, so they
            // are masked off before comparing: 0xF063 & 0xFFF0 gives 0xF060, SC_CLOSE.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent instead of destroying at once, so the window's own WM_CLOSE handling
                    // runs first and can keep the window open.
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

// Tears a window down in a fixed order: owned windows, WM_DESTROY, host, table entry, queued
// messages, and Finalize last. Returns false when the handle is unknown or its destruction has
// already begun.
bool DestroyWindow(HWND hwnd) {
    WindowTable& table = WindowTable::Instance();
    bool first = false;
    table.Update(hwnd, [&first](WindowState& state) {
        // Testing and setting the flag in one update lets a single call through. A WM_DESTROY
        // handler that calls DestroyWindow again gets false instead of recursing.
        first = !state.destroying;
        state.destroying = true;
    });
    if (!first) {
        return false;
    }
    // Owned windows go first, while their owner's handle is still in the table.
    for (HWND owned : table.OwnedWindows(hwnd)) {
        DestroyWindow(owned);
    }
    CWindowWnd* window = table.Find(hwnd);
    if (window) {
        // The entry is still present here, so a handler can read the window's title, owner or
        // rectangle.
        CWindowWnd::Deliver(window, hwnd, WM_DESTROY, 0, 0);
    }
    GetWindowHost().OnDestroy(hwnd);
    table.Remove(hwnd);
    MessageQueue::Instance().Forget(hwnd);
    if (window) {
        // Uses the pointer fetched before the entry was removed, since the table can no longer
        // supply it. Nothing touches the object after this call.
        CWindowWnd::Finalize(window, hwnd);
    }
    return true;
}

bool IsWindow(HWND hwnd) {
    if (MaybeRemote(hwnd)) {
        return RemoteWindows::Instance().IsRemote(hwnd);
    }
    return hwnd && WindowTable::Instance().IsWindow(hwnd);
}

bool IsWindowVisible(HWND hwnd) {
    return WindowTable::Instance().IsWindowVisible(hwnd);
}

bool IsWindowEnabled(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state && state->enabled;
}

// Returns whether the window was disabled before, not whether the call succeeded; an unknown
// handle also gives false.
bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    if (WindowTable::Instance().Update(hwnd, [&](WindowState& state) {
            wasDisabled = !state.enabled;
            state.enabled = enable;
        })) {
        GetWindowHost().OnEnable(hwnd, enable);
    }
    return wasDisabled;
}

bool IsIconic(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state && state->iconic;
}

bool IsZoomed(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state && state->zoomed;
}

// Returns the earlier visibility, so false can mean a window that was hidden as well as an unknown
// handle. The host hears of every command on a known window, while WM_SHOWWINDOW is delivered only
// when visibility really changes.
bool ShowWindow(HWND hwnd, int command) {
    bool wasVisible = false;
    bool nowVisible = false;
    const bool known = WindowTable::Instance().Update(hwnd, [&](WindowState& state) {
        wasVisible = state.visible;
        switch (command) {
            case SW_HIDE:
                state.visible = false;
                break;
            // Minimized still counts as visible, and zoomed is left as it was; only the restore
            // and normal commands clear it.
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                state.visible = true;
                state.iconic = true;
                break;
            case SW_SHOWMAXIMIZED:
                state.visible = true;
                state.iconic = false;
                state.zoomed = true;
                break;
            case SW_RESTORE:
            case SW_SHOWNORMAL:
                state.visible = true;
                state.iconic = false;
                state.zoomed = false;
                break;
            // SW_SHOW and SW_SHOWNOACTIVATE end here: the window becomes visible but stays
            // minimized or maximized if it was. The host gets the command itself and can tell the
            // two apart.
            default:
                state.visible = true;
                break;
        }
        nowVisible = state.visible;
    });
    if (!known) {
        return false;
    }
    GetWindowHost().OnShow(hwnd, command, nowVisible);
    if (wasVisible != nowVisible) {
        if (CWindowWnd* window = WindowTable::Instance().Find(hwnd)) {
            CWindowWnd::Deliver(window, hwnd, WM_SHOWWINDOW, nowVisible ? 1 : 0, 0);
        }
    }
    if (nowVisible) {
        InvalidateWhole(hwnd);
    }
    return wasVisible;
}

// Works out the new rectangle and topmost state in one table update, then reports only what
// changed. The host learns the placement before any show or hide.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool sizeChanged = false;
    bool moved = false;
    bool topmostChanged = false;
    bool topmost = false;
    RECT after;
    const bool known = WindowTable::Instance().Update(hwnd, [&](WindowState& state) {
        RECT rc = state.rect;
        // The move keeps the old size, and the resize then builds on the moved corner. From
        // {10,10,110,60}, a call with 50,50,200,100 gives {50,50,150,100} and then
        // {50,50,250,150}. Negative sizes become 0.
        if ((flags & SWP_NOMOVE) == 0) {
            rc = RECT{x, y, x + rc.Width(), y + rc.Height()};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            rc.right = rc.left + std::max(0, cx);
            rc.bottom = rc.top + std::max(0, cy);
        }
        sizeChanged = rc.Width() != state.rect.Width() || rc.Height() != state.rect.Height();
        moved = rc.left != state.rect.left || rc.top != state.rect.top;
        state.rect = rc;
        const bool wasTopmost = state.topmost;
        // Only the two topmost markers matter; any other insertAfter value, null included, leaves
        // the state unchanged.
        if ((flags & SWP_NOZORDER) == 0) {
            if (insertAfter == HWND_TOPMOST) {
                state.topmost = true;
            } else if (insertAfter == HWND_NOTOPMOST) {
                state.topmost = false;
            }
        }
        topmostChanged = wasTopmost != state.topmost;
        topmost = state.topmost;
        after = rc;
    });
    if (!known) {
        return false;
    }
    if (moved || sizeChanged) {
        GetWindowHost().OnPlace(hwnd, after, moved, sizeChanged);
    }
    if (topmostChanged) {
        GetWindowHost().OnTopMost(hwnd, topmost);
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hwnd, SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hwnd, SW_HIDE);
    }
    if (sizeChanged) {
        // Looked up only now because the host and ShowWindow calls above may have run other code.
        // A size of 200 x 100 travels as 100 << 16 | 200.
        if (CWindowWnd* window = WindowTable::Instance().Find(hwnd)) {
            CWindowWnd::Deliver(window, hwnd, WM_SIZE, 0,
                                MAKELPARAM(after.Width(), after.Height()));
        }
    }
    InvalidateWhole(hwnd);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool /*repaint*/) {
    // SWP_NOZORDER makes the null insertAfter irrelevant. The repaint argument has no effect, as
    // SetWindowPos invalidates the whole window anyway.
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    auto state = WindowTable::Instance().Get(hwnd);
    if (!state || !rect) {
        return false;
    }
    *rect = state->rect;
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    auto state = WindowTable::Instance().Get(hwnd);
    if (!state || !rect) {
        return false;
    }
    *rect = RECT{0, 0, state->rect.Width(), state->rect.Height()};
    return true;
}

// Clips the request to the client area and records it both in the bounding rectangle and in the
// separate parts, so either Take function can serve the painter. In a 100 x 50 client,
// {80,40,120,60} is stored as {80,40,100,50}. A rectangle wholly outside adds nothing, yet the
// call returns true.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool /*erase*/) {
    RECT added;
    const bool known = WindowTable::Instance().Update(hwnd, [rect, &added](WindowState& state) {
        const RECT client{0, 0, state.rect.Width(), state.rect.Height()};
        RECT add = client;
        if (rect && !IntersectRect(&add, *rect, client)) {
            return;
        }
        state.invalid = UnionOf(state.invalid, add);
        AddInvalidPart(state.invalidParts, add);
        added = add;
    });
    if (!known) {
        return false;
    }
    if (!added.IsEmpty()) {
        GetWindowHost().OnInvalidate(hwnd, added);
    }
    MessageQueue::Instance().Invalidate(hwnd);
    return true;
}

// Clears both records, so an area taken here is not handed out again by TakeInvalidParts, and the
// reverse.
RECT TakeInvalidRect(HWND hwnd) {
    RECT invalid;
    WindowTable::Instance().Update(hwnd, [&invalid](WindowState& state) {
        invalid = state.invalid;
        state.invalid = RECT{};
        state.invalidParts.clear();
    });
    return invalid;
}

std::vector<RECT> TakeInvalidParts(HWND hwnd) {
    std::vector<RECT> parts;
    WindowTable::Instance().Update(hwnd, [&parts](WindowState& state) {
        parts.swap(state.invalidParts);
        state.invalid = RECT{};
    });
    return parts;
}

bool SetWindowText(HWND hwnd, std::wstring_view text) {
    if (!WindowTable::Instance().Update(hwnd,
                                        [text](WindowState& state) { state.title = text; })) {
        return false;
    }
    GetWindowHost().OnTitle(hwnd, text);
    return true;
}

// The old holder is told of its loss before the new one is told of its gain. Setting the same
// window again notifies nobody, and null acts as a release.
HWND SetCapture(HWND hwnd) {
    const HWND previous = g_capture.exchange(hwnd);
    if (previous && previous != hwnd) {
        GetWindowHost().OnCapture(previous, false);
    }
    if (hwnd && previous != hwnd) {
        GetWindowHost().OnCapture(hwnd, true);
    }
    return previous;
}

bool ReleaseCapture() {
    const HWND previous = g_capture.exchange(nullptr);
    if (previous) {
        GetWindowHost().OnCapture(previous, false);
    }
    return true;
}

HWND GetCapture() {
    return g_capture.load();
}

void SetCursorName(HWND hwnd, std::string_view name) {
    if (IsWindow(hwnd)) {
        GetWindowHost().OnCursor(hwnd, name);
    }
}

std::wstring GetWindowText(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state ? state->title : std::wstring();
}

std::wstring GetClassName(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state ? state->className : std::wstring();
}

HWND GetWindowOwner(HWND hwnd) {
    auto state = WindowTable::Instance().Get(hwnd);
    return state ? state->owner : nullptr;
}

// Success is reported as the id itself, so callers need a nonzero id to recognise it.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    return MessageQueue::Instance().SetTimer(hwnd, id, elapseMs) ? id : 0;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    return MessageQueue::Instance().KillTimer(hwnd, id);
}

HWND FindWindowLocal(const wchar_t* className, const wchar_t* title) {
    return WindowTable::Instance().FindWindow(className, title);
}

HWND FindWindow(const wchar_t* className, const wchar_t* title) {
    if (HWND local = FindWindowLocal(className, title)) {
        return local;
    }
    return RemoteWindows::Instance().Find(className, title);
}

UINT RegisterWindowMessage(const wchar_t* name) {
    return name ? ipc::MessageRegistry::Register(name) : 0;
}

long BroadcastSystemMessage(DWORD /*flags*/, DWORD* /*recipients*/, UINT msg, WPARAM wParam,
                            LPARAM lParam) {
    // Refused because copy-data points at memory valid only while the receiver handles the
    // message, and a posted message is handled after this call has returned.
    if (msg == WM_COPYDATA) {
        return -1;
    }
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        MessageQueue::Instance().Post(hwnd, msg, wParam, lParam);
    }
    RemoteWindows::Instance().BroadcastPost(msg, wParam, lParam);
    // Reports that the broadcast was made; the results of the single posts are not checked.
    return 1;
}

bool ChangeWindowMessageFilter(UINT /*msg*/, DWORD /*flag*/) {
    return true;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return g_screenWidth.load();
        case SM_CYSCREEN:
            return g_screenHeight.load();
        default:
            return 0;
    }
}

// Two separate stores: a reader on another thread may briefly see the new width with the old
// height.
void SetScreenSize(int cx, int cy) {
    g_screenWidth = cx;
    g_screenHeight = cy;
}

bool GetCursorPos(POINT* point) {
    if (!point) {
        return false;
    }
    // The host's answer wins; the remembered position serves only when the host has none.
    if (!GetWindowHost().PointerPosition(point)) {
        *point = g_pointer;
    }
    return true;
}

// Turns the client point into a screen point: 15,25 in a window at 300,200 gives 315,225. An
// unknown handle leaves the last position in place.
void NotePointerInWindow(HWND hwnd, POINT clientPoint) {
    auto state = WindowTable::Instance().Get(hwnd);
    if (!state) {
        return;
    }
    // Our windows have no frame: the client area starts at the window's corner.
    g_pointer = POINT{state->rect.left + clientPoint.x, state->rect.top + clientPoint.y};
}

}  // namespace platform::ui
