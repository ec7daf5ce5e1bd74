#include "platform/ui/display/SeatGrabCapture.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/input/KeyMap.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"

namespace platform::ui {

namespace {

const char* GrabStatusText(GdkGrabStatus status) {
    switch (status) {
        case GDK_GRAB_SUCCESS:
            return "success";
        case GDK_GRAB_ALREADY_GRABBED:
            return "another program holds the keyboard or pointer";
        case GDK_GRAB_INVALID_TIME:
            return "invalid time";
        case GDK_GRAB_NOT_VIEWABLE:
            return "the window is not shown";
        case GDK_GRAB_FROZEN:
            return "the seat is frozen by another grab";
        case GDK_GRAB_FAILED:
            return "refused";
    }
    return "unknown status";
}

void OnEvent(GdkEvent* event, gpointer data) {
    if (!static_cast<SeatGrabCaptureSource*>(data)->Filter(event)) {
        gtk_main_do_event(event);
    }
}

// GTK's own handling, which our handler stands in front of while it is installed.
void PassToGtk(GdkEvent* event, gpointer) {
    gtk_main_do_event(event);
}

void OnGrabWindowGone(GtkWidget*, gpointer data) {
    static_cast<SeatGrabCaptureSource*>(data)->Release();
}

GdkSeat* SeatOf(GtkWidget* widget) {
    return gdk_display_get_default_seat(gtk_widget_get_display(widget));
}

}  // namespace

SeatGrabCaptureSource::~SeatGrabCaptureSource() {
    sink_ = nullptr;
    watchers_.clear();
    Release();
    UpdateEventHandler();
    if (&input::GetCaptureSource() == this) {
        input::SetCaptureSource(nullptr);
    }
}

bool SeatGrabCaptureSource::StartKeys(input::CaptureSink* sink, void* window) {
    GtkWindowHost* host = GetGtkWindowHost();
    void* widget = host && window ? host->NativeWindow(static_cast<HWND>(window)) : nullptr;
    if (!sink || !widget) {
        DebugOutput("key capture: no window of ours to grab on\n");
        return false;
    }
    if (widget_ != widget || !grabbed_) {
        Release();
        if (!Grab(widget)) {
            return false;
        }
    }
    sink_ = sink;
    // Modifiers held from before are not known; the records start from none held.
    maker_ = input::KeyRecordMaker();
    UpdateEventHandler();
    return true;
}

void SeatGrabCaptureSource::StopKeys() {
    sink_ = nullptr;
    Release();
    UpdateEventHandler();
}

void SeatGrabCaptureSource::AddMouseWatcher(input::CaptureSink* watcher) {
    if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) {
        watchers_.push_back(watcher);
    }
    UpdateEventHandler();
}

void SeatGrabCaptureSource::RemoveMouseWatcher(input::CaptureSink* watcher) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
    UpdateEventHandler();
}

bool SeatGrabCaptureSource::Grab(void* widgetPointer) {
    auto* widget = static_cast<GtkWidget*>(widgetPointer);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow) {
        DebugOutput("key capture: the window has no native window yet\n");
        return false;
    }
    if (!gdk_window_is_viewable(gdkWindow)) {
        DebugOutput(std::string("key capture: seat grab: ") +
                    GrabStatusText(GDK_GRAB_NOT_VIEWABLE) + "\n");
        return false;
    }
    // Owner events: our own windows keep getting the pointer as usual, so the stop button can
    // be clicked while everything else of the desktop comes to the grab window.
    const GdkGrabStatus status = gdk_seat_grab(SeatOf(widget), gdkWindow, GDK_SEAT_CAPABILITY_ALL,
                                               TRUE, nullptr, nullptr, nullptr, nullptr);
    const bool x11 = GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget));
    if (status != GDK_GRAB_SUCCESS) {
        DebugOutput(std::string("key capture: seat grab: ") + GrabStatusText(status) + "\n");
        if (x11) {
            return false;
        }
        // Where no client may grab (Wayland), the keys that reach our focused window are all
        // there is to capture.
    }
    widget_ = widget;
    gdkWindow_ = gdkWindow;
    grabbed_ = status == GDK_GRAB_SUCCESS;
    g_signal_connect(widget, "unmap", G_CALLBACK(OnGrabWindowGone), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(OnGrabWindowGone), this);
    return true;
}

void SeatGrabCaptureSource::Release() {
    if (!widget_) {
        return;
    }
    auto* widget = static_cast<GtkWidget*>(widget_);
    g_signal_handlers_disconnect_by_data(widget, this);
    if (grabbed_) {
        // Device by device, not the seat: a pop-up of ours may hold the pointer by now, and that
        // grab is the pop-up's to end, while the seat's ungrab would end only the kinds the
        // latest grab took and could leave our keyboard grab behind. Only we grab the keyboard.
        GdkDisplay* display = gtk_widget_get_display(widget);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_device_ungrab(gdk_seat_get_keyboard(seat), GDK_CURRENT_TIME);
        GdkDevice* pointer = gdk_seat_get_pointer(seat);
        GdkWindow* holder = nullptr;
        gboolean ownerEvents = FALSE;
        if (!gdk_device_grab_info_libgtk_only(display, pointer, &holder, &ownerEvents) ||
            holder == gdkWindow_) {
            gdk_device_ungrab(pointer, GDK_CURRENT_TIME);
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
        gdk_display_flush(display);
    }
    grabbed_ = false;
    widget_ = nullptr;
    gdkWindow_ = nullptr;
}

void SeatGrabCaptureSource::UpdateEventHandler() {
    const bool needed = sink_ || !watchers_.empty();
    if (needed == handlerInstalled_) {
        return;
    }
    if (needed) {
        gdk_event_handler_set(OnEvent, this, nullptr);
    } else {
        gdk_event_handler_set(PassToGtk, nullptr, nullptr);
    }
    handlerInstalled_ = needed;
}

bool SeatGrabCaptureSource::Filter(void* gdkEvent) {
    auto* event = static_cast<GdkEvent*>(gdkEvent);
    switch (event->type) {
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE: {
            if (!sink_) {
                return false;
            }
            const guint16 keycode = event->key.hardware_keycode;
            input::KeyHookRecord record;
            const std::uint32_t message =
                keycode < 8 ? 0 : maker_.Make(keycode - 8u, event->type == GDK_KEY_PRESS, record);
            // A key we cannot describe is still kept from our windows while capturing.
            return message == 0 || sink_->OnKey(message, record);
        }
        case GDK_BUTTON_PRESS:
        case GDK_BUTTON_RELEASE: {
            const std::optional<input::ButtonMessage> mapped =
                input::MapButton(event->button.button, event->type == GDK_BUTTON_PRESS);
            if (mapped) {
                input::MouseHookRecord record;
                record.x = static_cast<std::int32_t>(event->button.x_root);
                record.y = static_cast<std::int32_t>(event->button.y_root);
                record.mouseData = static_cast<std::uint32_t>(mapped->xButton) << 16;
                // A copy: a watcher may remove itself while it is told.
                const std::vector<input::CaptureSink*> watchers = watchers_;
                for (input::CaptureSink* watcher : watchers) {
                    watcher->OnMouse(mapped->message, record);
                }
            }
            return IsMeantForOthers(event->button.window, event->button.x, event->button.y);
        }
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
            return IsMeantForOthers(event->button.window, event->button.x, event->button.y);
        case GDK_SCROLL:
            return IsMeantForOthers(event->scroll.window, event->scroll.x, event->scroll.y);
        case GDK_GRAB_BROKEN:
            if (gdkWindow_ && event->any.window == gdkWindow_) {
                // Taken over by another window of ours, or lost (the window became
                // unviewable): either way what is left of ours goes; a grab of another window
                // of ours is left to it.
                Release();
            }
            return false;
        case GDK_UNMAP:
            if (gdkWindow_ && event->any.window == gdkWindow_) {
                Release();
            }
            return false;
        default:
            return false;
    }
}

bool SeatGrabCaptureSource::IsMeantForOthers(void* window, double x, double y) const {
    // Only our grab brings the pointer of other programs to the grab window; a pop-up of ours
    // with its own grab must still hear of presses outside it, which close it.
    if (!grabbed_ || !window || window != gdkWindow_) {
        return false;
    }
    auto* gdkWindow = static_cast<GdkWindow*>(window);
    return x < 0 || y < 0 || x >= gdk_window_get_width(gdkWindow) ||
           y >= gdk_window_get_height(gdkWindow);
}

void InstallSeatGrabCapture() {
    static SeatGrabCaptureSource source;
    input::SetCaptureSource(&source);
}

}  // namespace platform::ui
