#pragma once
// Media and browser keys as the key assignment panel lists them: media-key records whose value 1
// and value 2 are the low and high byte of the consumer-page usage. Key code = row index.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int MediaKeyTableCount = 18;

extern const std::array<KeyAssignment, MediaKeyTableCount> MediaKeyTable;
extern const std::array<const wchar_t*, MediaKeyTableCount> MediaKeyTextIds;
