#pragma once
// Linux key codes (the kernel's KEY_* numbers; X11 key codes are these plus 8) as the system
// describes keys everywhere else: a Windows virtual-key code, a set-1 scan code and the
// extended flag, as a low-level keyboard hook reports them. Mouse buttons (X11/GDK button
// numbers) as the Windows button messages, the side buttons as the X buttons.

#include <cstdint>
#include <optional>

namespace platform::input {

struct KeyCodes {
    std::uint16_t virtualKey = 0;
    std::uint8_t scanCode = 0;
    bool extended = false;
};

// Empty for a key we do not describe.
std::optional<KeyCodes> MapLinuxKey(std::uint32_t linuxKeyCode);
inline std::optional<KeyCodes> MapX11KeyCode(std::uint32_t x11KeyCode) {
    return x11KeyCode < 8 ? std::nullopt : MapLinuxKey(x11KeyCode - 8);
}

// Caps Lock, Num Lock and Scroll Lock reach every program even while keys are captured, so
// their lights and states stay right.
bool IsPassThroughKey(std::uint16_t virtualKey);

inline constexpr std::uint32_t kWmKeyDown = 0x100;
inline constexpr std::uint32_t kWmKeyUp = 0x101;
inline constexpr std::uint32_t kWmSysKeyDown = 0x104;
inline constexpr std::uint32_t kWmSysKeyUp = 0x105;

inline constexpr std::uint32_t kWmLButtonDown = 0x201;
inline constexpr std::uint32_t kWmLButtonUp = 0x202;
inline constexpr std::uint32_t kWmRButtonDown = 0x204;
inline constexpr std::uint32_t kWmRButtonUp = 0x205;
inline constexpr std::uint32_t kWmMButtonDown = 0x207;
inline constexpr std::uint32_t kWmMButtonUp = 0x208;
inline constexpr std::uint32_t kWmXButtonDown = 0x20B;
inline constexpr std::uint32_t kWmXButtonUp = 0x20C;
inline constexpr std::uint16_t kXButton1 = 1;  // back
inline constexpr std::uint16_t kXButton2 = 2;  // forward

struct ButtonMessage {
    std::uint32_t message = 0;
    std::uint16_t xButton = 0;  // the high word of mouseData for the X buttons, else 0
};

// X11/GDK buttons 1 left, 2 middle, 3 right, 8 back, 9 forward; the wheel (4 to 7) and others
// give nothing.
std::optional<ButtonMessage> MapButton(unsigned button, bool pressed);

}  // namespace platform::input
