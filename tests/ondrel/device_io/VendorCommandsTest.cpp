/*
 * Runs the vendor command builders against an in-process mouse or keyboard, once wired and once
 * through the receiver. A test attaches a device, calls a builder on channel_, and then compares
 * the result code, the model's own memory and the packets it received. Rules given to AddFault
 * change how the model answers, which shows what a builder makes of a bad, foreign or missing
 * reply. The model's request log keeps growing, so tests clear it before they count the packets of
 * a later step. Time is virtual, so the time-outs cost next to nothing.
 */
#include <algorithm>
#include <vector>

#include "VendorCommandsFixture.h"
#include "ondrel/device_io/ReceiverPowerOption.h"
#include "ondrel/device_io/VendorCommand.h"
#include "platform/base/DebugOutput.h"

namespace {

using devsim::VendorFault;

TEST_P(VendorCommands, MouseCommandsRoundTrip) {
    AttachMouse();
    ASSERT_EQ(channel_.BeginSession(), 1);
    EXPECT_TRUE(mouse_->IsSessionOpen());

    std::array<uint8_t, 36> info{};
    ASSERT_EQ(channel_.ReadDeviceInfo(info), 1);
    EXPECT_TRUE(std::equal(info.begin(), info.end(), mouse_->DeviceInfo().begin()));

    // Pattern steps by 7, so no two of these 96 bytes are equal and a shifted or swapped byte
    // would show.
    const auto record = Pattern(96, 3);
    ASSERT_EQ(channel_.WriteProfile(record, 96, 96), 1);
    std::vector<uint8_t> readBack(96);
    ASSERT_EQ(channel_.ReadProfile(readBack, 96, 96), 1);
    EXPECT_EQ(readBack, record);

    // The key table calls below take no length, so the block size is set before them and the
    // comparisons cover just 36 bytes of the larger buffers.
    ASSERT_EQ(channel_.SetBlockSize(36), 1);
    std::vector<uint8_t> defaults(512);
    ASSERT_EQ(channel_.ReadDefaultKeyTable(defaults), 1);
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.begin() + 36, mouse_->DefaultKeys().begin()));
    const auto keys = Pattern(36, 9);
    ASSERT_EQ(channel_.WriteKeyTable(keys, 0), 1);
    std::vector<uint8_t> keysBack(512);
    ASSERT_EQ(channel_.ReadKeyTable(keysBack, 0), 1);
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), keysBack.begin()));

    const auto macros = Pattern(94, 1);
    ASSERT_EQ(channel_.WriteMacroData(macros, 94), 1);
    EXPECT_TRUE(std::equal(macros.begin(), macros.end(), mouse_->MacroBlock().begin()));
    const auto recoil = Pattern(100, 5);
    ASSERT_EQ(channel_.WriteShootData(recoil, 100), 1);
    EXPECT_TRUE(std::equal(recoil.begin(), recoil.end(), mouse_->ShootBlock().begin()));

    std::array<uint8_t, 6> power{};
    ASSERT_EQ(channel_.ReadPowerState(power, 6, 0), 1);
    EXPECT_TRUE(std::equal(power.begin(), power.end(), mouse_->Power().begin()));

    mouse_->Profile()[0] = 1;  // active profile 1: its record gives the stage
    // The record was written at offset 96, so the three bytes expected here lie at 191, 107 and
    // 108 of the profile memory.
    std::array<uint8_t, 3> stage{};
    ASSERT_EQ(channel_.ReadActiveStage(stage, 0), 1);
    EXPECT_EQ(stage[0], record[95]);
    EXPECT_EQ(stage[1], record[11]);
    EXPECT_EQ(stage[2], record[12]);

    EXPECT_TRUE(channel_.QueryLinkState());
    ASSERT_EQ(channel_.EndSession(1), 1);
    EXPECT_FALSE(mouse_->IsSessionOpen());
}

TEST_P(VendorCommands, KeyboardCommandsRoundTrip) {
    AttachKeyboard(Receiver());
    // 378 bytes is three for each of 126 keys. ReadKeyCodes fetches a third of it, 126 bytes,
    // while the secondary key table further down fills all 378.
    ASSERT_EQ(channel_.SetBlockSize(3 * 126), 1);
    std::vector<uint8_t> codes(512);
    ASSERT_EQ(channel_.ReadKeyCodes(codes), 1);
    EXPECT_TRUE(std::equal(codes.begin(), codes.begin() + 126, keyboard_->KeyCodes().begin()));

    const auto colours = Pattern(378, 11);
    ASSERT_EQ(channel_.WriteKeyColors(colours, 378, 2, 512), 1);
    std::vector<uint8_t> coloursBack(378);
    ASSERT_EQ(channel_.ReadKeyColors(coloursBack, 378, 2, 512), 1);
    EXPECT_EQ(coloursBack, colours);
    // Index 2 with a stride of 512 starts at 2 * 512 = 1024.
    EXPECT_EQ(keyboard_->KeyColours()[1024], colours[0]);

    const auto secondKeys = Pattern(378, 21);
    ASSERT_EQ(channel_.WriteSecondaryKeyTable(secondKeys, 0), 1);
    EXPECT_TRUE(
        std::equal(secondKeys.begin(), secondKeys.end(), keyboard_->SecondaryKeyTable().begin()));

    const auto frame = Pattern(378, 31);
    ASSERT_EQ(channel_.WriteLightFrame(frame, 378), 1);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), keyboard_->LightFrame().begin()));

    ASSERT_EQ(channel_.EnableHostLighting(), 1);
    EXPECT_TRUE(keyboard_->IsHostLightingOn());
}

TEST_P(VendorCommands, MultiPacketCommandsUseTheChunkSizeAtTheirOffsets) {
    AttachMouse();
    const int chunk = Receiver() ? 24 : 56;
    std::array<uint8_t, 36> info{};
    ASSERT_EQ(channel_.ReadDeviceInfo(info), 1);
    const std::vector<std::pair<int, int>> infoPackets =
        Receiver() ? std::vector<std::pair<int, int>>{{24, 0}, {12, 24}}
                   : std::vector<std::pair<int, int>>{{36, 0}};
    EXPECT_EQ(Packets(Sent(), CMD_READ_DEVICE_INFO), infoPackets);

    // Without this the packets of the step before would still be in the log.
    model_->ClearRequests();
    const auto data = Pattern(21, 0);
    ASSERT_EQ(channel_.WriteProfile(data, 21, 128), 1);
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_PROFILE), (std::vector<std::pair<int, int>>{{21, 128}}));
    // 128 sets the top bit of the low offset byte; sign extension would show up as a nonzero high
    // byte.
    EXPECT_EQ(Sent().back()[5], 0x80);
    EXPECT_EQ(Sent().back()[6], 0);

    model_->ClearRequests();
    const auto record = Pattern(96, 0);
    ASSERT_EQ(channel_.WriteProfile(record, 96, 96), 1);
    // The packet offsets count from the start offset, not from 0. Through the receiver this gives
    // {24, 96}, {24, 120}, {24, 144}, {24, 168}; wired, {56, 96} and {40, 152}.
    std::vector<std::pair<int, int>> expected;
    for (int at = 0; at < 96; at += chunk)
        expected.emplace_back(std::min(chunk, 96 - at), 96 + at);
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_PROFILE), expected);

    model_->ClearRequests();
    const auto recoil = Pattern(100, 0);
    ASSERT_EQ(channel_.WriteShootData(recoil, 100), 1);  // 56-byte packets on any link
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_SHOOT),
              (std::vector<std::pair<int, int>>{{56, 0}, {44, 56}}));
}

TEST_P(VendorCommands, KeyCodesReadAThirdOfTheBlockSize) {
    AttachKeyboard(Receiver());
    // 510 / 3 = 170 bytes to read. The buffer is longer and filled with 0xCC, so the first byte
    // past the end reveals an overrun.
    ASSERT_EQ(channel_.SetBlockSize(510), 1);
    std::vector<uint8_t> codes(512, 0xCC);
    ASSERT_EQ(channel_.ReadKeyCodes(codes), 1);
    int total = 0;
    for (auto [length, offset] : Packets(Sent(), CMD_READ_KEY_CODES))
        total += length;
    EXPECT_EQ(total, 170);
    EXPECT_EQ(codes[170], 0xCC);  // nothing past the 170 bytes
}

TEST_P(VendorCommands, BuilderResultCodes) {
    struct Case {
        const char* name;
        devsim::VendorFaultRule rule;
        int expected;
    };
    const Case cases[] = {
        {"status 0xFF", {VendorFault::StatusFF, CMD_READ_PROFILE}, -102},
        {"status 0xFE", {VendorFault::StatusFE, CMD_READ_PROFILE}, -103},
        {"no reply", {VendorFault::NoReply, CMD_READ_PROFILE}, 0},
        {"reply after the time-outs", {VendorFault::LateReply, CMD_READ_PROFILE, 0, 1, 3000}, 0},
    };
    AttachMouse();
    for (const Case& c : cases) {
        // Rules from the previous case must not act on this one.
        model_->WithFaultPlan([](devsim::VendorFaultPlan& p) { p.Clear(); });
        AddFault(c.rule);
        // A late reply has two timed waiters, the channel and the model's delay thread. Asking for
        // both keeps time from running on while the channel works between its waits.
        clock_.SetMinWaiters(c.rule.fault == VendorFault::LateReply ? 2 : 1);
        // The fill value shows that a failed read leaves the caller's buffer as it was.
        std::vector<uint8_t> buffer(8, 0x5A);
        EXPECT_EQ(channel_.ReadProfile(buffer, 8, 0), c.expected) << c.name;
        EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0x5A)) << c.name;
        // Back to one before the drain read: with two asked for, a lone waiter would never see
        // time move.
        clock_.SetMinWaiters(1);
        clock_.Advance(5000);  // let a late reply land, then drop it with the next flush or read
        clock_.WaitUntilIdle();
        std::vector<uint8_t> drain(1);
        (void)channel_.ReadProfile(drain, 1, 0);
    }
    // The empty log at the end proves that these table indexes are refused before any packet goes
    // out.
    model_->ClearRequests();
    std::vector<uint8_t> table(512);
    EXPECT_EQ(channel_.WriteKeyTable(table, 1), -201);
    EXPECT_EQ(channel_.ReadKeyTable(table, 1), -201);
    EXPECT_EQ(channel_.WriteSecondaryKeyTable(table, 2), -201);
    EXPECT_TRUE(Sent().empty());
}

TEST_P(VendorCommands, AFailureStatusOnPacketTwoOfThreeStopsTheWrite) {
    AttachMouse();
    // 24 + 24 + 12 through the receiver, 56 + 56 + 38 wired.
    const uint32_t length = Receiver() ? 60 : 150;  // three packets either way
    // The first 1 lets one packet pass, so the fault meets the second.
    AddFault({VendorFault::StatusFE, CMD_WRITE_PROFILE, 1, 1});
    const auto data = Pattern(length, 0);
    platform::ScopedDebugCapture capture;
    EXPECT_EQ(channel_.WriteProfile(data, length, 0), -103);
    const std::string secondOffset = Receiver() ? "24" : "56";
    EXPECT_NE(capture.Joined().find("CMD_WRITE_PROFILE: packet at offset " + secondOffset +
                                    ": device status 0xFE"),
              std::string::npos)
        << capture.Joined();
    // The third packet is never sent, and the second is not repeated.
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_PROFILE).size(), 2u);
}

TEST_P(VendorCommands, AReadTakesOnlyAReplyToItsOwnCommand) {
    AttachMouse();
    AddFault({VendorFault::ForeignReply, CMD_READ_PROFILE, 0, 1, 0, 2});
    std::vector<uint8_t> buffer(8, 0x5A);
    EXPECT_EQ(channel_.ReadProfile(buffer, 8, 0), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0x5A));
    std::array<uint8_t, 36> info{};
    info.fill(0x5A);
    AddFault({VendorFault::ForeignReply, CMD_READ_DEVICE_INFO, 0, 1, 0, 2});
    EXPECT_EQ(channel_.ReadDeviceInfo(info), 0);
    EXPECT_EQ(info[0], 0x5A);
    std::array<uint8_t, 64> power{};
    power.fill(0x5A);
    // The power read overlooks a failure status, but not a reply to another command.
    AddFault({VendorFault::ForeignReply, CMD_READ_POWER, 0, 1, 0, 2});
    EXPECT_EQ(channel_.ReadPowerState(power, 6, 0), 0);
    EXPECT_EQ(power[0], 0x5A);
}

TEST_P(VendorCommands, AWriteMetByAnotherCommandsReplyGoesByItsStatusAndSucceeds) {
    // Light traffic's replies interleave with commands: a write that meets one goes on.
    AttachMouse();
    const uint32_t length = Receiver() ? 48 : 112;  // two packets either way
    AddFault({VendorFault::ForeignReply, CMD_WRITE_PROFILE, 0, 1, 0, 2});
    const auto data = Pattern(length, 3);
    EXPECT_EQ(channel_.WriteProfile(data, length, 0), 1);
    // Exactly two: the foreign reply neither stops the write nor makes it send the first packet
    // again.
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_PROFILE).size(), 2u);
    AddFault({VendorFault::ForeignReply, CMD_BEGIN_SESSION, 0, 1, 0, 2});
    EXPECT_EQ(channel_.BeginSession(), 1);
}

TEST_P(VendorCommands, PowerReadIgnoresTheStatusButChecksLengths) {
    AttachMouse();
    std::array<uint8_t, 64> power{};
    power.fill(0x5A);
    // Devices may answer the power read with status 0xFF: the record still counts.
    for (const VendorFault fault : {VendorFault::StatusFF, VendorFault::StatusFE}) {
        AddFault({fault, CMD_READ_POWER});
        ASSERT_EQ(channel_.ReadPowerState(power, 6, 0), 1);
        EXPECT_TRUE(std::equal(power.begin(), power.begin() + 6, mouse_->Power().begin()));
        // Refilled so that the second round cannot pass on bytes left by the first.
        power.fill(0x5A);
    }
    model_->ClearRequests();
    // 57 is one more than a 56-byte packet carries, though the buffer has room for it; the next
    // call asks for 6 bytes with room for 4. Both end with 0 before any I/O.
    EXPECT_EQ(channel_.ReadPowerState(power, 57, 0), 0);
    EXPECT_EQ(channel_.ReadPowerState(std::span<uint8_t>(power).first(4), 6, 0), 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(power[0], 0x5A);
}

TEST_P(VendorCommands, LinkQueriesAskTheReceiverOnly) {
    AttachMouse();
    SetReceiverPowerOption(1);
    EXPECT_TRUE(channel_.QueryLinkState());
    EXPECT_TRUE(channel_.QueryReceiverClass());
    // The option is set through a free function and outlives the test, so it is reset before the
    // early return below.
    SetReceiverPowerOption(0);
    if (!Receiver()) {
        EXPECT_TRUE(Sent().empty());  // wired: true without any I/O
        return;
    }
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0][3], CMD_RECEIVER_STATUS);
    EXPECT_EQ(sent[0][4], 1);  // the power option
    // The option was still 1 when this query went out: only the link query passes it on.
    EXPECT_EQ(sent[1][4], 0);
    mouse_->SetAwake(false);
    EXPECT_FALSE(channel_.QueryLinkState());
    std::vector<uint8_t> buffer(4);
    // A sleeping mouse behind the receiver has its own code, distinct from the 0 of a missing
    // reply.
    EXPECT_EQ(channel_.ReadProfile(buffer, 4, 0), -101);
}

// The parameter is what Receiver() returns, so each test above runs twice, with names ending in
// Wired and Receiver.
INSTANTIATE_TEST_SUITE_P(Link, VendorCommands, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Receiver" : "Wired"; });

}  // namespace
