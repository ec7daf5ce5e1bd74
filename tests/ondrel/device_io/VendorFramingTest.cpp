/*
 * Checks the building blocks of the vendor protocol without a device: the CRC and the byte-sum
 * checksum that seal a 64-byte frame, the plan that splits a transfer into packets, the trace text
 * and the texts for codes. In the frames built here bytes 1 and 2 hold the check value, low byte
 * first, byte 3 the command, byte 4 a length, and the payload starts at byte 8. Sealing comes
 * after the other bytes are filled, since the check value is computed from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ondrel/device_io/VendorChecksum.h"
#include "ondrel/device_io/VendorCommand.h"
#include "ondrel/device_io/VendorPacketPlan.h"
#include "ondrel/device_io/VendorReport.h"
#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_io/VendorTrace.h"
#include "platform/base/DebugOutput.h"

namespace {

using Frame = std::array<uint8_t, 64>;

std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

TEST(VendorFraming, Crc16ModbusMatchesKnownValues) {
    struct Case {
        std::vector<uint8_t> bytes;
        // Held as a number, while Modbus puts the low byte first on the wire: the request followed
        // by C5 CD has the CRC 0xCDC5.
        uint16_t crc;
    };
    const Case cases[] = {
        {Bytes("123456789"), 0x4B37},                    // the CRC catalogue's check value
        {{}, 0xFFFF},                                    // nothing processed: the initial value
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xCDC5},  // a Modbus read request (C5 CD)
        {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 0x0A84},  // another one (84 0A)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Crc16Modbus(c.bytes), c.crc) << "length " << c.bytes.size();
    }
}

TEST(VendorFraming, ChecksumSumsBytesThreeToSixtyThreeLowByteFirst) {
    struct Case {
        const char* name;
        void (*fill)(Frame&);
        uint8_t low;
        uint8_t high;
    };
    const Case cases[] = {
        {"read profile of one byte",
         [](Frame& f) {
             f[3] = 0x05;
             f[4] = 1;
         },
         0x06, 0x00},
        {"header bytes 0-2 are not summed",
         [](Frame& f) {
             // Bytes 1 and 2 start with other values: sealing must overwrite them and leave bytes
             // 0 to 2 out of the sum, so byte 3 alone gives 0x0001.
             f[0] = 4;
             f[1] = 0x77;
             f[2] = 0x88;
             f[3] = 0x01;
         },
         0x01, 0x00},
        {"every summed byte 0xFF: 61 x 255 = 0x3CC3",
         [](Frame& f) { std::memset(f.data() + 3, 0xFF, 61); }, 0xC3, 0x3C},
        {"last payload byte counts",
         [](Frame& f) {
             // 0x80 in byte 63 plus 0x90 in byte 8 is 0x110, so the carry lands in the high byte:
             // low 0x10, high 0x01.
             f[63] = 0x80;
             f[8] = 0x90;
         },
         0x10, 0x01},
    };
    for (const Case& c : cases) {
        Frame frame{};
        c.fill(frame);
        SealVendorChecksum(frame);
        EXPECT_EQ(frame[1], c.low) << c.name;
        EXPECT_EQ(frame[2], c.high) << c.name;
        EXPECT_TRUE(HasVendorChecksum(frame)) << c.name;
        // Flipping the lowest bit moves the sum by exactly one, up or down, so the stored checksum
        // cannot match any more, whatever the case filled in.
        frame[40] ^= 1;
        EXPECT_FALSE(HasVendorChecksum(frame)) << c.name;
    }
}

TEST(VendorFraming, ReceiverLightFrameCarriesCrcOfBytesThreeToThirtyOne) {
    Frame frame{};
    frame[0] = kVendorReportId;
    frame[3] = CMD_WRITE_LIGHT_FRAME;
    frame[4] = 24;
    // Fills the payload to the end of the frame, past the 24 put in byte 4, so that the bytes
    // after the covered range are not zero. Values are cut to 8 bits: i = 37 gives 259, stored as
    // 3.
    for (int i = 0; i < 56; ++i)
        frame[8 + i] = static_cast<uint8_t>(i * 7);
    SealReceiverLightFrame(frame);
    // 29 bytes from byte 3 end at byte 31: five header bytes (3 to 7) and 24 payload bytes (8 to
    // 31).
    const uint16_t crc = Crc16Modbus(std::span<const uint8_t>(frame.data() + 3, 29));
    EXPECT_EQ(frame[1], crc & 0xFF);
    EXPECT_EQ(frame[2], crc >> 8);
    EXPECT_TRUE(HasReceiverLightFrameCrc(frame));

    Frame beyondCovered = frame;
    beyondCovered[32] ^= 0xFF;  // the CRC covers one receiver chunk only
    EXPECT_TRUE(HasReceiverLightFrameCrc(beyondCovered));
    Frame lastCovered = frame;
    lastCovered[31] ^= 0x01;
    EXPECT_FALSE(HasReceiverLightFrameCrc(lastCovered));
    Frame oneByteWrong = frame;
    oneByteWrong[2] ^= 0x01;
    EXPECT_FALSE(HasReceiverLightFrameCrc(oneByteWrong));
}

TEST(VendorFraming, PacketsSplitAtTheChunkSizeAndAddressBaseOffsetPlusPosition) {
    struct Case {
        const char* name;
        uint32_t total, chunk, base;
        std::vector<std::pair<int, int>> lengthOffset;
    };
    const Case cases[] = {
        {"device info wired", 36, 56, 0, {{36, 0}}},
        {"device info through the receiver", 36, 24, 0, {{24, 0}, {12, 24}}},
        {"21 bytes at 128 wired", 21, 56, 128, {{21, 0x80}}},
        {"profile record slot 1 through the receiver",
         96,
         24,
         96,
         {{24, 96}, {24, 120}, {24, 144}, {24, 168}}},
        {"profile record wired", 96, 56, 0, {{56, 0}, {40, 56}}},
        {"recoil block always 56", 100, 56, 0, {{56, 0}, {44, 56}}},
        {"exact multiple keeps a full last packet", 112, 56, 0, {{56, 0}, {56, 56}}},
        {"key codes of block 510", 170, 56, 0, {{56, 0}, {56, 56}, {56, 112}, {2, 168}}},
        {"key colours of group 1", 30, 24, 512, {{24, 512}, {6, 536}}},
        {"nothing to send", 0, 24, 0, {}},
    };
    for (const Case& c : cases) {
        const auto packets = PlanVendorPackets(c.total, c.chunk, c.base);
        // A wrong packet count ends the test here, before the loop could index past the expected
        // list.
        ASSERT_EQ(packets.size(), c.lengthOffset.size()) << c.name;
        uint32_t position = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].length, c.lengthOffset[i].first) << c.name << " packet " << i;
            EXPECT_EQ(packets[i].offset, c.lengthOffset[i].second) << c.name << " packet " << i;
            // The position counts from zero within the data being sent, while the offset adds the
            // base: the key colours packet at offset 536 has position 24, with base 512.
            EXPECT_EQ(packets[i].position, position) << c.name << " packet " << i;
            position += packets[i].length;
        }
        EXPECT_EQ(position, c.total) << c.name;
    }
}

TEST(VendorFraming, TraceShowsTitleThenTwoLinesInTheSystemsGrouping) {
    Frame frame{};
    for (int i = 0; i < 64; ++i)
        frame[i] = static_cast<uint8_t>(i);
    platform::ScopedDebugCapture capture;
    TraceVendorRequest(frame);
    TraceVendorReply(frame);
    const std::string lines =
        "00 01 02 03   04 05 06 07   08 09 0a 0b   0c 0d 0e 0f  10 11 12 13  14 15 16 17  "
        "18 19 1a 1b  1c 1d 1e 1f\n"
        "20 21 22 23   24 25 26 27   28 29 2a 2b   2c 2d 2e 2f  30 31 32 33  34 35 36 37  "
        "38 39 3a 3b  3c 3d 3e 3f\n";
    EXPECT_EQ(capture.Joined(), "命令\n" + lines + "返回\n" + lines);
}

TEST(VendorFraming, EveryCodeOnTheWireHasItsOwnText) {
    EXPECT_STREQ(VendorCommandText(CMD_READ_PROFILE), "CMD_READ_PROFILE");
    EXPECT_STREQ(VendorCommandText(CMD_RECEIVER_STATUS), "CMD_RECEIVER_STATUS");
    EXPECT_STREQ(VendorCommandText(0x42), "unknown command");
    const int results[] = {1, 0, -1, -101, -102, -103, -201};
    std::vector<std::string> texts;
    for (int r : results) {
        texts.emplace_back(VendorResultText(r));
        EXPECT_NE(texts.back(), "unknown result") << r;
    }
    std::sort(texts.begin(), texts.end());
    // Sorting brings equal texts together, and std::unique finds only neighbours, so it returns
    // the old end exactly when no text occurs twice.
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
    EXPECT_STRNE(VendorStatusText(0xFF), VendorStatusText(0xFE));
    EXPECT_STREQ(VendorStatusText(0x00), "ok");
}

}  // namespace
