/*
 * Pairs three system-key records, whose first value is a single bit (1, 2 or 4), with the text ids
 * at the same index.
 */
#include "ondrel/editors/SystemKeyTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
constexpr std::uint8_t kSystem = ToByte(KeyFunctionType::SystemKey);
}  // namespace

const std::array<KeyAssignment, SystemKeyTableCount> SystemKeyTable = {{
    {0, kSystem, 1, 0, 0},  // power
    {1, kSystem, 2, 0, 0},  // sleep
    {2, kSystem, 4, 0, 0},  // wake
}};

const std::array<const wchar_t*, SystemKeyTableCount> SystemKeyTextIds = {{
    L"system_power",
    L"system_sleep",
    L"system_wake_up",
}};
