/*
 * Builds the table of recognised HID interfaces on first use and hands out a view of it; the
 * lookup is a linear scan over that view. Rows point at one another by index, so their order is
 * part of the data. The table is const once built, so readers need no lock.
 */
#include "ondrel/device_io/SupportedDeviceTable.h"

#include <array>

namespace {

constexpr uint16_t kNone = 0xFFFF;  // no partner link in the rows below

DeviceSlot Row(uint16_t vid, uint16_t pid, uint16_t interfaceNumber, uint16_t collection,
               uint16_t kind, uint16_t mode, uint16_t a, uint16_t b, uint16_t c) {
    DeviceSlot slot;
    slot.vid = vid;
    slot.pid = pid;
    slot.interfaceNumber = interfaceNumber;
    slot.collection = collection;
    slot.kind = kind;
    slot.mode = mode;
    slot.usagePage = mode == 0 ? 0xFF1C : 0x0C;
    slot.usage = mode == 0 ? 0x92 : 1;
    // The flag tells a link to row 0 from no link, since both store 0 in the slot: row 2 links to
    // row 0, so its flag A is set while its slot A is 0.
    slot.pairFlagA = a != kNone;
    slot.pairSlotA = a != kNone ? a : 0;
    slot.pairFlagB = b != kNone;
    slot.pairSlotB = b != kNone ? b : 0;
    slot.pairFlagC = c != kNone;
    slot.pairSlotC = c != kNone ? c : 0;
    return slot;
}

// The last three arguments are indexes into this same array. Row 6 (0x225B) links to rows 4, 8 and
// 12, and each of those links back to 6. A row inserted in the middle shifts the later indexes, so
// the links must be renumbered with it.
std::array<DeviceSlot, SupportedDeviceTableCount> InitSupportedDeviceTable() {
    return {{
        Row(0, 0, 1, 4, 1, 0, 2, kNone, kNone),
        Row(0, 0, 1, 3, 1, 255, 3, kNone, kNone),
        Row(0, 0, 1, 4, 9, 0, 0, kNone, kNone),
        Row(0, 0, 1, 3, 9, 255, 1, kNone, kNone),
        Row(0x320F, 0x225A, 1, 4, 2, 0, 6, 10, 6),
        Row(0x320F, 0x225A, 1, 3, 2, 255, 7, 11, 7),
        Row(0x320F, 0x225B, 1, 4, 10, 0, 4, 8, 12),
        Row(0x320F, 0x225B, 1, 3, 10, 255, 5, 9, 13),
        Row(0x320F, 0x226D, 1, 4, 2, 0, 6, 10, 6),
        Row(0x320F, 0x226D, 1, 3, 2, 255, 7, 11, 7),
        Row(0x320F, 0x2260, 0, 5, 10, 0, 4, 8, 12),
        Row(0x320F, 0x2260, 0, 4, 10, 255, 5, 9, 13),
        Row(0x320F, 0x2271, 1, 4, 2, 0, 6, 10, 6),
        Row(0x320F, 0x2271, 1, 3, 2, 255, 7, 11, 7),
        Row(0x320F, 0x2289, 1, 4, 2, 0, 16, 16, 16),
        Row(0x320F, 0x2289, 1, 3, 2, 255, 17, 17, 17),
        Row(0x320F, 0x228A, 1, 4, 10, 0, 14, 14, 14),
        Row(0x320F, 0x228A, 1, 3, 10, 255, 15, 15, 15),
    }};
}

}  // namespace

std::span<const DeviceSlot> SupportedDeviceTable() {
    static const std::array<DeviceSlot, SupportedDeviceTableCount> table =
        InitSupportedDeviceTable();
    return table;
}

// Kind and mode are needed besides the ids, because the two rows of a product differ in mode:
// 0x320F, 0x2260, kind 10 gives row 10 for mode 0 and row 11 for mode 255.
int FindSupportedDeviceRow(int vid, int pid, int kind, int mode) {
    const auto table = SupportedDeviceTable();
    for (int row = 0; row < SupportedDeviceTableCount; ++row) {
        const DeviceSlot& slot = table[row];
        if (slot.vid == vid && slot.pid == pid && slot.kind == kind && slot.mode == mode) {
            return row;
        }
    }
    return -1;
}
