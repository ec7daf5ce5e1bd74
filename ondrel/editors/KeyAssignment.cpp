/*
 * Builds, splits and classifies key function records, packing small numbers into the two value
 * bytes. The bit layouts are mirrored in pairs, so a change to one packer needs the same change in
 * its reader.
 */
#include "ondrel/editors/KeyAssignment.h"

#include "ondrel/editors/KeyFunctionType.h"

std::int32_t PackAssignment(const KeyAssignment& record) {
    return (static_cast<std::int32_t>(record.type) << 16) |
           (static_cast<std::int32_t>(record.value1) << 8) | record.value2;
}

KeyAssignment UnpackAssignment(std::int64_t packed, std::uint16_t position) {
    // Going through an unsigned type keeps the shifts free of sign bits when the stored integer is
    // negative.
    const auto bits = static_cast<std::uint64_t>(packed);
    KeyAssignment record;
    record.keyCode = position;
    record.type = static_cast<std::uint8_t>((bits >> 16) & 0xFF);
    record.value1 = static_cast<std::uint8_t>((bits >> 8) & 0xFF);
    record.value2 = static_cast<std::uint8_t>(bits & 0xFF);
    record.extra = 0;
    return record;
}

std::uint8_t PackDelaySpeed(unsigned delay, unsigned speed) {
    // Delay 3 and speed 10 give 0x3A; a delay of 16 wraps to 0.
    return static_cast<std::uint8_t>(((delay & 0x0F) << 4) | (speed & 0x0F));
}

unsigned DelayOf(std::uint8_t value1) {
    return value1 >> 4;
}

unsigned SpeedOf(std::uint8_t value1) {
    return value1 & 0x0F;
}

std::uint8_t PackSwingCount(bool secondChoice, unsigned count) {
    return static_cast<std::uint8_t>((secondChoice ? 0x80 : 0x00) | (count & 0x7F));
}

std::uint8_t PackWheelCount(bool secondChoice, unsigned count) {
    const unsigned low = count & 0xFF;
    // A count of 3 becomes 0xFD for the second choice; the final mask turns 256 back into 0 for a
    // count of 0.
    return static_cast<std::uint8_t>(secondChoice ? (256 - low) & 0xFF : low);
}

KeyAssignment MakeMediaAssignment(std::uint16_t usage) {
    KeyAssignment record;
    record.type = ToByte(KeyFunctionType::MediaKey);
    record.value1 = static_cast<std::uint8_t>(usage & 0xFF);
    record.value2 = static_cast<std::uint8_t>(usage >> 8);
    return record;
}

std::uint16_t MediaUsageOf(const KeyAssignment& record) {
    return static_cast<std::uint16_t>(record.value1 | (record.value2 << 8));
}

bool IsComboKey(const KeyAssignment& record) {
    // Right Ctrl joined with another modifier, such as 0x11, does not count.
    return record.type == ToByte(KeyFunctionType::KeyboardKey) && record.value1 == 0x10 &&
           record.value2 != 0;
}
