#pragma once
// System keys (power, sleep, wake) as the key assignment panel lists them. Key code = row index.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int SystemKeyTableCount = 3;

extern const std::array<KeyAssignment, SystemKeyTableCount> SystemKeyTable;
extern const std::array<const wchar_t*, SystemKeyTableCount> SystemKeyTextIds;
