/*
 * These tests pin down how a key assignment is packed into bytes and integers and read back, using
 * fixed numbers, so a change to a bit position shows up as a failure. They need no window or
 * clock, and no test depends on another.
 */
#include "ondrel/editors/KeyAssignment.h"

#include <gtest/gtest.h>

#include "ondrel/editors/KeyFunctionType.h"

namespace {

TEST(KeyAssignmentTest, EqualityComparesOnlyTypeAndValues) {
    const KeyAssignment base{7, 0x20, 0x01, 0x04, 0};
    struct Case {
        KeyAssignment other;
        bool equal;
    };
    // The base is varied one field at a time, so a failing row points at the field that was
    // wrongly compared or ignored.
    const Case cases[] = {
        {{7, 0x20, 0x01, 0x04, 0}, true},    {{99, 0x20, 0x01, 0x04, 0}, true},  // key code differs
        {{7, 0x20, 0x01, 0x04, 0x5A}, true},                                     // extra differs
        {{7, 0x21, 0x01, 0x04, 0}, false},   {{7, 0x20, 0x02, 0x04, 0}, false},
        {{7, 0x20, 0x01, 0x05, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.other.keyCode << " " << int(c.other.type);
        // Checked with the operands swapped too, so equality must be symmetric.
        EXPECT_EQ(c.other == base, c.equal);
    }
}

TEST(KeyAssignmentTest, ProfileIntegerRoundTrip) {
    // The type sits in bits 16 to 23, value1 in bits 8 to 15 and value2 in the low byte. The key
    // code comes from the second argument and is not part of the integer.
    const KeyAssignment macro = UnpackAssignment((0x70 << 16) | (2 << 8) | 3, 5);
    EXPECT_EQ(macro.keyCode, 5);
    EXPECT_EQ(macro.type, 0x70);
    EXPECT_EQ(macro.value1, 2);
    EXPECT_EQ(macro.value2, 3);
    EXPECT_EQ(macro.extra, 0);
    EXPECT_EQ(PackAssignment(macro), 0x700203);

    // Bits above 23 (and a negative number) do not leak into the record.
    const KeyAssignment high = UnpackAssignment(0x7F10FF01LL, 0);
    EXPECT_EQ(high.type, 0x10);
    EXPECT_EQ(high.value1, 0xFF);
    EXPECT_EQ(high.value2, 0x01);
    const KeyAssignment negative = UnpackAssignment(-1, 3);
    // All bits of -1 are set, so each of the three bytes becomes 0xFF and packing gives a positive
    // 24-bit number.
    EXPECT_EQ(PackAssignment(negative), 0xFFFFFF);
}

TEST(KeyAssignmentTest, SwingAndWheelEncodings) {
    // With true, the wheel count is a two's complement byte (256 - 3 = 0xFD), whereas the swing
    // count below keeps its magnitude and sets the top bit (0x80 + 3 = 0x83).
    EXPECT_EQ(PackWheelCount(true, 3), 0xFD);
    EXPECT_EQ(PackWheelCount(false, 3), 0x03);
    EXPECT_EQ(PackSwingCount(true, 3), 0x83);
    EXPECT_EQ(PackSwingCount(false, 3), 0x03);
    const std::uint8_t value1 = PackDelaySpeed(9, 4);
    EXPECT_EQ(value1, 0x94);
    EXPECT_EQ(DelayOf(value1), 9u);
    EXPECT_EQ(SpeedOf(value1), 4u);
}

TEST(KeyAssignmentTest, ComboKeyIsNotRightCtrlAlone) {
    EXPECT_TRUE(IsComboKey({0, 0x20, 0x10, 0x06, 0}));
    EXPECT_FALSE(IsComboKey({0, 0x20, 0x10, 0x00, 0}));  // right Ctrl alone
    EXPECT_FALSE(IsComboKey({0, 0x20, 0x11, 0x06, 0}));  // a chord with two modifiers
    EXPECT_FALSE(IsComboKey({0, 0x30, 0x10, 0x06, 0}));
}

TEST(KeyAssignmentTest, MediaUsageSplitsIntoLowAndHighByte) {
    const KeyAssignment record = MakeMediaAssignment(0x0223);
    EXPECT_EQ(record.type, 0x30);
    // The low byte goes first, the reverse of PackAssignment, where value1 is the higher of the
    // two.
    EXPECT_EQ(record.value1, 0x23);
    EXPECT_EQ(record.value2, 0x02);
    EXPECT_EQ(MediaUsageOf(record), 0x0223);
}

TEST(KeyAssignmentTest, FunctionTypeTexts) {
    EXPECT_EQ(KeyFunctionTypeToText(0x70), "macro");
    EXPECT_EQ(KeyFunctionTypeToText(0xD0), "keyboard macro key");
    // A type without a text still gives a printable word.
    EXPECT_EQ(KeyFunctionTypeToText(0x99), "unknown");
}

}  // namespace
