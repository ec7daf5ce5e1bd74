#include "ondrel/editors/MacroTables.h"

const std::array<MouseMessageRow, MouseMessageTableCount> MouseMessageTable = {{
    {0x201, 0x10, 0x01, 0x81, 0},  // left down
    {0x202, 0x10, 0x01, 0x01, 0},  // left up
    {0x204, 0x10, 0x02, 0x81, 0},  // right down
    {0x205, 0x10, 0x02, 0x01, 0},  // right up
    {0x207, 0x10, 0x04, 0x81, 0},  // middle down
    {0x208, 0x10, 0x04, 0x01, 0},  // middle up
    {0x20B, 0x10, 0x10, 0x81, 0},  // forward down
    {0x20C, 0x10, 0x10, 0x01, 0},  // forward up
    {0x20B, 0x10, 0x08, 0x81, 0},  // back down
    {0x20C, 0x10, 0x08, 0x01, 0},  // back up
    {0x04, 0x15, 0x00, 0x84, 0},   // move left
    {0x04, 0x15, 0x00, 0x04, 0},   // move right
    {0x05, 0x15, 0x00, 0x85, 0},   // move up
    {0x05, 0x15, 0x00, 0x05, 0},   // move down
    {0x20A, 0x12, 0x00, 0x00, 0},  // wheel
}};

const std::array<const wchar_t*, MouseMessageTableCount> MouseMessageTextIds = {{
    L"mouse_key_left", L"mouse_key_left", L"mouse_key_right", L"mouse_key_right",
    L"mouse_key_middle", L"mouse_key_middle", L"mouse_key_forward", L"mouse_key_forward",
    L"mouse_key_back", L"mouse_key_back", L"mouse_move_to_left_text", L"mouse_move_to_right_text",
    L"mouse_move_to_up_text", L"mouse_move_to_down_text", L"mouse_cursor_text",
}};
