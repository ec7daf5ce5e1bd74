#pragma once
// DPI switch functions (up, down, cycle) as the key assignment panel lists them. Key code = row
// index.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int DpiKeyTableCount = 3;

extern const std::array<KeyAssignment, DpiKeyTableCount> DpiKeyTable;
extern const std::array<const wchar_t*, DpiKeyTableCount> DpiKeyTextIds;
