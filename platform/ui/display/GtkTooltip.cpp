/*
 * Turns pointer motion into one delayed pop-up window. OnMotion records the window, the client
 * point and the screen point, then restarts a single timer. When it fires, OnTimeout finds the
 * control at that point and hands its text and box to Show, which lays out the text, places the
 * pop-up and makes it visible; OnDraw paints from the layout and padding that Show stored. hwnd_
 * says which window the stored state belongs to, so a press or leave from another window is
 * ignored.
 */
#include "platform/ui/display/GtkTooltip.h"

#include <algorithm>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/CPaintManagerUI.h"

namespace platform::ui {

namespace {

// The theme's raised surface, border and text colours (data/skin/README.md).
constexpr double kBackground[3] = {0x26 / 255.0, 0x2A / 255.0, 0x33 / 255.0};
constexpr double kBorder[3] = {0x36 / 255.0, 0x3C / 255.0, 0x48 / 255.0};
constexpr double kText[3] = {0xE7 / 255.0, 0xE9 / 255.0, 0xEE / 255.0};
// Sizes at 96 DPI: the theme's body text, the room around it, the widest tip before it wraps,
// and how far below the pointer's hot spot the tip starts (clear of the arrow cursor).
constexpr int kFontPx = 12;
constexpr int kPaddingPx = 6;
constexpr int kMaxWidthPx = 360;
constexpr int kBelowPointerPx = 20;

// Integer division truncates: 6 px at 120 DPI is 7.5 and becomes 7. The floor of 1 keeps a small
// size from disappearing at a low DPI.
int Scaled(int px, int dpi) {
    return std::max(1, px * dpi / 96);
}

// A control's tooltip; a control without one shows its user tool title and text (a device
// page's key names), one to a line.
std::wstring ShownToolTip(const CControlUI& control) {
    std::wstring text = control.GetToolTip();
    if (text.empty()) {
        text = control.GetUserToolTitle();
        const std::wstring more = control.GetUserToolText();
        if (!more.empty()) {
            // The line break goes in only after a title, so a text without one does not start with
            // an empty line.
            text += text.empty() ? more : L"\n" + more;
        }
    }
    return text;
}

}  // namespace

GtkTooltip::~GtkTooltip() {
    // The timeout holds a raw pointer to this object, so it has to be removed before the members
    // go.
    StopTimer();
    if (layout_) {
        g_object_unref(layout_);
    }
    if (popup_) {
        gtk_widget_destroy(popup_);
    }
}

void GtkTooltip::StopTimer() {
    if (timer_ != 0) {
        g_source_remove(timer_);
        timer_ = 0;
    }
}

void GtkTooltip::OnMotion(HWND hwnd, GtkWidget* window, POINT client, int rootX, int rootY) {
    // pressedOn_ is in client pixels of the previous window and means nothing in the new one.
    if (hwnd != hwnd_) {
        Hide();
        pressedOn_ = RECT{};
    }
    // Moves inside the shown control's box end here, so the tip stays where it was put and no
    // timer starts.
    if (IsShown() && shownFor_.Contains(client)) {
        return;
    }
    Hide();
    if (!pressedOn_.Contains(client)) {
        pressedOn_ = RECT{};
    }
    hwnd_ = hwnd;
    owner_ = window;
    client_ = client;
    rootX_ = rootX;
    rootY_ = rootY;
    // The delay starts again with every move, so the tip comes once the pointer rests.
    StopTimer();
    timer_ = g_timeout_add(kHoverDelayMs, &GtkTooltip::OnTimeout, this);
}

void GtkTooltip::OnPress(HWND hwnd) {
    if (hwnd != hwnd_) {
        return;
    }
    StopTimer();
    if (IsShown()) {
        // The box must be read before Hide() below empties shownFor_. With no tip up, the control
        // is looked up at the last recorded motion point, since a press brings no position of its
        // own.
        pressedOn_ = shownFor_;
    } else if (CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd)) {
        if (CControlUI* control = manager->FindControl(client_)) {
            pressedOn_ = control->GetPos();
        }
    }
    Hide();
}

void GtkTooltip::OnLeave(HWND hwnd) {
    if (hwnd != hwnd_) {
        return;
    }
    StopTimer();
    Hide();
    if (popup_) {
        gtk_window_set_transient_for(GTK_WINDOW(popup_), nullptr);
    }
    hwnd_ = nullptr;
    // owner_ is a bare pointer that Show would use as the transient parent, so it is not kept past
    // the window's hiding or destruction.
    owner_ = nullptr;
    pressedOn_ = RECT{};
}

gboolean GtkTooltip::OnTimeout(gpointer data) {
    auto* self = static_cast<GtkTooltip*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; otherwise StopTimer
    // would later remove a source that no longer exists.
    self->timer_ = 0;
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(self->hwnd_);
    CControlUI* control = manager ? manager->FindControl(self->client_) : nullptr;
    if (control && !self->pressedOn_.Contains(self->client_)) {
        const std::wstring text = ShownToolTip(*control);
        if (!text.empty()) {
            self->Show(text, control->GetPos(), manager->GetDPI());
        }
    }
    return G_SOURCE_REMOVE;
}

gboolean GtkTooltip::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* self = static_cast<GtkTooltip*>(data);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, kBorder[0], kBorder[1], kBorder[2]);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, kBackground[0], kBackground[1], kBackground[2]);
    // The whole area was filled with the border colour; insetting by 1 pixel leaves a frame, so a
    // 100 x 30 tip has a 98 x 28 background.
    cairo_rectangle(cr, 1, 1, width - 2, height - 2);
    cairo_fill(cr);
    if (self->layout_) {
        cairo_set_source_rgb(cr, kText[0], kText[1], kText[2]);
        cairo_move_to(cr, self->padding_, self->padding_);
        pango_cairo_show_layout(cr, self->layout_);
    }
    return TRUE;
}

void GtkTooltip::Show(const std::wstring& text, const RECT& controlBox, int dpi) {
    if (!popup_) {
        popup_ = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_type_hint(GTK_WINDOW(popup_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_widget_set_app_paintable(popup_, TRUE);
        g_signal_connect(popup_, "draw", G_CALLBACK(&GtkTooltip::OnDraw), this);
    }
    if (layout_) {
        g_object_unref(layout_);
    }
    layout_ = gtk_widget_create_pango_layout(popup_, nullptr);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans");
    // An absolute size is in device units, so Pango does not apply its own font resolution on top
    // of the DPI scaling done here.
    pango_font_description_set_absolute_size(font, Scaled(kFontPx, dpi) * PANGO_SCALE);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
    // This is only the wrapping limit. The window is sized from the measured text, so a short tip
    // stays narrow.
    pango_layout_set_width(layout_, Scaled(kMaxWidthPx, dpi) * PANGO_SCALE);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    const std::string utf8 = Utf8FromWide(text);
    pango_layout_set_text(layout_, utf8.c_str(), static_cast<int>(utf8.size()));
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout_, &textWidth, &textHeight);
    padding_ = Scaled(kPaddingPx, dpi);
    const int width = textWidth + 2 * padding_;
    const int height = textHeight + 2 * padding_;

    // Below the pointer, kept on the monitor under it; above the pointer when there is no
    // room below.
    int x = rootX_;
    int y = rootY_ + Scaled(kBelowPointerPx, dpi);
    GdkDisplay* display = gtk_widget_get_display(popup_);
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, rootX_, rootY_)) {
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        // With a work area ending at 1080, the pointer at 1060, 96 DPI and a tip 30 high, y starts
        // at 1080 and 1110 does not fit, so the tip goes to 1060 - 30 - 2 = 1028.
        if (y + height > area.y + area.height) {
            y = rootY_ - height - Scaled(2, dpi);
        }
        // std::clamp needs its lower bound to be no greater than its upper one; the inner max
        // keeps that true for a tip wider than the work area, which then starts at the left edge.
        x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
        y = std::max(y, area.y);
    }
    if (owner_) {
        gtk_window_set_transient_for(GTK_WINDOW(popup_), GTK_WINDOW(owner_));
    }
    gtk_window_resize(GTK_WINDOW(popup_), width, height);
    gtk_window_move(GTK_WINDOW(popup_), x, y);
    text_ = text;
    shownFor_ = controlBox;
    gtk_widget_show(popup_);
    gtk_widget_queue_draw(popup_);
}

void GtkTooltip::Hide() {
    if (popup_ && gtk_widget_get_visible(popup_)) {
        gtk_widget_hide(popup_);
    }
    text_.clear();
    shownFor_ = RECT{};
}

}  // namespace platform::ui
