#pragma once
// The key-capture hook of the main window. While on, every key of the desktop is taken by our
// capture sink and handed to the target window as one registered message chosen by the hook
// mode (wParam the key message, lParam the address of the low-level keyboard record, valid
// during the call); every key but Caps Lock, Num Lock and Scroll Lock is kept from reaching any
// program, ours included. The mouse side is asked of the mouse-hook library for the same window
// and mode. The hook state is one per process. UI thread only.
//
// The keys are never logged: they go to the target window and nowhere else.

#include <cstdint>

#include "platform/input/Capture.h"
#include "platform/ui/UiTypes.h"

class CDeviceHook {
public:
    CDeviceHook() = default;
    virtual ~CDeviceHook();
    CDeviceHook(const CDeviceHook&) = delete;
    CDeviceHook& operator=(const CDeviceHook&) = delete;

    // Replaces a keyboard hook already on; with keyboard set, starts the key capture, grabbing
    // on window where the capture source grabs (0 at once when it cannot begin: id, window and
    // mode keep their values and the mouse is not asked); with mouse set, asks the mouse-hook
    // library; keeps id, window and mode; returns 1.
    int SetHook(int id, std::uint32_t mode, platform::ui::HWND window, bool keyboard, bool mouse);
    // Ends the key capture and always releases the mouse-hook library's request for the kept
    // window. 1 when a key capture was on, else 0.
    int Unhook();

    // The procedure the capture source calls for every key: sends the mode's message and
    // returns true (swallow) for every key but the lock keys.
    static bool KeyboardProc(std::uint32_t message, const platform::input::KeyHookRecord& record);

    // The registered message of a mode; 0 for a mode that sends none.
    static platform::ui::UINT MessageForMode(std::uint32_t mode);

    static bool IsKeyboardHookOn();
    static std::uint32_t Mode();
    static platform::ui::HWND Window();
};
