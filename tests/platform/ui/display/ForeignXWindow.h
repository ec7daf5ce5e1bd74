#pragma once
// A window of another X client on a test's private server: it records the key and button
// presses the server gives it, so a test can tell whether input reached a program other than
// ours. Presses are read in the order the server sent them, so "the first press after X was b"
// proves that nothing sent before b arrived, without waiting for an absence.

#include <string>
#include <vector>

namespace platform::ui::test {

class ForeignXWindow {
public:
    // Opens its own connection to displayName and maps a window at x, y of width by height.
    ForeignXWindow(const std::string& displayName, int x, int y, int width, int height);
    ~ForeignXWindow();
    ForeignXWindow(const ForeignXWindow&) = delete;
    ForeignXWindow& operator=(const ForeignXWindow&) = delete;

    bool IsOpen() const { return display_ != nullptr; }
    unsigned long Id() const { return window_; }
    int CentreX() const { return x_ + width_ / 2; }
    int CentreY() const { return y_ + height_ / 2; }

    // Gives this window the keyboard focus.
    void Focus();
    // Gives another window (of any client) the keyboard focus.
    void FocusWindow(unsigned long window);
    // Unmaps another client's window, as a window manager does when it minimises one.
    void UnmapWindow(unsigned long window);
    // Takes the keyboard (an active grab of this client); false when the server refuses.
    bool GrabKeyboard();
    void UngrabKeyboard();
    bool IsMapped();
    bool IsShownOnScreen(unsigned long window);
    // The key code the server's keymap gives a key name ("b", "KP_Enter").
    unsigned KeyCodeOf(const std::string& keyName);
    // Whether the pointer is at this point of the screen.
    bool IsPointerAt(int x, int y);
    // Whether Caps Lock is locked on the server's core keyboard.
    bool IsCapsLocked();

    struct Press {
        bool key = false;   // a key press, else a button press
        unsigned code = 0;  // key code or button number
    };
    // Reads what the server sent so far; the presses received, in order.
    const std::vector<Press>& Presses();

private:
    void* display_ = nullptr;  // Display*
    unsigned long window_ = 0;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool mapped_ = false;
    std::vector<Press> presses_;
};

}  // namespace platform::ui::test
