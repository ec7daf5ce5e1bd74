#pragma once
// The window-system functions the system's code calls on handles, for windows of this
// process. Sends from another thread block until the UI thread has handled the message; a
// thread that must be able to stop sets its stop event for its sends with ScopedSendStop.

#include <string>
#include <vector>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// SendMessageTimeout: nonzero when the message was handled in time; *result gets its result.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeoutMs, uintptr_t* result);

// While alive, sends from this thread are abandoned when the event is set.
class ScopedSendStop {
public:
    explicit ScopedSendStop(Event& stopEvent);
    ~ScopedSendStop();
    ScopedSendStop(const ScopedSendStop&) = delete;
    ScopedSendStop& operator=(const ScopedSendStop&) = delete;
    static Event* Current();

private:
    Event* previous_;
};

bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
bool IsWindowEnabled(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool ShowWindow(HWND hwnd, int command);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint = true);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);
// Adds rect (client pixels; null: the whole client area) to the part to repaint.
bool InvalidateRect(HWND hwnd, const RECT* rect = nullptr, bool erase = true);
// The part to repaint, which is then valid again (empty when nothing was invalid).
RECT TakeInvalidRect(HWND hwnd);
// The same as separate rectangles (none when nothing was invalid): at most kMaxInvalidParts,
// none overlapping another; more places than that are taken as their union.
constexpr size_t kMaxInvalidParts = 16;
std::vector<RECT> TakeInvalidParts(HWND hwnd);
bool SetWindowText(HWND hwnd, std::wstring_view text);
std::wstring GetWindowText(HWND hwnd);
std::wstring GetClassName(HWND hwnd);
HWND GetWindowOwner(HWND hwnd);

// Mouse capture: the window keeps getting the mouse while a button is held outside it.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
// The pointer's shape over the window, by its CSS-style name ("default", "pointer", "text").
void SetCursorName(HWND hwnd, std::string_view name);

// The pointer's position on the screen (GetCursorPos); false only for a null point. The
// display host reads it from the seat's pointer. Without one (headless), it is where the last
// mouse message that one of our windows handled put the pointer, the screen's top-left corner
// before any. UI thread only.
bool GetCursorPos(POINT* point);
// Remembers the pointer at a client point of a window, for the headless answer above; the
// input routing calls it with every mouse message.
void NotePointerInWindow(HWND hwnd, POINT clientPoint);

// Window timers (WM_TIMER with the id); the id is returned, 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

// First window of this process with that class and title (null matches any).
HWND FindWindowLocal(const wchar_t* className, const wchar_t* title);
// The same, then the top-level windows of this user's other processes.
HWND FindWindow(const wchar_t* className, const wchar_t* title);

// A message number for the name, the same in every process of this user (0 on failure).
UINT RegisterWindowMessage(const wchar_t* name);

// BroadcastSystemMessage: posts the message to every top-level window of this process and of
// this user's other processes (BSF_POSTMESSAGE; a broadcast is always posted here). Returns
// a positive number on success.
constexpr DWORD BSF_POSTMESSAGE = 0x00000010;
constexpr DWORD BSM_APPLICATIONS = 0x00000008;
long BroadcastSystemMessage(DWORD flags, DWORD* recipients, UINT msg, WPARAM wParam, LPARAM lParam);

// The message filter of Windows guards against processes of a lower integrity
// level; there are none here, so adding a message always succeeds and changes nothing.
constexpr DWORD MSGFLT_ADD = 1;
constexpr DWORD MSGFLT_REMOVE = 2;
bool ChangeWindowMessageFilter(UINT msg, DWORD flag);

// The screen of the headless display: 1920 x 1080 unless a backend or a test says otherwise.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);
void SetScreenSize(int cx, int cy);

}  // namespace platform::ui
