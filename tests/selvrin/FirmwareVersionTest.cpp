/*
 * Checks how a 32-bit version word splits into four fields, and that the mode moves the border
 * between the upper two.
 */
#include <gtest/gtest.h>

#include "selvrin/FirmwareVersion.h"

TEST(FirmwareVersion, FieldsSplitByTheCfuMode) {
    // In mode 0, c starts at bit 12 and d at bit 27, so 1 << 27 gives d = 1. In mode 2, d starts
    // at bit 21, so the same word gives 64. The last two modes split by bytes, highest first.
    const struct {
        uint32_t version;
        int mode;
        int a, b, c, d;
    } cases[] = {
        {1u << 27, 0, 0, 0, 0, 1},
        {1u << 27, 1, 0, 0, 0, 1},
        {1u << 27, 2, 0, 0, 0, 64},
        {1u << 12, 0, 0, 0, 1, 0},
        {1u << 12, 2, 0, 0, 1, 0},
        {0xFFFFFFFFu, 0, 15, 255, 32767, 31},
        {0xFFFFFFFFu, 2, 15, 255, 511, 2047},
        {0x01020304u, 4096, 1, 2, 3, 4},
        {0x01020304u, -1, 1, 2, 3, 4},
    };
    for (const auto& item : cases) {
        const FirmwareVersionFields fields = DecodeFirmwareVersion(item.version, item.mode);
        EXPECT_EQ(fields.a, item.a) << std::hex << item.version << " mode " << item.mode;
        EXPECT_EQ(fields.b, item.b) << std::hex << item.version << " mode " << item.mode;
        EXPECT_EQ(fields.c, item.c) << std::hex << item.version << " mode " << item.mode;
        EXPECT_EQ(fields.d, item.d) << std::hex << item.version << " mode " << item.mode;
    }
}
