/*
 * Two parallel tables: a row's text id stands at the same index in DpiKeyTextIds, so rows must be
 * added or moved in both.
 */
#include "ondrel/editors/DpiKeyTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
constexpr std::uint8_t kDpi = ToByte(KeyFunctionType::DpiSwitch);
}  // namespace

const std::array<KeyAssignment, DpiKeyTableCount> DpiKeyTable = {{
    {0, kDpi, 1, 0, 0},
    {1, kDpi, 2, 0, 0},
    {2, kDpi, 3, 0, 0},
}};

const std::array<const wchar_t*, DpiKeyTableCount> DpiKeyTextIds = {{
    L"mouse_key_DPI_add",
    L"mouse_key_DPI_sub",
    L"mouse_key_DPI_loop",
}};
