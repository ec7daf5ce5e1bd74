#pragma once
// Reading the fields of a main item out of a report (HID 1.11 6.2.2.4 to 6.2.2.8): which usage
// a field stands for, its bits, and its logical value.

#include <cstdint>
#include <span>

#include "platform/hid/HidReportDescriptor.h"

namespace platform::hid {

inline uint16_t PageOf(uint32_t extendedUsage) {
    return static_cast<uint16_t>(extendedUsage >> 16);
}
inline uint16_t IdOf(uint32_t extendedUsage) {
    return static_cast<uint16_t>(extendedUsage);
}

// Array fields and one-bit variable fields are buttons; wider variable fields are values.
inline bool IsButtonItem(const HidMainItem& item) {
    return !item.IsVariable() || item.reportSize == 1;
}

// Entry `index` of an item's usage list (the single usages first, then the range); false past
// the end of the list.
bool UsageAt(const HidMainItem& item, uint32_t index, uint32_t& usage);

// The usage of variable field `field`: its entry, or the last entry for the fields beyond the
// list (the last usage applies to the remaining fields).
bool VariableFieldUsage(const HidMainItem& item, uint32_t field, uint32_t& usage);

// The bits of field `field` of the item; `report` begins with its id byte. Fields are packed
// least significant bit first; bits past the report's end read 0, and fields wider than 32
// bits give their low 32.
uint32_t ReadFieldBits(const HidMainItem& item, uint32_t field, std::span<const uint8_t> report);

// The field's bits as a number: two's complement of `bitSize` bits when `isSigned`.
int64_t ToLogical(uint32_t bits, uint32_t bitSize, bool isSigned);

// Report length in bytes for `bits` of data, with the id byte.
inline uint16_t BytesForBits(uint32_t bits) {
    return static_cast<uint16_t>((bits + 7) / 8 + 1);
}

}  // namespace platform::hid
