/*
 * Fills two parallel arrays in which the assignment record and the text id at the same index
 * describe the same button, so a row moved in one must move in the other.
 */
#include "ondrel/editors/MouseKeyTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
constexpr std::uint8_t kButton = ToByte(KeyFunctionType::MouseButton);
}  // namespace

const std::array<KeyAssignment, MouseKeyTableCount> MouseKeyTable = {{
    {0, kButton, MOUSE_BUTTON_LEFT, 0, 0},
    {1, kButton, MOUSE_BUTTON_MIDDLE, 0, 0},
    {2, kButton, MOUSE_BUTTON_RIGHT, 0, 0},
    {3, kButton, MOUSE_BUTTON_FORWARD, 0, 0},
    {4, kButton, MOUSE_BUTTON_BACK, 0, 0},
}};

const std::array<const wchar_t*, MouseKeyTableCount> MouseKeyTextIds = {{
    L"mouse_key_left",
    L"mouse_key_middle",
    L"mouse_key_right",
    L"mouse_key_forward",
    L"mouse_key_back",
}};
