/*
 * Turns a function-type byte into a fixed English name for diagnostic text; the returned views
 * refer to string literals, so they stay valid for the whole run.
 */
#include "ondrel/editors/KeyFunctionType.h"

std::string_view KeyFunctionTypeToText(std::uint8_t type) {
    // The enum has a fixed underlying type, so casting an unlisted byte such as 0x16 is well
    // defined; it matches no case and falls out to the final return. With no default label,
    // compilers can warn when a new enumerator lacks a name.
    switch (static_cast<KeyFunctionType>(type)) {
        case KeyFunctionType::None:
            return "none";
        case KeyFunctionType::MouseButton:
            return "mouse button";
        case KeyFunctionType::Swing:
            return "swing";
        case KeyFunctionType::Wheel:
            return "wheel";
        case KeyFunctionType::DpiSwitch:
            return "DPI switch";
        case KeyFunctionType::Fire:
            return "fire";
        case KeyFunctionType::MouseMove:
            return "mouse move";
        case KeyFunctionType::KeyboardKey:
            return "keyboard key";
        case KeyFunctionType::MediaKey:
            return "media key";
        case KeyFunctionType::SystemKey:
            return "system key";
        case KeyFunctionType::Macro:
            return "macro";
        case KeyFunctionType::MacroRepeat:
            return "repeated macro";
        case KeyFunctionType::GunKey:
            return "gun key";
        case KeyFunctionType::KeyboardFunction:
            return "keyboard function key";
        case KeyFunctionType::ComboPage:
            return "combination page";
        case KeyFunctionType::KeyboardMacroKey:
            return "keyboard macro key";
    }
    return "unknown";
}
