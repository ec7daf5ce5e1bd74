#pragma once
// The tooltip of the display. When the pointer rests on a control with a tooltip text (or,
// without one, a user tool title or text) for the hover delay, a small GTK pop-up shows the
// text below the pointer (above it near the bottom of the monitor), in the theme's colours and
// the window's DPI. It goes when the pointer leaves the control's box or the window, on a
// button press and on a key; after a press it stays away until the pointer has left that
// control. The window host feeds it the native pointer events; the control and its text are
// read from the window's paint manager when the delay ends (the loop is between messages
// then). No timer runs while the pointer is still. UI thread only.

#include <gtk/gtk.h>

#include <string>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class GtkTooltip {
public:
    static constexpr int kHoverDelayMs = 500;

    GtkTooltip() = default;
    ~GtkTooltip();
    GtkTooltip(const GtkTooltip&) = delete;
    GtkTooltip& operator=(const GtkTooltip&) = delete;

    // The pointer moved to a client point of a window (rootX/rootY on the screen).
    void OnMotion(HWND hwnd, GtkWidget* window, POINT client, int rootX, int rootY);
    // A button went down or a key was pressed in a window.
    void OnPress(HWND hwnd);
    // The pointer left a window, or the window is hidden or destroyed.
    void OnLeave(HWND hwnd);

    bool IsShown() const { return popup_ && gtk_widget_get_visible(popup_); }
    const std::wstring& ShownText() const { return text_; }

private:
    static gboolean OnTimeout(gpointer data);
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
    void Show(const std::wstring& text, const RECT& controlBox, int dpi);
    void Hide();
    void StopTimer();

    HWND hwnd_ = nullptr;
    GtkWidget* owner_ = nullptr;
    POINT client_{};
    int rootX_ = 0;
    int rootY_ = 0;
    guint timer_ = 0;
    GtkWidget* popup_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::wstring text_;
    // The box (client pixels of hwnd_) of the control the tip is shown for, and of the control
    // a press hid it on.
    RECT shownFor_{};
    RECT pressedOn_{};
    int padding_ = 0;
};

}  // namespace platform::ui
