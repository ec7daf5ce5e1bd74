#include "platform/ui/display/GtkWindowHost.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/display/CairoPainter.h"
#include "platform/ui/display/GtkTooltip.h"
#include "platform/ui/display/KeyCodes.h"

namespace platform::ui {

constexpr WPARAM kMouseLeftKey = 0x0001;
constexpr WPARAM kMouseRightKey = 0x0002;
constexpr WPARAM kMouseShiftKey = 0x0004;
constexpr WPARAM kMouseControlKey = 0x0008;

struct GtkWindowHost::Native {
    GtkWindowHost* host = nullptr;
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    GtkWidget* window = nullptr;
    GtkIMContext* im = nullptr;
    cairo_surface_t* buffer = nullptr;
    CairoPainter painter;
    GtkTooltip* tooltip = nullptr;
    bool popup = false;
    bool grabbed = false;
    // The pop-up holding the pointer grab, shared by every window of the host (null when none).
    Native** grabHolder = nullptr;
    // A press that only closed a pop-up: its release goes nowhere either.
    bool swallowRelease = false;
    // The toolkit holds the mouse capture; a leave seen meanwhile waits for its release.
    bool captured = false;
    bool leftWhileCaptured = false;
    int frames = 0;
    // The last frame the toolkit has drawn onto the window (frames at its last draw).
    int framesDrawn = 0;
    // The last frame drawn and sent to the server (after GTK's paint that drew it).
    int framesSent = 0;
    // Shown, and its first frame since is not on its way to the server yet.
    bool presenting = false;
    GdkFrameClock* frameClock = nullptr;
    // Hover tracking: after the pointer has rested on the window for the hover time the window
    // gets WM_MOUSEHOVER at that point. Each move starts the time again; no timer runs while
    // the pointer is still after a hover, or outside the window.
    guint hoverTimer = 0;
    POINT hoverPoint{};
    WPARAM hoverKeys = 0;
};

namespace {

using Native = GtkWindowHost::Native;

void Post(Native* native, UINT msg, WPARAM wParam, LPARAM lParam) {
    MessageQueue::Instance().Post(native->hwnd, msg, wParam, lParam);
}

WPARAM MouseKeys(guint state) {
    WPARAM keys = 0;
    keys |= (state & GDK_BUTTON1_MASK) ? kMouseLeftKey : 0;
    keys |= (state & GDK_BUTTON3_MASK) ? kMouseRightKey : 0;
    keys |= (state & GDK_SHIFT_MASK) ? kMouseShiftKey : 0;
    keys |= (state & GDK_CONTROL_MASK) ? kMouseControlKey : 0;
    return keys;
}

LPARAM PointParam(POINT pt) {
    return MAKELPARAM(pt.x, pt.y);
}

// Where a pointer event happened in the window. A press or move that a pop-up's grab brings
// to it can come with the point where it landed in another window of ours, so a pop-up's
// point is taken from the screen and the pop-up's own place, where we put it.
template <typename Event>
POINT ClientPoint(const Native* native, const Event* event) {
    RECT place;
    if (native->popup && GetWindowRect(native->hwnd, &place)) {
        return POINT{static_cast<int>(event->x_root) - place.left,
                     static_cast<int>(event->y_root) - place.top};
    }
    return POINT{static_cast<int>(event->x), static_cast<int>(event->y)};
}

// The back buffer follows the window's client size; what it held stays where it was, and the
// toolkit repaints the whole window after a size change anyway.
void FitBuffer(Native* native) {
    RECT client;
    if (!GetClientRect(native->hwnd, &client)) {
        return;
    }
    const int width = std::max(1, client.Width());
    const int height = std::max(1, client.Height());
    if (native->buffer && cairo_image_surface_get_width(native->buffer) == width &&
        cairo_image_surface_get_height(native->buffer) == height) {
        return;
    }
    cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (native->buffer) {
        cairo_t* cr = cairo_create(buffer);
        cairo_set_source_surface(cr, native->buffer, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(native->buffer);
    }
    native->buffer = buffer;
    native->painter.SetTarget(buffer);
}

void Grab(Native* native) {
    GdkWindow* gdkWindow = gtk_widget_get_window(native->window);
    if (!gdkWindow || native->grabbed) {
        return;
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
    native->grabbed = gdk_seat_grab(seat, gdkWindow, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE,
                                    nullptr, nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
    if (native->grabbed) {
        *native->grabHolder = native;
    } else {
        DebugOutput("pop-up: pointer grab refused; it closes only when chosen from\n");
    }
}

void Ungrab(Native* native) {
    if (!native->grabbed) {
        return;
    }
    native->grabbed = false;
    if (*native->grabHolder == native) {
        *native->grabHolder = nullptr;
    }
    GdkDisplay* display = gtk_widget_get_display(native->window);
    gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

// Shows the places a frame repainted: only they are drawn again from the buffer (OnDraw).
void ShowParts(Native* native, const std::vector<RECT>& parts) {
    for (const RECT& rc : parts) {
        gtk_widget_queue_draw_area(native->window, rc.left, rc.top, rc.Width(), rc.Height());
    }
}

// GDK holds each frame of an X window until the window manager says it drew the last one
// (_NET_WM_FRAME_DRAWN). With no window manager that says so there is nothing to wait for, yet
// GDK then asks the X server for the window manager at the end of every frame, a round trip
// whose empty answer it does not keep; the synchronisation is switched off for such a screen.
void SyncFramesOnlyWithAWindowManager(GdkWindow* gdkWindow) {
    if (!GDK_IS_X11_WINDOW(gdkWindow)) {
        return;
    }
    if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(gdkWindow),
                                             gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN"))) {
        gdk_x11_window_set_frame_sync_enabled(gdkWindow, FALSE);
    }
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* native = static_cast<Native*>(data);
    if (native->buffer) {
        cairo_set_source_surface(cr, native->buffer, 0, 0);
        cairo_paint(cr);
    }
    native->framesDrawn = native->frames;
    return TRUE;
}

// After GTK's paint has drawn the window: a window's first frame since it was shown goes to the
// server at once, not when the queue next lets GTK flush.
void OnAfterPaint(GdkFrameClock*, gpointer data) {
    auto* native = static_cast<Native*>(data);
    if (native->framesSent == native->framesDrawn) {
        return;
    }
    native->framesSent = native->framesDrawn;
    if (native->presenting && native->framesSent == native->frames) {
        native->presenting = false;
        gdk_display_flush(gtk_widget_get_display(native->window));
        native->host->UpdateQueuePriority();
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    Post(static_cast<Native*>(data), WM_CLOSE, 0, 0);
    return TRUE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    bool sized = false;
    bool moved = false;
    WindowTable::Instance().Update(native->hwnd, [&](WindowState& state) {
        // Pop-ups stay where the toolkit put them; a window manager moves the others.
        const int x = native->popup ? state.rect.left : event->x;
        const int y = native->popup ? state.rect.top : event->y;
        moved = x != state.rect.left || y != state.rect.top;
        sized = event->width != state.rect.Width() || event->height != state.rect.Height();
        state.rect = RECT{x, y, x + event->width, y + event->height};
    });
    if (moved) {
        Post(native, WM_MOVE, 0, MAKELPARAM(event->x, event->y));
    }
    if (sized) {
        Post(native, WM_SIZE, 0, MAKELPARAM(event->width, event->height));
        InvalidateRect(native->hwnd, nullptr, false);
    }
    return FALSE;
}

// The system's default hover time.
constexpr guint kHoverTimeMs = 400;

void StopHoverTimer(Native* native) {
    if (native->hoverTimer != 0) {
        g_source_remove(native->hoverTimer);
        native->hoverTimer = 0;
    }
}

gboolean OnHoverTime(gpointer data) {
    auto* native = static_cast<Native*>(data);
    native->hoverTimer = 0;
    Post(native, WM_MOUSEHOVER, native->hoverKeys, PointParam(native->hoverPoint));
    return G_SOURCE_REMOVE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    const POINT pt = ClientPoint(native, event);
    Post(native, WM_MOUSEMOVE, MouseKeys(event->state), PointParam(pt));
    if (!native->popup) {
        StopHoverTimer(native);
        native->hoverPoint = pt;
        native->hoverKeys = MouseKeys(event->state);
        native->hoverTimer = g_timeout_add(kHoverTimeMs, &OnHoverTime, native);
    }
    if ((event->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) == 0) {
        native->tooltip->OnMotion(native->hwnd, native->window, pt,
                                  static_cast<int>(event->x_root),
                                  static_cast<int>(event->y_root));
    }
    return TRUE;
}

// A pop-up never holds the keyboard focus, so losing activation is also where it loses the
// focus (pop-ups close on either).
void PressedOutside(Native* popup) {
    Post(popup, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    Post(popup, WM_KILLFOCUS, 0, 0);
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    const POINT pt = ClientPoint(native, event);
    native->tooltip->OnPress(native->hwnd);
    native->swallowRelease = false;
    Native* holder = *native->grabHolder;
    if (holder && holder != native) {
        // The grab lets our own windows see their presses. Which one gets a press while a
        // pop-up holds it depends on whether the release of the press that opened the pop-up
        // came before or after the grab: either way the press only closes the pop-up.
        PressedOutside(holder);
        native->swallowRelease = true;
        return TRUE;
    }
    if (native->popup) {
        const int width = gtk_widget_get_allocated_width(widget);
        const int height = gtk_widget_get_allocated_height(widget);
        if (pt.x < 0 || pt.y < 0 || pt.x >= width || pt.y >= height) {
            PressedOutside(native);
            return TRUE;
        }
    }
    const WPARAM keys = MouseKeys(event->state);
    if (event->button == GDK_BUTTON_PRIMARY) {
        if (event->type == GDK_2BUTTON_PRESS) {
            Post(native, WM_LBUTTONDBLCLK, keys | kMouseLeftKey, PointParam(pt));
            return TRUE;
        }
        if (event->type != GDK_BUTTON_PRESS) {
            return TRUE;
        }
        // The move must start with the press itself, so the caption is asked here.
        CPaintManagerUI* manager = CPaintManagerUI::FromWindow(native->hwnd);
        if (!native->popup && manager && manager->IsCaptionPoint(pt)) {
            gtk_window_begin_move_drag(GTK_WINDOW(native->window), event->button,
                                       static_cast<int>(event->x_root),
                                       static_cast<int>(event->y_root), event->time);
            return TRUE;
        }
        Post(native, WM_LBUTTONDOWN, keys | kMouseLeftKey, PointParam(pt));
    } else if (event->button == GDK_BUTTON_SECONDARY && event->type == GDK_BUTTON_PRESS) {
        Post(native, WM_RBUTTONDOWN, keys | kMouseRightKey, PointParam(pt));
    }
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    if (native->swallowRelease) {
        native->swallowRelease = false;
        return TRUE;
    }
    const WPARAM keys = MouseKeys(event->state) & ~(kMouseLeftKey | kMouseRightKey);
    const POINT pt = ClientPoint(native, event);
    if (event->button == GDK_BUTTON_PRIMARY) {
        Post(native, WM_LBUTTONUP, keys, PointParam(pt));
    } else if (event->button == GDK_BUTTON_SECONDARY) {
        Post(native, WM_RBUTTONUP, keys, PointParam(pt));
    }
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    constexpr int kWheelDelta = 120;
    int delta = 0;
    if (event->direction == GDK_SCROLL_UP) {
        delta = kWheelDelta;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        delta = -kWheelDelta;
    } else if (event->direction == GDK_SCROLL_SMOOTH) {
        delta = static_cast<int>(-event->delta_y * kWheelDelta);
    }
    if (delta != 0) {
        auto* native = static_cast<Native*>(data);
        Post(native, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeys(event->state)), delta),
             PointParam(ClientPoint(native, event)));
    }
    return TRUE;
}

// A drag holds X's implicit grab, so the capturing window keeps getting the moves and the
// button-up outside it; its leave is told only once the capture ends, as the toolkit expects.
// A release outside the window ends the grab with a leave of mode "ungrab".
gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    if (event->detail == GDK_NOTIFY_INFERIOR) {
        return TRUE;
    }
    if (event->mode == GDK_CROSSING_NORMAL || event->mode == GDK_CROSSING_UNGRAB) {
        StopHoverTimer(native);
        native->tooltip->OnLeave(native->hwnd);
        if (native->captured) {
            native->leftWhileCaptured = true;
        } else {
            Post(native, WM_MOUSELEAVE, 0, 0);
        }
    }
    return TRUE;
}

gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    if (event->detail != GDK_NOTIFY_INFERIOR) {
        native->leftWhileCaptured = false;
    }
    return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    native->tooltip->OnPress(native->hwnd);
    const WPARAM vk = VirtualKeyFromKeyval(event->keyval);
    if (vk != 0) {
        Post(native, WM_KEYDOWN, vk, 1);
    }
    // Characters come from the input method's commits (CJK composition included).
    gtk_im_context_filter_keypress(native->im, event);
    return TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* native = static_cast<Native*>(data);
    gtk_im_context_filter_keypress(native->im, event);
    const WPARAM vk = VirtualKeyFromKeyval(event->keyval);
    if (vk != 0) {
        Post(native, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    }
    return TRUE;
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
    auto* native = static_cast<Native*>(data);
    for (wchar_t ch : WideFromUtf8(text ? text : "")) {
        Post(native, WM_CHAR, static_cast<WPARAM>(ch), 1);
    }
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* native = static_cast<Native*>(data);
    gtk_im_context_focus_in(native->im);
    Post(native, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    Post(native, WM_SETFOCUS, 0, 0);
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* native = static_cast<Native*>(data);
    gtk_im_context_focus_out(native->im);
    Post(native, WM_KILLFOCUS, 0, 0);
    Post(native, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    return FALSE;
}

}  // namespace

GtkWindowHost::GtkWindowHost() = default;

GtkWindowHost::~GtkWindowHost() {
    while (!windows_.empty()) {
        OnDestroy(windows_.begin()->first);
    }
}

bool GtkWindowHost::OnCreate(HWND hwnd, const WindowState& state) {
    if ((state.style & WS_CHILD) != 0) {
        return true;
    }
    auto native = std::make_unique<Native>();
    native->host = this;
    native->hwnd = hwnd;
    native->tooltip = &tooltip_;
    native->grabHolder = &grabHolder_;
    native->popup = (state.exStyle & WS_EX_TOOLWINDOW) != 0;
    GtkWidget* window = gtk_window_new(native->popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    if (!window) {
        return false;
    }
    native->window = window;
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    gtk_window_set_decorated(gtkWindow, FALSE);
    gtk_widget_set_app_paintable(window, TRUE);
    gtk_window_set_title(gtkWindow, Utf8FromWide(state.title).c_str());
    if (native->popup) {
        gtk_window_set_type_hint(gtkWindow, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
    }
    native->owner = state.owner;
    if (state.owner) {
        auto owner = windows_.find(state.owner);
        if (owner != windows_.end()) {
            gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(owner->second->window));
        }
    }
    gtk_window_set_default_size(gtkWindow, std::max(1, state.rect.Width()),
                                std::max(1, state.rect.Height()));
    gtk_window_move(gtkWindow, state.rect.left, state.rect.top);
    gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                      GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                      GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_KEY_PRESS_MASK |
                                      GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                                      GDK_STRUCTURE_MASK);
    gtk_widget_realize(window);
    if (!gtk_widget_get_window(window)) {
        gtk_widget_destroy(window);
        return false;
    }
    SyncFramesOnlyWithAWindowManager(gtk_widget_get_window(window));
    native->im = gtk_im_multicontext_new();
    gtk_im_context_set_client_window(native->im, gtk_widget_get_window(window));
    Native* raw = native.get();
    g_signal_connect(native->im, "commit", G_CALLBACK(OnCommit), raw);
    g_signal_connect(window, "draw", G_CALLBACK(OnDraw), raw);
    native->frameClock = gtk_widget_get_frame_clock(window);
    if (native->frameClock) {
        g_signal_connect(native->frameClock, "after-paint", G_CALLBACK(OnAfterPaint), raw);
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), raw);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), raw);
    g_signal_connect(window, "motion-notify-event", G_CALLBACK(OnMotion), raw);
    g_signal_connect(window, "button-press-event", G_CALLBACK(OnButtonPress), raw);
    g_signal_connect(window, "button-release-event", G_CALLBACK(OnButtonRelease), raw);
    g_signal_connect(window, "scroll-event", G_CALLBACK(OnScroll), raw);
    g_signal_connect(window, "leave-notify-event", G_CALLBACK(OnLeave), raw);
    g_signal_connect(window, "enter-notify-event", G_CALLBACK(OnEnter), raw);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), raw);
    g_signal_connect(window, "key-release-event", G_CALLBACK(OnKeyRelease), raw);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(OnFocusIn), raw);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(OnFocusOut), raw);
    native->painter.SetFrameHooks([raw] { FitBuffer(raw); },
                                  [this, raw](const std::vector<RECT>& parts) {
                                      ++raw->frames;
                                      ShowParts(raw, parts);
                                      UpdateQueuePriority();
                                  });
    windows_[hwnd] = std::move(native);
    return true;
}

void GtkWindowHost::OnDestroy(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    std::unique_ptr<Native> native = std::move(it->second);
    windows_.erase(it);
    StopHoverTimer(native.get());
    tooltip_.OnLeave(hwnd);
    Ungrab(native.get());
    g_signal_handlers_disconnect_by_data(native->window, native.get());
    if (native->frameClock) {
        g_signal_handlers_disconnect_by_data(native->frameClock, native.get());
    }
    g_signal_handlers_disconnect_by_data(native->im, native.get());
    gtk_im_context_set_client_window(native->im, nullptr);
    g_object_unref(native->im);
    gtk_widget_destroy(native->window);
    native->painter.SetTarget(nullptr);
    if (native->buffer) {
        cairo_surface_destroy(native->buffer);
    }
    UpdateQueuePriority();
}

void GtkWindowHost::OnShow(HWND hwnd, int showCommand, bool visible) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    Native* native = it->second.get();
    GtkWindow* window = GTK_WINDOW(native->window);
    if (!visible) {
        tooltip_.OnLeave(hwnd);
        Ungrab(native);
        gtk_widget_hide(native->window);
        native->presenting = false;
        UpdateQueuePriority();
        return;
    }
    native->presenting = native->presenting || !gtk_widget_get_visible(native->window);
    switch (showCommand) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            gtk_window_iconify(window);
            return;
        case SW_SHOWMAXIMIZED:
            gtk_window_maximize(window);
            break;
        case SW_RESTORE:
            gtk_window_deiconify(window);
            gtk_window_unmaximize(window);
            break;
        default:
            break;
    }
    if (showCommand == SW_SHOWNOACTIVATE || native->popup) {
        gtk_window_set_focus_on_map(window, FALSE);
        gtk_widget_show(native->window);
    } else {
        gtk_window_present(window);
    }
    // GTK places a window shown again where its last configure notify put it, not where it was
    // moved while hidden (when that notify came in while the window was hidden): the window
    // goes where the toolkit has it.
    RECT place;
    if (!native->popup && GetWindowRect(hwnd, &place)) {
        gtk_window_move(window, place.left, place.top);
    }
    RaiseOwnedWindows(hwnd);
    // The server maps and places the window while the toolkit paints its first frame, so the
    // window's configure notify, which GTK waits for before it draws, is there when the frame is.
    gdk_display_flush(gtk_widget_get_display(native->window));
    if (native->popup) {
        Grab(native);
    }
}

void GtkWindowHost::OnPlace(HWND hwnd, const RECT& rect, bool moved, bool sized) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    GtkWindow* window = GTK_WINDOW(it->second->window);
    if (moved) {
        gtk_window_move(window, rect.left, rect.top);
    }
    if (sized) {
        gtk_window_set_default_size(window, std::max(1, rect.Width()), std::max(1, rect.Height()));
        gtk_window_resize(window, std::max(1, rect.Width()), std::max(1, rect.Height()));
    }
}

void GtkWindowHost::OnTitle(HWND hwnd, std::wstring_view title) {
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) {
        gtk_window_set_title(GTK_WINDOW(it->second->window), Utf8FromWide(title).c_str());
    }
}

void GtkWindowHost::OnOwner(HWND hwnd, HWND owner) {
    auto it = windows_.find(hwnd);
    auto ownerIt = windows_.find(owner);
    if (it != windows_.end()) {
        it->second->owner = owner;
        gtk_window_set_transient_for(
            GTK_WINDOW(it->second->window),
            ownerIt != windows_.end() ? GTK_WINDOW(ownerIt->second->window) : nullptr);
    }
}

void GtkWindowHost::OnTopMost(HWND hwnd, bool topmost) {
    auto it = windows_.find(hwnd);
    if (it != windows_.end() && !it->second->popup) {
        gtk_window_set_keep_above(GTK_WINDOW(it->second->window), topmost);
    }
}

void GtkWindowHost::OnEnable(HWND hwnd, bool enabled) {
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) {
        // A disabled window (the owner of a modal box) takes no input.
        gtk_widget_set_sensitive(it->second->window, enabled);
    }
}

void GtkWindowHost::OnInvalidate(HWND, const RECT&) {
    // The toolkit paints from its queue; the painted region is shown at the end of the frame.
}

void GtkWindowHost::OnCapture(HWND hwnd, bool captured) {
    // X gives the window an implicit grab while a button is held: every move and the button-up
    // reach it wherever the pointer goes, as a capture does. Without a held button a capture
    // covers only the window itself, so no grab of our own is taken (none can be left behind
    // to lock the desktop's pointer); pop-ups take their own grab when shown.
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    Native* native = it->second.get();
    native->captured = captured;
    if (!captured && native->leftWhileCaptured) {
        native->leftWhileCaptured = false;
        Post(native, WM_MOUSELEAVE, 0, 0);
    }
}

const GtkTooltip& GtkWindowHost::Tooltip() const {
    return tooltip_;
}

void GtkWindowHost::OnCursor(HWND hwnd, std::string_view name) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return;
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(it->second->window);
    if (!gdkWindow) {
        return;
    }
    GdkCursor* cursor =
        gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), std::string(name).c_str());
    gdk_window_set_cursor(gdkWindow, cursor);
    if (cursor) {
        g_object_unref(cursor);
    }
}

IPainter* GtkWindowHost::PainterFor(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second->painter;
}

bool GtkWindowHost::PointerPosition(POINT* point) {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer || !point) {
        return false;
    }
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    *point = POINT{x, y};
    return true;
}

void* GtkWindowHost::NativeWindow(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second->window;
}

// A window's own windows stay above it, as owned windows do: showing or raising the main window
// (at every device that arrives) must not bury its open settings window or menu, which are
// pop-ups the server stacks only by the order they were raised in.
void GtkWindowHost::RaiseOwnedWindows(HWND owner, int depth) {
    if (depth > 8) {
        return;
    }
    for (const auto& [hwnd, native] : windows_) {
        if (native->owner != owner || hwnd == owner || !gtk_widget_get_visible(native->window)) {
            continue;
        }
        if (GdkWindow* window = gtk_widget_get_window(native->window)) {
            gdk_window_raise(window);
        }
        RaiseOwnedWindows(hwnd, depth + 1);
    }
}

void GtkWindowHost::UpdateQueuePriority() {
    bool waiting = false;
    for (const auto& [hwnd, native] : windows_) {
        if (native->presenting && native->frames != native->framesSent &&
            gtk_widget_get_mapped(native->window)) {
            waiting = true;
            break;
        }
    }
    MessageQueue::Instance().SetSourcePriority(waiting ? GDK_PRIORITY_REDRAW + 1
                                                       : G_PRIORITY_DEFAULT);
}

int GtkWindowHost::FramesPainted(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? 0 : it->second->frames;
}

bool GtkWindowHost::FramesOnScreen(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second->framesDrawn != it->second->frames) {
        return false;
    }
    // The drawing may still sit in our connection's queue: a round trip hands it to the server.
    gdk_display_sync(gtk_widget_get_display(it->second->window));
    return true;
}

}  // namespace platform::ui
