/*
 * Runs the fixture's channel_ against simulated mice, keyboards and a receiver, and checks three
 * things: the result code, the bytes the device got and what is left in the reply buffer. A device
 * test attaches a model, adds a fault rule if it needs one, then passes a frame from Request to
 * Transact or TransactCrc and reads Sent() for what went out. The tests show 1 for an answered
 * command, 0 for a closed channel or no reply, -1 for a failed write and -101 for a reply that is
 * refused. The clock is simulated, so late replies depend on how many waiters it is told to
 * expect.
 */
#include <algorithm>
#include <array>
#include <string>

#include "ChannelFixture.h"
#include "ondrel/device_io/VendorChecksum.h"
#include "ondrel/device_io/VendorCommand.h"
#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_io/VendorTrace.h"
#include "platform/base/DebugOutput.h"

namespace {

using devsim::VendorFault;
using Frame = std::array<uint8_t, 64>;

// Builds a zero-filled frame with the offset split low byte first: offset 0x0123 puts 0x23 in byte
// 5 and 0x01 in byte 6. The checksum is sealed last, over the finished fields, so a caller that
// changes a byte and needs a valid checksum has to seal again.
Frame Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0) {
    Frame f{};
    f[0] = 4;
    f[3] = command;
    f[4] = length;
    f[5] = static_cast<uint8_t>(offset);
    f[6] = static_cast<uint8_t>(offset >> 8);
    SealVendorChecksum(f);
    return f;
}

using CommandChannel = ChannelFixture;

TEST_F(CommandChannel, AShortRequestGoesOutAsSixtyFourBytesPaddedWithZeros) {
    AttachWiredMouse();
    Frame full = Request(CMD_READ_PROFILE, 1, 0);
    full[9] = 0x77;  // beyond the ten bytes handed over: must not go out
    Frame reply{};
    uint32_t bytesRead = 0;
    EXPECT_EQ(channel_.Transact(std::span<const uint8_t>(full).first(10), reply, &bytesRead), 1);
    EXPECT_EQ(bytesRead, 64u);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The padding starts at index 10. Index 9 is the last of the ten bytes in the span, so its
    // 0x77 does reach the device.
    for (size_t i = 10; i < 64; ++i)
        EXPECT_EQ(sent[0][i], 0) << i;
    EXPECT_EQ(sent[0][9], 0x77);
    EXPECT_EQ(reply[3], CMD_READ_PROFILE);
}

TEST_F(CommandChannel, AClosedChannelDoesNothing) {
    AttachWiredMouse();
    channel_.SetOpen(0);
    Frame reply{};
    // The 0x33 here and the 99 below are marks: the refused calls must reset the byte count to 0
    // but leave the reply buffer as it was.
    reply[3] = 0x33;
    uint32_t bytesRead = 99;
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, &bytesRead), 0);
    EXPECT_EQ(channel_.TransactCrc(Request(CMD_WRITE_LIGHT_FRAME, 1), reply, &bytesRead), 0);
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(reply[3], 0x33);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CommandChannel, AClosedEndpointIsNeverWrittenEvenWithTheOpenFlagSet) {
    AttachWiredMouse();
    {
        // Closes only the endpoint, under the transport lock, and leaves the channel's open flag
        // set. The inner scope gives the lock back before the Transact calls.
        platform::ScopedLock transport(channel_.TransportLock());
        channel_.WiredEndpoint().Close();
    }
    Frame reply{};
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), 0);
    channel_.SetLinkMode(2);  // and the receiver endpoint was never opened
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CommandChannel, ReceiverAnsweringForASilentDeviceGivesMinus101AfterOneRead) {
    AttachReceiver();
    model_->WithReceiver([](devsim::VendorReceiver& r) { r.SetInRange(false); });
    Frame reply{};
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), -101);
    // The buffer holds the receiver's own status frame although the result is an error, so its
    // content is no answer to the profile request.
    EXPECT_EQ(reply[3], CMD_RECEIVER_STATUS);
    // The link query itself is answered by the receiver: a match.
    EXPECT_EQ(channel_.Transact(Request(CMD_RECEIVER_STATUS), reply, nullptr), 1);
    EXPECT_EQ(reply[8], 0x00);
}

TEST_F(CommandChannel, TwoRepliesOfAnotherCommandLeaveTheSecondInTheBuffer) {
    AttachWiredMouse();
    // The last field is the number of stray replies. Two use up both reads, and Transact still
    // returns 1, so a caller has to compare reply[3] with its command. With one stray, as in the
    // next test, the second read gets the real answer.
    AddFault({VendorFault::ForeignReply, CMD_READ_PROFILE, 0, 1, 0, 2});
    Frame reply{};
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), 1);
    EXPECT_EQ(reply[3], CMD_WRITE_LIGHT_FRAME);
    EXPECT_EQ(reply[8], 2);  // the second stray reply
}

TEST_F(CommandChannel, OneStrayReplyIsSkippedByTheSecondRead) {
    AttachWiredMouse();
    AddFault({VendorFault::ForeignReply, CMD_READ_PROFILE, 0, 1, 0, 1});
    Frame reply{};
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1, 0), reply, nullptr), 1);
    EXPECT_EQ(reply[3], CMD_READ_PROFILE);
}

TEST_F(CommandChannel, ReceiverLightFramesCarryACrcAndTheirRepliesAreChecked) {
    AttachKeyboard(true);
    Frame frame = Request(CMD_WRITE_LIGHT_FRAME, 24, 0);
    frame[8] = 0x42;
    // Byte 8 was changed after Request had sealed the frame, so the checksum is made anew.
    SealVendorChecksum(frame);
    Frame reply{};
    EXPECT_EQ(channel_.TransactCrc(frame, reply, nullptr), 1);
    EXPECT_TRUE(HasReceiverLightFrameCrc(reply));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(HasReceiverLightFrameCrc(sent[0]));  // the CRC replaced the checksum
    EXPECT_EQ(keyboard_->LightFrame()[0], 0x42);

    AddFault({VendorFault::BadIntegrity, CMD_WRITE_LIGHT_FRAME});
    EXPECT_EQ(channel_.TransactCrc(frame, reply, nullptr), -101);
}

// Each case starts from a new mouse and a closed channel, so that neither fault rules nor queued
// replies of the case before can decide its result.
TEST_F(CommandChannel, ResultCodesFromInjectedFaults) {
    struct Case {
        const char* name;
        devsim::VendorFaultRule rule;
        int unplugAfter;
        int expected;
    };
    const Case cases[] = {
        {"good reply (a rule for a command never sent)", {VendorFault::StatusFF, 0x7F}, 0, 1},
        {"no reply: two read time-outs", {VendorFault::NoReply}, 0, 0},
        {"reply later than both reads", {VendorFault::LateReply, -1, 0, 1, 2500}, 0, 0},
        {"late reply within the read time-out", {VendorFault::LateReply, -1, 0, 1, 300}, 0, 1},
        {"device unplugged: the write fails", {VendorFault::StatusFF, 0x7F}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mouse_ =
            std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
        // The old model, the open flag, the endpoint and the plugged device all go before
        // AttachWiredMouse sets up the new ones.
        model_.reset();
        channel_.SetOpen(0);
        {
            platform::ScopedLock transport(channel_.TransportLock());
            channel_.WiredEndpoint().Close();
        }
        host_.Host().UnplugAll();
        AttachWiredMouse();
        AddFault(c.rule);
        // A late reply waits on the clock beside the read, which makes two waiters; in the other
        // cases the read waits alone.
        clock_.SetMinWaiters(c.rule.fault == VendorFault::LateReply ? 2 : 1);
        if (c.unplugAfter > 0) {
            model_->WithFaultPlan(
                [&](devsim::VendorFaultPlan& p) { p.SetUnplugAfter(c.unplugAfter); });
            // The device is set to go after one command. This warm-up is that command and
            // succeeds, so the request below is the one whose write fails with -1.
            Frame warmUp{};
            EXPECT_EQ(channel_.Transact(Request(CMD_BEGIN_SESSION), warmUp, nullptr), 1);
        }
        Frame reply{};
        EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), c.expected);
    }
}

TEST_F(CommandChannel, AStaleLateReplyDoesNotAnswerTheNextCommand) {
    AttachWiredMouse();
    AddFault({VendorFault::LateReply, CMD_READ_DEVICE_INFO, 0, 1, 2500});
    clock_.SetMinWaiters(2);
    Frame reply{};
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_DEVICE_INFO, 36), reply, nullptr), 0);
    // The failed read no longer waits, so the delayed reply is the only waiter left. Advancing the
    // clock now queues that reply before the next request is sent, which is the situation under
    // test.
    clock_.SetMinWaiters(1);
    clock_.Advance(1000);
    clock_.WaitUntilIdle();  // the late reply is queued now
    EXPECT_EQ(channel_.Transact(Request(CMD_READ_PROFILE, 1), reply, nullptr), 1);
    EXPECT_EQ(reply[3], CMD_READ_PROFILE);
}

TEST_F(CommandChannel, BlockSizeAndLinkModeSettings) {
    // The starting state is a mix: the small chunk of 24, yet not receiver mode. In the modes
    // tried below, 24 and receiver mode go together.
    EXPECT_EQ(channel_.ChunkSize(), 24);  // before any SetLinkMode
    EXPECT_EQ(channel_.IsReceiverMode(), 0);
    // A refused size returns 0 and keeps the old value: after 513 the size is still 512.
    EXPECT_EQ(channel_.SetBlockSize(513), 0);
    EXPECT_EQ(channel_.BlockSize(), 512);
    EXPECT_EQ(channel_.SetBlockSize(510), 1);
    EXPECT_EQ(channel_.BlockSize(), 510);
    const std::pair<int, int> modes[] = {{2, 24}, {10, 24}, {0, 56}, {1, 56}, {6, 56}};
    for (auto [mode, chunk] : modes) {
        channel_.SetLinkMode(mode);
        EXPECT_EQ(channel_.ChunkSize(), chunk) << mode;
        EXPECT_EQ(channel_.IsReceiverMode(), chunk == 24 ? 1 : 0) << mode;
    }
}

TEST_F(CommandChannel, DebugSinkShowsRequestsAndRepliesButNoLightFrames) {
    AttachKeyboard(false);
    platform::ScopedDebugCapture capture;
    uint8_t profileByte[1];
    ASSERT_EQ(channel_.ReadProfile(profileByte, 1, 0), 1);
    const std::string text = capture.Joined();
    const std::string requestLines = FormatVendorFrameLines(Sent().back());
    // A search with rfind from position 0 can match only at the start, so this checks that the
    // text begins with the request and the reply heading.
    EXPECT_EQ(text.rfind("命令\n" + requestLines + "返回\n04 ", 0), 0u) << text;
    // One line break follows each of the two headings, which leaves four for the rest of the text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);

    capture.Clear();
    std::vector<uint8_t> frame(3 * 126, 0x10);
    ASSERT_EQ(channel_.WriteLightFrame(frame, static_cast<uint32_t>(frame.size())), 1);
    EXPECT_EQ(capture.Joined(), "");
}

}  // namespace
