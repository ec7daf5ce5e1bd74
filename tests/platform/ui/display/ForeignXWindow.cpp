/*
 * Acts as a second X client with its own connection, apart from the one the toolkit uses. Methods
 * that change something on the server end with XSync, because requests on different connections
 * have no fixed order until the server has processed them. Incoming events are read in Presses
 * alone, which also keeps the mapped state, so IsMapped goes through it.
 */
#include "ForeignXWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::ui::test {

namespace {
// The header holds the connection as void*, so files that include it do not pull in Xlib's macros.
Display* D(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

ForeignXWindow::ForeignXWindow(const std::string& displayName, int x, int y, int width, int height)
    : x_(x), y_(y), width_(width), height_(height) {
    Display* display = XOpenDisplay(displayName.c_str());
    // display_ stays null here, so a caller must check IsOpen before using the methods that talk
    // to the server.
    if (!display) {
        return;
    }
    display_ = display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed where asked, with or without a manager
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // StructureNotifyMask brings the MapNotify event that sets mapped_.
    attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    window_ =
        XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window_);
    // False keeps events already queued; True would throw away presses that have not been read
    // yet.
    XSync(display, False);
}

ForeignXWindow::~ForeignXWindow() {
    if (display_) {
        XDestroyWindow(D(display_), window_);
        XCloseDisplay(D(display_));
    }
}

void ForeignXWindow::Focus() {
    FocusWindow(window_);
}

void ForeignXWindow::FocusWindow(unsigned long window) {
    // The window must be viewable at this moment, or the server answers with a BadMatch error.
    XSetInputFocus(D(display_), window, RevertToPointerRoot, CurrentTime);
    XSync(D(display_), False);
}

void ForeignXWindow::UnmapWindow(unsigned long window) {
    XUnmapWindow(D(display_), window);
    XSync(D(display_), False);
}

bool ForeignXWindow::GrabKeyboard() {
    const int status =
        XGrabKeyboard(D(display_), window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(D(display_), False);
    return status == GrabSuccess;
}

void ForeignXWindow::UngrabKeyboard() {
    XUngrabKeyboard(D(display_), CurrentTime);
    XSync(D(display_), False);
}

bool ForeignXWindow::IsMapped() {
    // Called for its side effect: it reads the waiting events, and a MapNotify among them sets
    // mapped_.
    Presses();
    return mapped_;
}

bool ForeignXWindow::IsShownOnScreen(unsigned long window) {
    XWindowAttributes attributes;
    // IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
    // does not count as shown.
    return XGetWindowAttributes(D(display_), window, &attributes) &&
           attributes.map_state == IsViewable;
}

unsigned ForeignXWindow::KeyCodeOf(const std::string& keyName) {
    // Press events carry key codes, not names, so the name is translated for comparison. "b" and
    // "B" normally sit on one key and give the same code.
    return XKeysymToKeycode(D(display_), XStringToKeysym(keyName.c_str()));
}

bool ForeignXWindow::IsPointerAt(int x, int y) {
    Window root, child;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(D(display_), DefaultRootWindow(D(display_)), &root, &child, &rootX, &rootY,
                         &windowX, &windowY, &mask) &&
           rootX == x && rootY == y;
}

bool ForeignXWindow::IsCapsLocked() {
    XkbStateRec state;
    if (XkbGetState(D(display_), XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    // locked_mods leaves out a modifier that is merely held down.
    return (state.locked_mods & LockMask) != 0;
}

// The list only grows, so an index taken earlier stays valid, but a reference to an element may
// not survive the next call.
const std::vector<ForeignXWindow::Press>& ForeignXWindow::Presses() {
    Display* display = D(display_);
    // The round trip brings in whatever the server sent before its reply; after that XPending
    // keeps XNextEvent from blocking on an empty queue.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            presses_.push_back({true, event.xkey.keycode});
        } else if (event.type == ButtonPress) {
            presses_.push_back({false, event.xbutton.button});
        } else if (event.type == MapNotify && event.xmap.window == window_) {
            mapped_ = true;
        }
    }
    return presses_;
}

}  // namespace platform::ui::test
