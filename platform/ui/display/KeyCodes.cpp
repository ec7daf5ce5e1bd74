/*
 * Turns a GDK keyval into a virtual-key code without keeping any state: runs of consecutive
 * keyvals are shifted by arithmetic, the rest are looked up in a table, and what neither covers
 * yields 0.
 */
#include "platform/ui/display/KeyCodes.h"

#include <gdk/gdkkeysyms.h>

namespace platform::ui {

WPARAM VirtualKeyFromKeyval(unsigned int keyval) {
    // Both letter cases give the uppercase code, so Shift and Caps Lock don't change the result:
    // GDK_KEY_c and GDK_KEY_C both return 'A' + 2 = 0x43.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        return 'A' + (keyval - GDK_KEY_a);
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        return 'A' + (keyval - GDK_KEY_A);
    }
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        return '0' + (keyval - GDK_KEY_0);
    }
    // Keypad digits stay distinct from the top row: GDK_KEY_KP_7 gives 0x67, GDK_KEY_7 gives 0x37.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        return 0x60 + (keyval - GDK_KEY_KP_0);
    }
    // GDK_KEY_F5 gives 0x70 + 4 = 0x74.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) {
        return 0x70 + (keyval - GDK_KEY_F1);
    }
    struct Pair {
        unsigned int keyval;
        WPARAM vk;
    };
    // Several keyvals may share one code, as left and right Shift do. GDK_KEY_ISO_Left_Tab is what
    // Shift+Tab usually produces, so it needs its own entry to count as Tab.
    static constexpr Pair kKeys[] = {
        {GDK_KEY_BackSpace, 0x08}, {GDK_KEY_Tab, 0x09},       {GDK_KEY_ISO_Left_Tab, 0x09},
        {GDK_KEY_Return, 0x0D},    {GDK_KEY_KP_Enter, 0x0D},  {GDK_KEY_Shift_L, 0x10},
        {GDK_KEY_Shift_R, 0x10},   {GDK_KEY_Control_L, 0x11}, {GDK_KEY_Control_R, 0x11},
        {GDK_KEY_Alt_L, 0x12},     {GDK_KEY_Alt_R, 0x12},     {GDK_KEY_Pause, 0x13},
        {GDK_KEY_Caps_Lock, 0x14}, {GDK_KEY_Escape, 0x1B},    {GDK_KEY_space, 0x20},
        {GDK_KEY_Page_Up, 0x21},   {GDK_KEY_Page_Down, 0x22}, {GDK_KEY_End, 0x23},
        {GDK_KEY_Home, 0x24},      {GDK_KEY_Left, 0x25},      {GDK_KEY_Up, 0x26},
        {GDK_KEY_Right, 0x27},     {GDK_KEY_Down, 0x28},      {GDK_KEY_Print, 0x2C},
        {GDK_KEY_Insert, 0x2D},    {GDK_KEY_Delete, 0x2E},    {GDK_KEY_Super_L, 0x5B},
        {GDK_KEY_Super_R, 0x5C},   {GDK_KEY_Menu, 0x5D},      {GDK_KEY_KP_Multiply, 0x6A},
        {GDK_KEY_KP_Add, 0x6B},    {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Decimal, 0x6E},
        {GDK_KEY_KP_Divide, 0x6F}, {GDK_KEY_Num_Lock, 0x90},  {GDK_KEY_Scroll_Lock, 0x91},
        {GDK_KEY_semicolon, 0xBA}, {GDK_KEY_equal, 0xBB},     {GDK_KEY_comma, 0xBC},
        {GDK_KEY_minus, 0xBD},     {GDK_KEY_period, 0xBE},    {GDK_KEY_slash, 0xBF},
        {GDK_KEY_grave, 0xC0},     {GDK_KEY_bracketleft, 0xDB}, {GDK_KEY_backslash, 0xDC},
        {GDK_KEY_bracketright, 0xDD}, {GDK_KEY_apostrophe, 0xDE},
    };
    // Each keyval is listed once, so the order of entries doesn't affect the result.
    for (const Pair& pair : kKeys) {
        if (pair.keyval == keyval) {
            return pair.vk;
        }
    }
    return 0;
}

}  // namespace platform::ui
