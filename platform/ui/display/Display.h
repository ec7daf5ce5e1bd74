#pragma once
// Start-up of the real display. A program with windows calls InitDisplay once on its UI
// thread before its first window: it opens the display (GTK 3; GDK's own scale is held at 1,
// the toolkit scales itself by DPI), installs the GTK window host, the message box and file
// chooser hosts, the tray host (a StatusNotifierItem per tray icon) and the seat-grab key
// capture source, and makes the message loop wait in GLib's main context. Without a display it
// returns false and says why in *message; the program should tell the user and exit non-zero.
// Unit tests never call it and stay headless.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class GtkWindowHost;

bool InitDisplay(std::string* message = nullptr);
bool IsDisplayOpen();
// The host installed by InitDisplay (null before).
GtkWindowHost* GetGtkWindowHost();

// The work area (screen minus panels) of the monitor under a window, or of the primary
// monitor for a null or unknown window; and the whole monitor.
RECT GetWorkAreaOf(HWND hwnd);
RECT GetMonitorRectOf(HWND hwnd);

// The X window id of a window (0 when it has none or the display is not X11).
unsigned long NativeWindowId(HWND hwnd);

// Opens a URL or a folder with the desktop's default handler; false (with a debug line) when
// none could be started.
bool OpenWithDefaultHandler(std::wstring_view urlOrPath);

}  // namespace platform::ui
