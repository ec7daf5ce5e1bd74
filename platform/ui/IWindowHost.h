#pragma once
// What the toolkit tells the host of its windows: the headless host (the default) keeps nothing
// beyond the window table; a display host mirrors each top-level window as a native one.
// The toolkit calls these on the UI thread after it changed the window table, so a host reads
// the new state there. A host never calls back into a window from these; what the native side
// reports (close, size, input, focus) it posts into the message queue.

#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class IPainter;
struct WindowState;

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    // A window is made; false when the host cannot make its native window (the window then
    // fails to create).
    virtual bool OnCreate(HWND hwnd, const WindowState& state) = 0;
    virtual void OnDestroy(HWND hwnd) = 0;
    virtual void OnShow(HWND hwnd, int showCommand, bool visible) = 0;
    // Place and size in screen pixels; moved and sized tell which changed.
    virtual void OnPlace(HWND hwnd, const RECT& rect, bool moved, bool sized) = 0;
    virtual void OnTitle(HWND hwnd, std::wstring_view title) = 0;
    virtual void OnOwner(HWND hwnd, HWND owner) = 0;
    virtual void OnTopMost(HWND hwnd, bool topmost) = 0;
    virtual void OnEnable(HWND hwnd, bool enabled) = 0;
    // Part of the client area will be repainted by the next paint.
    virtual void OnInvalidate(HWND hwnd, const RECT& rect) = 0;
    virtual void OnCapture(HWND hwnd, bool captured) = 0;
    // A cursor by its CSS-style name ("default", "pointer", "text", "ew-resize" ...).
    virtual void OnCursor(HWND hwnd, std::string_view name) = 0;
    // The painter the window's paint manager draws with; null keeps the recording painter.
    virtual IPainter* PainterFor(HWND hwnd) = 0;
    // The pointer's position on the screen; false when the host does not know it (the caller
    // then falls back on the last mouse message's place).
    virtual bool PointerPosition(POINT* /*point*/) { return false; }
};

// The host that keeps only the window table: every call succeeds and does nothing else.
class HeadlessWindowHost final : public IWindowHost {
public:
    bool OnCreate(HWND, const WindowState&) override { return true; }
    void OnDestroy(HWND) override {}
    void OnShow(HWND, int, bool) override {}
    void OnPlace(HWND, const RECT&, bool, bool) override {}
    void OnTitle(HWND, std::wstring_view) override {}
    void OnOwner(HWND, HWND) override {}
    void OnTopMost(HWND, bool) override {}
    void OnEnable(HWND, bool) override {}
    void OnInvalidate(HWND, const RECT&) override {}
    void OnCapture(HWND, bool) override {}
    void OnCursor(HWND, std::string_view) override {}
    IPainter* PainterFor(HWND) override { return nullptr; }
};

// The host in force (the headless one until a display backend installs its own). Install
// before the first window; the host must outlive every window.
IWindowHost& GetWindowHost();
void SetWindowHost(IWindowHost* host);

}  // namespace platform::ui
