#pragma once
// The six-byte function record of one programmable key (mouse or keyboard), the pair of records a
// device page keeps per key, and the encodings through which a record leaves the program: the
// profile's packed integer and the per-function meanings of value 1 and value 2.

#include <cstdint>

#pragma pack(push, 1)

// key code: in the key-code table the key's virtual-key code, in the small tables the row's own
// index, in a device's key list the key's position. Only function type, value 1 and value 2 are
// the assignment; key code and extra byte are carried along unchanged.
struct KeyAssignment {
    std::uint16_t keyCode = 0;
    std::uint8_t type = 0;  // a KeyFunctionType code
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;
    std::uint8_t extra = 0;  // 0 in every table

    // Equal when function type, value 1 and value 2 are equal; key code and extra are ignored,
    // so a key whose assignment is its default compares equal to its default record.
    bool operator==(const KeyAssignment& other) const {
        return type == other.type && value1 == other.value1 && value2 == other.value2;
    }
};

// The current and the factory assignment of one key; in a device's key list both key codes hold
// the key's position in the list.
struct KeyListEntry {
    KeyAssignment current;
    KeyAssignment defaults;
};

#pragma pack(pop)

static_assert(sizeof(KeyAssignment) == 6, "KeyAssignment is a 6-byte record");
static_assert(sizeof(KeyListEntry) == 12, "KeyListEntry is a 12-byte record");

// The profile stores an assignment as (type << 16) | (value 1 << 8) | value 2.
std::int32_t PackAssignment(const KeyAssignment& record);
// Bits 16 to 23, 8 to 15 and 0 to 7 of a stored integer; the key code becomes the key's position
// and the extra byte 0. Higher bits are ignored.
KeyAssignment UnpackAssignment(std::int64_t packed, std::uint16_t position);

// Swing and wheel keep the delay in the high nibble and the speed in the low nibble of value 1;
// each is taken modulo 16.
std::uint8_t PackDelaySpeed(unsigned delay, unsigned speed);
unsigned DelayOf(std::uint8_t value1);
unsigned SpeedOf(std::uint8_t value1);

// Swing value 2: bit 7 set for the second of the two swing choices, bits 0 to 6 the count.
std::uint8_t PackSwingCount(bool secondChoice, unsigned count);
// Wheel value 2: the count for the first choice, its two's complement for the second.
std::uint8_t PackWheelCount(bool secondChoice, unsigned count);

// A media key carries the consumer-page usage, low byte in value 1, high byte in value 2.
KeyAssignment MakeMediaAssignment(std::uint16_t usage);
std::uint16_t MediaUsageOf(const KeyAssignment& record);

// A keyboard record with value 1 exactly 0x10 (right Ctrl) and a usage is a combination key;
// right Ctrl alone has usage 0.
bool IsComboKey(const KeyAssignment& record);
