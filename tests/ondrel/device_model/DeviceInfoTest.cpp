/*
 * Copies a 36-byte raw image over DeviceInfo and checks that fields and helpers read the right
 * bytes, low byte first: 0x50 and 0x39 in bytes 9 and 10 give 0x3950.
 */
#include "ondrel/device_model/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(DeviceInfoTest, NamedFieldsReadTheirBytes) {
    uint8_t raw[36] = {};
    raw[5] = 11;
    raw[6] = 4;
    raw[7] = 3;
    raw[9] = 0x50;
    raw[10] = 0x39;
    raw[18] = 0x0F;
    raw[19] = 0x01;
    raw[35] = 0xEE;
    DeviceInfo info{};
    std::memcpy(&info, raw, sizeof raw);
    EXPECT_EQ(info.keyCount, 11);
    EXPECT_EQ(info.MacroCapacityBytes(), 512u);
    EXPECT_EQ(info.wirelessMode, 3);
    EXPECT_EQ(info.SensorSubId(), 0x3950);
    EXPECT_EQ(info.FirmwareVersion(), 0x10F);
    EXPECT_EQ(info.Bytes()[35], 0xEE);
}
