#pragma once
// The windows of this process by handle, with the state the window-system functions read and
// change: class and title (for find-window), owner, place and size, visible, enabled,
// minimised and maximised. Handles are numbers that are never reused, so a handle of a
// destroyed window is simply unknown. Lookups are safe from any thread; windows are created,
// changed and destroyed on the UI thread.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CWindowWnd;

struct WindowState {
    CWindowWnd* window = nullptr;
    std::wstring className;
    std::wstring title;
    HWND owner = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;
    bool visible = false;
    bool enabled = true;
    bool iconic = false;
    bool zoomed = false;
    bool topmost = false;
    bool destroying = false;
    // The part of the client area to repaint (window pixels); empty when nothing is invalid.
    RECT invalid;
    // The same part as separate rectangles (overlapping ones merged), so that a few small
    // places far apart repaint without everything between them; their union is invalid.
    std::vector<RECT> invalidParts;
};

class WindowTable {
public:
    static WindowTable& Instance();

    HWND Add(const WindowState& state);
    void Remove(HWND hwnd);
    bool IsWindow(HWND hwnd) const;
    bool IsWindowVisible(HWND hwnd) const;
    std::optional<WindowState> Get(HWND hwnd) const;
    // Changes the state under the table's lock; false for an unknown handle.
    bool Update(HWND hwnd, const std::function<void(WindowState&)>& change);
    CWindowWnd* Find(HWND hwnd) const;

    // First window (in creation order) whose class and title match; a null text matches any.
    HWND FindWindow(const wchar_t* className, const wchar_t* title) const;
    std::vector<HWND> TopLevelWindows() const;
    std::vector<HWND> OwnedWindows(HWND owner) const;

    // Hands the message to the window's HandleMessage (UI thread); 0 for an unknown handle.
    LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    mutable std::mutex lock_;
    std::map<uintptr_t, WindowState> windows_;
    uintptr_t nextId_ = 0x10;
};

}  // namespace platform::ui
