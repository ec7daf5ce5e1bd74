/*
 * Maps a main item's fields to usages, bits and numbers. The functions keep no state: callers take
 * a field's bits from ReadFieldBits, then find its usage by field number for variable items or by
 * logical value for array items.
 */
#include "platform/hid/HidReportFields.h"

#include <algorithm>

namespace platform::hid {

bool UsageAt(const HidMainItem& item, uint32_t index, uint32_t& usage) {
    if (index < item.usages.size()) {
        usage = item.usages[index];
        return true;
    }
    // With 2 single usages and a range from 0x10 to 0x12, index 3 becomes 1 and gives 0x11.
    index -= static_cast<uint32_t>(item.usages.size());
    if (item.hasUsageRange && index <= item.usageMax - item.usageMin) {
        usage = item.usageMin + index;
        return true;
    }
    return false;
}

bool VariableFieldUsage(const HidMainItem& item, uint32_t field, uint32_t& usage) {
    if (UsageAt(item, field, usage)) {
        return true;
    }
    const uint32_t listed = static_cast<uint32_t>(item.usages.size()) +
                            (item.hasUsageRange ? item.usageMax - item.usageMin + 1 : 0);
    // With 3 usages and 8 fields, fields 3 to 7 share entry 2.
    return listed != 0 && UsageAt(item, listed - 1, usage);
}

uint32_t ReadFieldBits(const HidMainItem& item, uint32_t field, std::span<const uint8_t> report) {
    const uint64_t start =
        8 + static_cast<uint64_t>(item.bitOffset) + static_cast<uint64_t>(field) * item.reportSize;
    // Shifting 1u by 32 or more would be undefined.
    const uint32_t width = std::min<uint32_t>(item.reportSize, 32);
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < width; ++bit) {
        const uint64_t at = start + bit;
        if (at / 8 >= report.size()) {
            break;
        }
        if ((report[at / 8] >> (at % 8)) & 1) {
            value |= 1u << bit;
        }
    }
    return value;
}

int64_t ToLogical(uint32_t bits, uint32_t bitSize, bool isSigned) {
    if (!isSigned || bitSize == 0) {
        return bits;
    }
    if (bitSize >= 32) {
        return static_cast<int32_t>(bits);
    }
    if ((bits >> (bitSize - 1)) & 1) {
        // An 8-bit 0xFF becomes 255 - 256 = -1.
        return static_cast<int64_t>(bits) - (int64_t{1} << bitSize);
    }
    return bits;
}

}  // namespace platform::hid
