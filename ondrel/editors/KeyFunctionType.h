#pragma once
// The function-type byte of a KeyAssignment, as the profile stores it and the devices receive it.

#include <cstdint>
#include <string_view>

enum class KeyFunctionType : std::uint8_t {
    None = 0x00,              // no function of its own: shown like the key's default
    MouseButton = 0x10,       // value 1 the button bit
    Swing = 0x11,             // value 1 delay/speed nibbles, value 2 choice bit and count
    Wheel = 0x12,             // value 1 delay/speed nibbles, value 2 signed count
    DpiSwitch = 0x13,         // value 1 = 1, 2 or 3
    Fire = 0x14,              // value 1 interval, value 2 count
    MouseMove = 0x15,         // macro recorder only; value 2 the move's macro type byte
    KeyboardKey = 0x20,       // value 1 modifier bits, value 2 the keyboard-page usage
    MediaKey = 0x30,          // consumer usage, low byte then high byte
    SystemKey = 0x40,         // value 1: 1 power, 2 sleep, 4 wake
    Macro = 0x70,             // value 1 macro position, value 2 run mode 0 to 3
    MacroRepeat = 0x71,       // value 1 macro position, value 2 repeat count
    GunKey = 0x72,            // value 1 gun-key number
    KeyboardFunction = 0xA0,  // value 1: 0x01 FN, 0x1B game mode
    ComboPage = 0xB0,         // the combination page with nothing chosen
    KeyboardMacroKey = 0xD0,  // value 1 0xA2, value 2 1 to 5 (M1 to M5)
};

// Modifier bits of value 1 of a keyboard-key record.
enum KeyModifierBits : std::uint8_t {
    KEY_MODIFIER_LCTRL = 0x01,
    KEY_MODIFIER_LSHIFT = 0x02,
    KEY_MODIFIER_LALT = 0x04,
    KEY_MODIFIER_LWIN = 0x08,
    KEY_MODIFIER_RCTRL = 0x10,
    KEY_MODIFIER_RSHIFT = 0x20,
    KEY_MODIFIER_RALT = 0x40,
    KEY_MODIFIER_RWIN = 0x80,
};

// Button bits of value 1 of a mouse-button record.
enum MouseButtonBits : std::uint8_t {
    MOUSE_BUTTON_LEFT = 0x01,
    MOUSE_BUTTON_RIGHT = 0x02,
    MOUSE_BUTTON_MIDDLE = 0x04,
    MOUSE_BUTTON_BACK = 0x08,
    MOUSE_BUTTON_FORWARD = 0x10,
};

constexpr std::uint8_t ToByte(KeyFunctionType type) {
    return static_cast<std::uint8_t>(type);
}

// Name of a function-type byte for the debug sink; "unknown" for a code not listed above.
std::string_view KeyFunctionTypeToText(std::uint8_t type);
