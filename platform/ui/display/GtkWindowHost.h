#pragma once
// The GTK 3 host of the toolkit's windows: one undecorated GtkWindow per window, drawn from a
// back buffer that the window's CairoPainter fills while the toolkit paints. What the native
// side reports (close, place and size, pointer, keys through the input method, focus and
// activation) is posted into the message queue as window messages, never handled inline;
// the one exception is the caption test on a button press, which must start the window
// manager's move with the press itself. Windows with WS_EX_TOOLWINDOW (menus, pop-ups) are
// GTK pop-up windows at the place the toolkit gives them; they grab the pointer while shown
// and lose activation (WM_ACTIVATE with WA_INACTIVE) on a press outside them, whichever of our
// windows the press lands on; that press and its release go nowhere else. UI thread only.

#include <map>
#include <memory>

#include "platform/ui/IWindowHost.h"
#include "platform/ui/display/GtkTooltip.h"

namespace platform::ui {

class GtkWindowHost final : public IWindowHost {
public:
    GtkWindowHost();
    ~GtkWindowHost() override;

    bool OnCreate(HWND hwnd, const WindowState& state) override;
    void OnDestroy(HWND hwnd) override;
    void OnShow(HWND hwnd, int showCommand, bool visible) override;
    void OnPlace(HWND hwnd, const RECT& rect, bool moved, bool sized) override;
    void OnTitle(HWND hwnd, std::wstring_view title) override;
    void OnOwner(HWND hwnd, HWND owner) override;
    void OnTopMost(HWND hwnd, bool topmost) override;
    void OnEnable(HWND hwnd, bool enabled) override;
    void OnInvalidate(HWND hwnd, const RECT& rect) override;
    void OnCapture(HWND hwnd, bool captured) override;
    void OnCursor(HWND hwnd, std::string_view name) override;
    IPainter* PainterFor(HWND hwnd) override;
    // From the default seat's pointer, in screen pixels (GDK's scale is held at 1).
    bool PointerPosition(POINT* point) override;

    // The native window of a toolkit window (a GtkWidget*), or null.
    void* NativeWindow(HWND hwnd) const;
    // Frames painted into a window's back buffer so far (tests and benchmarks).
    int FramesPainted(HWND hwnd) const;
    // True when the toolkit has drawn every painted frame onto the window and the X server
    // has it, so another client reading the screen sees what the back buffer holds (tests
    // wait on it before they look at pixels).
    bool FramesOnScreen(HWND hwnd) const;
    // The one tooltip of every window.
    const GtkTooltip& Tooltip() const;
    // While a window that was just shown has its first frame painted but not yet drawn and
    // sent to the server, the message queue's source runs just below GTK's redraw, so the frame
    // reaches the screen before the queue's next message or timer (a device arriving, a page
    // being built); otherwise at its default priority. Later frames keep GTK's own pace.
    void UpdateQueuePriority();

    struct Native;

private:
    // Raises the shown windows that owner owns, and theirs, above it (depth bounds a cycle).
    void RaiseOwnedWindows(HWND owner, int depth = 0);
    GtkTooltip tooltip_;
    std::map<HWND, std::unique_ptr<Native>> windows_;
    Native* grabHolder_ = nullptr;  // the pop-up holding the pointer grab
};

}  // namespace platform::ui
