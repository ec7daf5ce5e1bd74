#include "ondrel/editors/ComboKeyTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
constexpr std::uint8_t kKey = ToByte(KeyFunctionType::KeyboardKey);
}  // namespace

const std::array<KeyAssignment, ComboKeyTableCount> ComboKeyTable = {{
    {0, kKey, 0x10, 0x12, 0},   // O, open
    {1, kKey, 0x10, 0x11, 0},   // N, new
    {2, kKey, 0x10, 0x1D, 0},   // Z, undo
    {3, kKey, 0x10, 0x16, 0},   // S, save
    {4, kKey, 0x10, 0x06, 0},   // C, copy
    {5, kKey, 0x10, 0x1B, 0},   // X, cut
    {6, kKey, 0x10, 0x19, 0},   // V, paste
    {7, kKey, 0x10, 0x09, 0},   // F, find
    {8, kKey, 0x10, 0x04, 0},   // A, select all
    {9, kKey, 0x10, 0x2D, 0},   // minus, zoom out
    {10, kKey, 0x10, 0x2E, 0},  // equals, zoom in
}};

const std::array<const wchar_t*, ComboKeyTableCount> ComboKeyTextIds = {{
    L"custem_open",
    L"custem_new",
    L"custem_undo",
    L"custem_save",
    L"custem_copy",
    L"custem_cut",
    L"custem_paste",
    L"custem_find",
    L"custem_select_all",
    L"custem_narrow",
    L"custem_magnify",
}};
