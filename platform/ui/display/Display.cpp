/*
 * Starts GTK and ties the desktop to the toolkit: monitor changes and logind's sleep signal become
 * posted window messages, and window handles are turned into monitor rectangles or X ids. The
 * pointer g_host is the shared state. InitDisplay sets it once GTK has opened the display, and the
 * lookups go through it to find the widget behind a handle. Before that the rectangle queries fall
 * back to the system metrics and the X id is 0.
 */
#include "platform/ui/display/Display.h"

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/display/GtkDialogHosts.h"
#include "platform/ui/display/GtkTrayHost.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "platform/ui/display/SeatGrabCapture.h"

namespace platform::ui {

namespace {

// Points at a static inside InitDisplay, so it is not freed here; null means the display has not
// been opened.
GtkWindowHost* g_host = nullptr;

// Falls through in steps: the monitor under the window, then the primary one, then monitor 0 when
// the desktop names no primary. A widget that is not yet realized has no GdkWindow and takes the
// same fallback. The result can still be null, so callers must check it.
GdkMonitor* MonitorOf(HWND hwnd) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        return nullptr;
    }
    if (g_host) {
        if (auto* widget = static_cast<GtkWidget*>(g_host->NativeWindow(hwnd))) {
            if (GdkWindow* window = gtk_widget_get_window(widget)) {
                return gdk_display_get_monitor_at_window(display, window);
            }
        }
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return primary ? primary : gdk_display_get_monitor(display, 0);
}

// GDK gives a corner and a size, RECT wants edges: x 1920 with width 1280 becomes left 1920, right
// 3200.
RECT FromGdk(const GdkRectangle& r) {
    return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Passes on the size without the monitor's origin; with no monitor the size told earlier stays in
// force.
void TellScreenSize() {
    if (GdkMonitor* monitor = MonitorOf(nullptr)) {
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        SetScreenSize(geometry.width, geometry.height);
    }
}

// The new size is stored before the loop because the messages are filled from GetSystemMetrics. As
// in Win32, wParam is the colour depth and lParam packs width in the low word and height in the
// high word. Posting lets windows react from the message loop rather than inside GDK's signal.
void OnMonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer) {
    TellScreenSize();
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        PostMessage(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN),
                                                           GetSystemMetrics(SM_CYSCREEN)));
    }
}

// logind's PrepareForSleep(true) comes before a suspend, (false) after the resume.
void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer) {
    gboolean sleeping = FALSE;
    // The signature is checked first because g_variant_get requires a value that matches its
    // format string.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
        return;
    }
    g_variant_get(parameters, "(b)", &sleeping);
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        PostMessage(hwnd, WM_POWERBROADCAST, sleeping ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC, 0);
    }
}

// Without a system bus (containers, CI) the program runs on without power messages.
void WatchSleep() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        DebugOutput(std::string("suspend and resume: no system bus (") +
                    (error ? error->message : "unknown") + "); running without them\n");
        if (error) {
            g_error_free(error);
        }
        return;
    }
    // GDBus delivers the signal through the main context of the subscribing thread, so the
    // callback runs there once that context is iterated. The subscription is not removed, and the
    // reference to the bus is kept with it.
    g_dbus_connection_signal_subscribe(bus, "org.freedesktop.login1",
                                       "org.freedesktop.login1.Manager", "PrepareForSleep",
                                       "/org/freedesktop/login1", nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnPrepareForSleep, nullptr,
                                       nullptr);
}

}  // namespace

// A second call returns true at once. A failed one leaves g_host null, so a later call tries
// again. The environment is set before the font thread starts and before GTK reads it.
bool InitDisplay(std::string* message) {
    if (g_host) {
        return true;
    }
    // The toolkit scales by the window's DPI itself; GDK scaling on top would scale twice.
    setenv("GDK_SCALE", "1", 1);
    setenv("GDK_DPI_SCALE", "1", 1);
    // Everything is drawn with cairo in memory. Without this GDK probes OpenGL when the display
    // opens, which loads the system's GL driver (with a software one, LLVM: tens of megabytes
    // resident and a slower start) for nothing. Left as the user set it when set.
    setenv("GDK_GL", "disable", 0);
    // Fontconfig reads its configuration and caches before the first text is drawn; that work
    // runs beside GTK's start-up instead of after it (FcInit is safe on any thread).
    std::thread fonts([] { FcInit(); });
    const bool opened = gtk_init_check(nullptr, nullptr);
    // Joined ahead of the failure return too: destroying a std::thread that is still joinable ends
    // the program.
    fonts.join();
    if (!opened) {
        if (message) {
            const char* name = getenv("DISPLAY");
            *message = std::string("cannot open the display") +
                       (name && *name ? std::string(" \"") + name + "\"" : std::string()) +
                       ": run on a desktop, or under Xvfb (scripts/run does that)";
        }
        return false;
    }
    MessageQueue::Instance().BindUiThread();
    // Built on the first successful pass and alive until exit, which keeps the raw pointers handed
    // out below valid.
    static GtkWindowHost host;
    g_host = &host;
    SetWindowHost(&host);
    InstallGtkDialogHosts();
    static GtkTrayHost trayHost;
    SetTrayHost(&trayHost);
    InstallSeatGrabCapture();
    MessageQueue::Instance().SetWaitInMainContext(true);
    TellScreenSize();
    GdkDisplay* display = gdk_display_get_default();
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorsChanged), nullptr);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorsChanged), nullptr);
    WatchSleep();
    return true;
}

bool IsDisplayOpen() {
    return g_host != nullptr;
}

GtkWindowHost* GetGtkWindowHost() {
    return g_host;
}

RECT GetWorkAreaOf(HWND hwnd) {
    GdkMonitor* monitor = MonitorOf(hwnd);
    if (!monitor) {
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return FromGdk(area);
}

RECT GetMonitorRectOf(HWND hwnd) {
    GdkMonitor* monitor = MonitorOf(hwnd);
    if (!monitor) {
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return FromGdk(geometry);
}

// The type check comes before the X11 call because under another GDK backend, such as Wayland, the
// window has no X id.
unsigned long NativeWindowId(HWND hwnd) {
    auto* widget = g_host ? static_cast<GtkWidget*>(g_host->NativeWindow(hwnd)) : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window || !GDK_IS_X11_WINDOW(window)) {
        return 0;
    }
    return gdk_x11_window_get_xid(window);
}

bool OpenWithDefaultHandler(std::wstring_view urlOrPath) {
    std::string uri = Utf8FromWide(urlOrPath);
    if (uri.find("://") == std::string::npos) {
        GFile* file = g_file_new_for_path(PathFromWide(urlOrPath).c_str());
        gchar* fileUri = g_file_get_uri(file);
        uri = fileUri;
        g_free(fileUri);
        g_object_unref(file);
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        DebugOutput(std::string("open with the default handler: ") +
                    (error ? error->message : "no handler") + "\n");
        if (error) {
            g_error_free(error);
        }
        return false;
    }
    return true;
}

}  // namespace platform::ui
