/*
 * Translates Linux key codes and X11 button numbers into the codes that Windows hook records use.
 * Keys are looked up in one constant table and buttons in a switch; input without an entry gives
 * an empty optional, not a default value. Nothing here keeps state, so calls may come in any
 * order. Whether a key is going up or down and whether Alt is held are added later by
 * KeyRecordMaker.
 */
#include "platform/input/KeyMap.h"

#include <linux/input-event-codes.h>

#include <array>

namespace platform::input {

namespace {

// Pairs a Linux key code, the search key, with the codes returned for it. The virtual key alone
// does not identify a row: both Enter keys give 0x0D, and several keys share 0xFF. The scan code
// needs the extended flag beside it, as keypad 7 and Home both have 0x47 and differ only in that
// flag. The array takes its length from the list, so a new row needs no count changed.
struct Row {
    // Rows are built with braces, so a constant too large for its field stops the build instead of
    // being cut short.
    std::uint16_t code;
    KeyCodes codes;
};

// Virtual keys with the keypad read as digits (Num Lock on); scan codes of the keys whose
// make code starts with E0 carry the extended flag. The keys of other layouts (102nd key,
// Japanese, Korean and Brazilian keys) use the codes our key tables know them by.
constexpr std::array kRows = std::to_array<Row>({
    {KEY_ESC, {0x1B, 0x01, false}},
    {KEY_1, {0x31, 0x02, false}}, {KEY_2, {0x32, 0x03, false}}, {KEY_3, {0x33, 0x04, false}},
    {KEY_4, {0x34, 0x05, false}}, {KEY_5, {0x35, 0x06, false}}, {KEY_6, {0x36, 0x07, false}},
    {KEY_7, {0x37, 0x08, false}}, {KEY_8, {0x38, 0x09, false}}, {KEY_9, {0x39, 0x0A, false}},
    {KEY_0, {0x30, 0x0B, false}},
    {KEY_MINUS, {0xBD, 0x0C, false}}, {KEY_EQUAL, {0xBB, 0x0D, false}},
    {KEY_BACKSPACE, {0x08, 0x0E, false}}, {KEY_TAB, {0x09, 0x0F, false}},
    {KEY_Q, {0x51, 0x10, false}}, {KEY_W, {0x57, 0x11, false}}, {KEY_E, {0x45, 0x12, false}},
    {KEY_R, {0x52, 0x13, false}}, {KEY_T, {0x54, 0x14, false}}, {KEY_Y, {0x59, 0x15, false}},
    {KEY_U, {0x55, 0x16, false}}, {KEY_I, {0x49, 0x17, false}}, {KEY_O, {0x4F, 0x18, false}},
    {KEY_P, {0x50, 0x19, false}},
    {KEY_LEFTBRACE, {0xDB, 0x1A, false}}, {KEY_RIGHTBRACE, {0xDD, 0x1B, false}},
    {KEY_ENTER, {0x0D, 0x1C, false}}, {KEY_LEFTCTRL, {0xA2, 0x1D, false}},
    {KEY_A, {0x41, 0x1E, false}}, {KEY_S, {0x53, 0x1F, false}}, {KEY_D, {0x44, 0x20, false}},
    {KEY_F, {0x46, 0x21, false}}, {KEY_G, {0x47, 0x22, false}}, {KEY_H, {0x48, 0x23, false}},
    {KEY_J, {0x4A, 0x24, false}}, {KEY_K, {0x4B, 0x25, false}}, {KEY_L, {0x4C, 0x26, false}},
    {KEY_SEMICOLON, {0xBA, 0x27, false}}, {KEY_APOSTROPHE, {0xDE, 0x28, false}},
    {KEY_GRAVE, {0xC0, 0x29, false}}, {KEY_LEFTSHIFT, {0xA0, 0x2A, false}},
    {KEY_BACKSLASH, {0xDC, 0x2B, false}},
    {KEY_Z, {0x5A, 0x2C, false}}, {KEY_X, {0x58, 0x2D, false}}, {KEY_C, {0x43, 0x2E, false}},
    {KEY_V, {0x56, 0x2F, false}}, {KEY_B, {0x42, 0x30, false}}, {KEY_N, {0x4E, 0x31, false}},
    {KEY_M, {0x4D, 0x32, false}},
    {KEY_COMMA, {0xBC, 0x33, false}}, {KEY_DOT, {0xBE, 0x34, false}}, {KEY_SLASH, {0xBF, 0x35, false}},
    // A low-level hook reports the right Shift with the extended flag.
    {KEY_RIGHTSHIFT, {0xA1, 0x36, true}},
    {KEY_KPASTERISK, {0x6A, 0x37, false}}, {KEY_LEFTALT, {0xA4, 0x38, false}},
    {KEY_SPACE, {0x20, 0x39, false}}, {KEY_CAPSLOCK, {0x14, 0x3A, false}},
    {KEY_F1, {0x70, 0x3B, false}}, {KEY_F2, {0x71, 0x3C, false}}, {KEY_F3, {0x72, 0x3D, false}},
    {KEY_F4, {0x73, 0x3E, false}}, {KEY_F5, {0x74, 0x3F, false}}, {KEY_F6, {0x75, 0x40, false}},
    {KEY_F7, {0x76, 0x41, false}}, {KEY_F8, {0x77, 0x42, false}}, {KEY_F9, {0x78, 0x43, false}},
    {KEY_F10, {0x79, 0x44, false}},
    // Num Lock shares its scan code with Pause and is told apart by the extended flag.
    {KEY_NUMLOCK, {0x90, 0x45, true}}, {KEY_SCROLLLOCK, {0x91, 0x46, false}},
    {KEY_KP7, {0x67, 0x47, false}}, {KEY_KP8, {0x68, 0x48, false}}, {KEY_KP9, {0x69, 0x49, false}},
    {KEY_KPMINUS, {0x6D, 0x4A, false}},
    {KEY_KP4, {0x64, 0x4B, false}}, {KEY_KP5, {0x65, 0x4C, false}}, {KEY_KP6, {0x66, 0x4D, false}},
    {KEY_KPPLUS, {0x6B, 0x4E, false}},
    {KEY_KP1, {0x61, 0x4F, false}}, {KEY_KP2, {0x62, 0x50, false}}, {KEY_KP3, {0x63, 0x51, false}},
    {KEY_KP0, {0x60, 0x52, false}}, {KEY_KPDOT, {0x6E, 0x53, false}},
    {KEY_102ND, {0xE2, 0x56, false}},
    {KEY_F11, {0x7A, 0x57, false}}, {KEY_F12, {0x7B, 0x58, false}},
    {KEY_RO, {0xC1, 0x73, false}},
    {KEY_KATAKANAHIRAGANA, {0xFF, 0x70, false}},
    {KEY_HENKAN, {0xFF, 0x79, false}},
    {KEY_MUHENKAN, {0xEB, 0x7B, false}},
    {KEY_YEN, {0xFF, 0x7D, false}},
    {KEY_KPJPCOMMA, {0xC2, 0x7E, false}},
    {KEY_HANGEUL, {0xE9, 0x71, false}},
    {KEY_HANJA, {0xFF, 0x72, false}},
    {KEY_KPENTER, {0x0D, 0x1C, true}},
    {KEY_RIGHTCTRL, {0xA3, 0x1D, true}},
    {KEY_KPSLASH, {0x6F, 0x35, true}},
    {KEY_SYSRQ, {0x2C, 0x37, true}},
    {KEY_RIGHTALT, {0xA5, 0x38, true}},
    {KEY_HOME, {0x24, 0x47, true}}, {KEY_UP, {0x26, 0x48, true}}, {KEY_PAGEUP, {0x21, 0x49, true}},
    {KEY_LEFT, {0x25, 0x4B, true}}, {KEY_RIGHT, {0x27, 0x4D, true}}, {KEY_END, {0x23, 0x4F, true}},
    {KEY_DOWN, {0x28, 0x50, true}}, {KEY_PAGEDOWN, {0x22, 0x51, true}},
    {KEY_INSERT, {0x2D, 0x52, true}}, {KEY_DELETE, {0x2E, 0x53, true}},
    {KEY_PAUSE, {0x13, 0x45, false}},
    {KEY_LEFTMETA, {0x5B, 0x5B, true}}, {KEY_RIGHTMETA, {0x5C, 0x5C, true}},
    {KEY_COMPOSE, {0x5D, 0x5D, true}},
    {KEY_F13, {0x7C, 0x64, false}}, {KEY_F14, {0x7D, 0x65, false}}, {KEY_F15, {0x7E, 0x66, false}},
    {KEY_F16, {0x7F, 0x67, false}}, {KEY_F17, {0x80, 0x68, false}}, {KEY_F18, {0x81, 0x69, false}},
    {KEY_F19, {0x82, 0x6A, false}}, {KEY_F20, {0x83, 0x6B, false}}, {KEY_F21, {0x84, 0x6C, false}},
    {KEY_F22, {0x85, 0x6D, false}}, {KEY_F23, {0x86, 0x6E, false}}, {KEY_F24, {0x87, 0x76, false}},
    // Media and launch keys.
    {KEY_MUTE, {0xAD, 0x20, true}}, {KEY_VOLUMEDOWN, {0xAE, 0x2E, true}}, {KEY_VOLUMEUP, {0xAF, 0x30, true}},
    {KEY_NEXTSONG, {0xB0, 0x19, true}}, {KEY_PREVIOUSSONG, {0xB1, 0x10, true}},
    {KEY_STOPCD, {0xB2, 0x24, true}}, {KEY_PLAYPAUSE, {0xB3, 0x22, true}},
    {KEY_MAIL, {0xB4, 0x6C, true}}, {KEY_MEDIA, {0xB5, 0x6D, true}},
    {KEY_COMPUTER, {0xB6, 0x6B, true}}, {KEY_CALC, {0xB7, 0x21, true}},
    {KEY_BACK, {0xA6, 0x6A, true}}, {KEY_FORWARD, {0xA7, 0x69, true}},
    {KEY_REFRESH, {0xA8, 0x67, true}}, {KEY_STOP, {0xA9, 0x68, true}},
    {KEY_SEARCH, {0xAA, 0x65, true}}, {KEY_BOOKMARKS, {0xAB, 0x66, true}},
    {KEY_HOMEPAGE, {0xAC, 0x32, true}},
});

}  // namespace

// Searches from the top and returns the first match, so a second row for the same code would never
// be reached; otherwise row order does not matter. For example, X11 key code 38 arrives here as
// 30, which is KEY_A, and yields virtual key 0x41, scan code 0x1E and no extended flag.
std::optional<KeyCodes> MapLinuxKey(std::uint32_t linuxKeyCode) {
    for (const Row& row : kRows) {
        // The 16-bit code is widened for the comparison, so an input above 65535 matches no row
        // rather than wrapping onto a real key.
        if (row.code == linuxKeyCode) {
            return row.codes;
        }
    }
    // KeyRecordMaker turns this empty result into message 0, so a key added to the table starts
    // producing hook records with no other change there.
    return std::nullopt;
}

// Expects the virtual key from the table, not the Linux code. The two number ranges overlap: 0x14
// is Caps Lock as a virtual key, but the Linux code with that value is KEY_T.
bool IsPassThroughKey(std::uint16_t virtualKey) {
    return virtualKey == 0x14 || virtualKey == 0x90 || virtualKey == 0x91;
}

// The numbering differs from the Windows message order: button 2 is the middle one, yet its
// messages (0x207, 0x208) come after those of the right button (0x204, 0x205). Each case is
// therefore spelled out instead of computed from the number.
std::optional<ButtonMessage> MapButton(unsigned button, bool pressed) {
    switch (button) {
    case 1: return ButtonMessage{pressed ? kWmLButtonDown : kWmLButtonUp, 0};
    case 2: return ButtonMessage{pressed ? kWmMButtonDown : kWmMButtonUp, 0};
    case 3: return ButtonMessage{pressed ? kWmRButtonDown : kWmRButtonUp, 0};
    // Both side buttons share the same two messages, so only xButton tells them apart. Pressing
    // button 8 gives message 0x20B with xButton 1.
    case 8: return ButtonMessage{pressed ? kWmXButtonDown : kWmXButtonUp, kXButton1};
    case 9: return ButtonMessage{pressed ? kWmXButtonDown : kWmXButtonUp, kXButton2};
    // Button 0 ends here too, and callers must drop the event, as InjectButton does.
    default: return std::nullopt;
    }
}

}  // namespace platform::input
