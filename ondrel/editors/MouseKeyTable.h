#pragma once
// Mouse buttons as the key assignment panel lists them (left, middle, right, forward, back).
// Key code = row index.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int MouseKeyTableCount = 5;

extern const std::array<KeyAssignment, MouseKeyTableCount> MouseKeyTable;
extern const std::array<const wchar_t*, MouseKeyTableCount> MouseKeyTextIds;
