#pragma once
// Scan code and extended flag of the keys a keyboard sends, as a low-level keyboard hook
// reports them. Row i is the key of KeyCodeTable row i. Read-only data.

#include <array>
#include <cstdint>

#pragma pack(push, 1)
struct ScanCodeRow {
    std::uint16_t virtualKey = 0;  // equals the key code of the aligned KeyCodeTable row
    std::uint8_t scanCode = 0;
    std::uint8_t extended = 0;  // 1 when the hook record carries the extended-key bit
};
#pragma pack(pop)
static_assert(sizeof(ScanCodeRow) == 4, "ScanCodeRow is a 4-byte record");

inline constexpr int ScanCodeTableCount = 113;

extern const std::array<ScanCodeRow, ScanCodeTableCount> ScanCodeTable;
