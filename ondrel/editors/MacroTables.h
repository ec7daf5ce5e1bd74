#pragma once
// The mouse side of the macro editor and recorder: which window message is which button, the
// button bit and macro type byte it records as, and the text id its row shows. Rows 10 to 13
// are the four cursor moves, row 14 the wheel. Read-only data.

#include <array>
#include <cstdint>

// The event Types (kMacroType...) are those of the device records.
#include "ondrel/device_model/DeviceRecords.h"

#pragma pack(push, 1)
struct MouseMessageRow {
    std::uint16_t message = 0;
    std::uint8_t functionType = 0;
    std::uint8_t buttonBit = 0;
    std::uint8_t macroType = 0;  // event Type, bit 7 set for a press or the first direction
    std::uint8_t zero = 0;
};
#pragma pack(pop)

inline constexpr int MouseMessageTableCount = 15;
inline constexpr std::uint8_t kMacroDownBit = 0x80;

extern const std::array<MouseMessageRow, MouseMessageTableCount> MouseMessageTable;
extern const std::array<const wchar_t*, MouseMessageTableCount> MouseMessageTextIds;

