/*
 * Drives the vendor device models directly with protocol frames, without a HID layer in between.
 * Request() builds a sealed frame and MustAnswer() passes it to a responder, which is either a
 * device or a receiver that relays to its paired device. The tests then look at the reply's
 * header, status, payload and integrity code, and at the state kept in the device. The fault plan
 * is tested apart from the devices: it takes a finished answer and returns the list of frames to
 * send in its place. The headset lights have their own report format and acceptance check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devsim/models/vendor/HeadsetLightState.h"
#include "devsim/models/vendor/VendorDevice.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorFaultPlan.h"
#include "devsim/models/vendor/VendorReceiver.h"

namespace devsim {
namespace {

// The length byte is set apart from the payload size, so a read can ask for bytes without carrying
// any, and a test can claim a length that does not fit. The offset is split low byte first: 508 is
// 0x01FC, stored as 0xFC and 0x01.
VendorFrame Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
                    std::vector<uint8_t> payload = {}) {
    VendorFrame f{};
    f[0] = kVendorReportId;
    f[kCommand] = command;
    f[kLength] = length;
    f[kOffsetLow] = static_cast<uint8_t>(offset);
    f[kOffsetHigh] = static_cast<uint8_t>(offset >> 8);
    for (size_t i = 0; i < payload.size() && i < 56; ++i)
        f[kPayload + i] = payload[i];
    // Sealing comes last because a field changed afterwards no longer matches the checksum.
    SealSum(f);
    return f;
}

// A missing reply is recorded as a failure, but the test goes on with an all-zero frame instead of
// reading an empty optional.
VendorFrame MustAnswer(IVendorResponder& responder, const VendorFrame& request) {
    auto reply = responder.Answer(request);
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(VendorFrame{});
}

TEST(VendorDeviceModel, WritesReadBackAndRepliesEchoTheHeaderWithAGoodChecksum) {
    VendorDevice mouse(MouseSetup(0x2289, 0x209, 4, 0x3950));
    const auto written = MustAnswer(mouse, Request(kOpWriteProfile, 3, 200, {7, 8, 9}));
    EXPECT_EQ(written[kStatus], kStatusGood);
    EXPECT_EQ(written[kCommand], kOpWriteProfile);
    EXPECT_EQ(written[kLength], 3);
    EXPECT_EQ(FrameOffset(written), 200);
    EXPECT_TRUE(HasGoodSum(written));
    const auto read = MustAnswer(mouse, Request(kOpReadProfile, 3, 200));
    EXPECT_EQ(read[kStatus], kStatusGood);
    // Reply data starts at byte 8, behind the header.
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 8, read.begin() + 11),
              (std::vector<uint8_t>{7, 8, 9}));
    // Exchanges are counted per command, so the write before does not show up here.
    EXPECT_EQ(mouse.ExchangeCount(kOpReadProfile), 1);
}

TEST(VendorDeviceModel, AnswersFailureStatusesAsTheFirmwareDoes) {
    VendorDevice mouse(MouseSetup(0x225A, 0x118, 0, 0x3395));
    struct Case {
        const char* name;
        VendorFrame request;
        uint8_t status;
    };
    VendorFrame badSum = Request(kOpReadInfo, 36, 0);
    // Flipping one bit is enough to make the stored sum differ from the computed one.
    badSum[kSumLow] ^= 1;
    // Two refusals are told apart: a frame or command the device does not take, and a known
    // command with a range it cannot serve. For the information block, 36 bytes from 0 are good,
    // while 24 bytes from 24 would end at 48. For macros, 508 + 8 = 516 passes the capacity of
    // 512. A length of 57 is one more than the 56 payload bytes.
    const Case cases[] = {
        {"bad checksum", badSum, kStatusRejected},
        {"command of another product (key colours)", Request(kOpReadKeyColours, 8, 0),
         kStatusRejected},
        {"unknown command", Request(0x42), kStatusRejected},
        {"past the end of the information block", Request(kOpReadInfo, 24, 24), kStatusOutOfRange},
        {"length above one packet", Request(kOpReadProfile, 57, 0), kStatusOutOfRange},
        {"macro block past the capacity (4 x 128)", Request(kOpWriteMacros, 8, 508),
         kStatusOutOfRange},
        {"key table block 1", Request(kOpReadKeys, 24, 512), kStatusOutOfRange},
        {"information block in range", Request(kOpReadInfo, 36, 0), kStatusGood},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MustAnswer(mouse, c.request)[kStatus], c.status) << c.name;
    }
    // A foreign report id gets no reply at all, not even an error status.
    VendorFrame otherId = Request(kOpReadInfo, 36, 0);
    otherId[0] = 3;
    EXPECT_FALSE(mouse.Answer(otherId).has_value());
}

TEST(VendorDeviceModel, ActiveStageComesFromTheActiveProfileRecord) {
    VendorDevice mouse(MouseSetup(0x228A, 0x100, 4, 0x3950));
    // A reference into the device's own storage, so these writes change what the next read
    // reports.
    auto& profile = mouse.Profile();
    // Byte 0 selects the active profile. Records are 96 bytes long, so record 2 starts at 192 and
    // the values set here lie at 287, 203 and 204.
    profile[0] = 2;
    profile[2 * 96 + 95] = 5;
    profile[2 * 96 + 11] = 4;
    profile[2 * 96 + 12] = 3;
    const auto reply = MustAnswer(mouse, Request(kOpReadActiveStage, 3, 0));
    EXPECT_EQ(reply[kStatus], kStatusGood);
    EXPECT_EQ(reply[8], 5);
    EXPECT_EQ(reply[9], 4);
    EXPECT_EQ(reply[10], 3);
}

TEST(VendorDeviceModel, ReceiverSpeaksForASilentDeviceAndRelaysWhileLinked) {
    VendorDevice mouse(MouseSetup(0x2289, 0x209, 4, 0x3950));
    VendorReceiver receiver(0x320F, 0x228A, 2);

    auto link = MustAnswer(receiver, Request(kOpReceiverStatus, 1, 0));
    EXPECT_EQ(link[8], 0x00);  // nothing paired
    // The second byte gives back the 2 passed to the constructor.
    EXPECT_EQ(link[9], 2);
    EXPECT_EQ(receiver.PowerOption(), 1);
    // Without a link the receiver answers in its own name. The caller can tell from the command
    // byte, which is the receiver status and not the command it asked for.
    EXPECT_EQ(MustAnswer(receiver, Request(kOpReadInfo, 24, 0))[kCommand], kOpReceiverStatus);

    // The receiver gets a plain pointer to a local object, so the mouse has to live as long as it
    // is paired.
    receiver.Pair(&mouse);
    EXPECT_EQ(MustAnswer(receiver, Request(kOpReceiverStatus))[8], 0xFF);
    const auto info = MustAnswer(receiver, Request(kOpReadInfo, 24, 0));
    EXPECT_EQ(info[kCommand], kOpReadInfo);
    // This is the 4 given to MouseSetup above, so the answer comes from the mouse.
    EXPECT_EQ(info[8 + 7], 4);  // the paired mouse's wireless mode

    mouse.SetAwake(false);  // switched off: the link drops
    EXPECT_EQ(MustAnswer(receiver, Request(kOpReceiverStatus))[8], 0x00);
    EXPECT_EQ(MustAnswer(receiver, Request(kOpReadInfo, 24, 0))[kCommand], kOpReceiverStatus);
    mouse.SetAwake(true);
    // The mouse is awake again here, so being out of range is by itself enough to break the link.
    receiver.SetInRange(false);
    EXPECT_FALSE(receiver.IsLinked());
}

TEST(VendorDeviceModel, LightFramesCrossTheReceiverWithACrc) {
    VendorDevice keyboard(KeyboardSetup(0x320F, 0x5001));
    VendorReceiver receiver(0x320F, 0x5002);
    receiver.Pair(&keyboard);
    VendorFrame frame = Request(kOpWriteLightFrame, 24, 48, std::vector<uint8_t>(24, 0x33));
    // Request() has sealed the frame with a checksum, but light frames are checked by CRC, so it
    // is sealed again.
    SealCrc(frame);
    const auto reply = MustAnswer(receiver, frame);
    EXPECT_EQ(reply[kStatus], kStatusGood);
    EXPECT_TRUE(HasGoodCrc(reply));
    // 24 bytes from offset 48 fill positions 48 to 71; the first and the last are checked.
    EXPECT_EQ(keyboard.LightFrame()[48], 0x33);
    EXPECT_EQ(keyboard.LightFrame()[71], 0x33);

    VendorFrame summed = Request(kOpWriteLightFrame, 24, 0, std::vector<uint8_t>(24, 0x44));
    const auto refused = MustAnswer(receiver, summed);  // a checksum is not a CRC
    EXPECT_EQ(refused[kStatus], kStatusRejected);
    // The refused write leaves the buffer alone: position 0 was outside the earlier write and is
    // still 0.
    EXPECT_EQ(keyboard.LightFrame()[0], 0);
}

TEST(VendorDeviceModel, FaultRulesPickTheirExchanges) {
    // One answer serves every step, even the read step, because the plan picks its rule by the
    // command passed to Apply and not by the one in the frame.
    const VendorFrame answer = Request(kOpWriteProfile, 4, 0);
    // The command is checked on the first frame out, the status and delay on the last one. These
    // differ when foreign replies go ahead of the real one. With 0 replies the remaining fields
    // are not looked at.
    struct Step {
        uint8_t command;
        size_t replies;
        uint8_t firstCommand;
        uint8_t lastStatus;
        uint32_t delayMs;
    };
    struct Case {
        const char* name;
        VendorFaultRule rule;
        std::vector<Step> steps;
    };
    // A rule gives the fault, the command (-1 for any), how many matches to skip, how many to hit
    // (-1 for no end), the delay and the number of foreign replies. In the first case the first
    // write is skipped, the read does not count, the second write gets no reply and the third is
    // normal again.
    const Case cases[] = {
        {"no reply to the second write only",
         {VendorFault::NoReply, kOpWriteProfile, 1, 1},
         {{kOpWriteProfile, 1, kOpWriteProfile, 0, 0},
          {kOpReadProfile, 1, kOpWriteProfile, 0, 0},
          {kOpWriteProfile, 0, 0, 0, 0},
          {kOpWriteProfile, 1, kOpWriteProfile, 0, 0}}},
        {"late reply",
         {VendorFault::LateReply, -1, 0, 1, 700},
         {{kOpWriteProfile, 1, kOpWriteProfile, 0, 700}}},
        {"two foreign replies first",
         {VendorFault::ForeignReply, -1, 0, 1, 0, 2},
         {{kOpWriteProfile, 3, kOpWriteLightFrame, 0, 0}}},
        {"status 0xFE on every write",
         {VendorFault::StatusFE, kOpWriteProfile, 0, -1},
         {{kOpWriteProfile, 1, kOpWriteProfile, 0xFE, 0},
          {kOpWriteProfile, 1, kOpWriteProfile, 0xFE, 0}}},
        {"status 0xFF", {VendorFault::StatusFF}, {{kOpWriteProfile, 1, kOpWriteProfile, 0xFF, 0}}},
    };
    for (const Case& c : cases) {
        // The plan counts exchanges, so each case needs a new one, while the steps of a case share
        // it and depend on their order.
        VendorFaultPlan plan;
        plan.Add(c.rule);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const auto out = plan.Apply(s.command, answer, false);
            ASSERT_EQ(out.size(), s.replies) << c.name << " step " << i;
            if (out.empty())
                continue;
            EXPECT_EQ(out.front().frame[kCommand], s.firstCommand) << c.name << " step " << i;
            EXPECT_EQ(out.back().frame[kStatus], s.lastStatus) << c.name << " step " << i;
            EXPECT_EQ(out.back().delayMs, s.delayMs) << c.name << " step " << i;
            // A changed status byte would break the old sum, so the plan has to seal the frame
            // again.
            EXPECT_TRUE(HasGoodSum(out.back().frame)) << c.name << " step " << i;
        }
    }
}

TEST(VendorDeviceModel, BadIntegrityBreaksTheCodeTheReplyCarriesAndUnplugCounts) {
    VendorFaultPlan plan;
    // This rule covers two exchanges and the unplug comes at the third, so the last reply below is
    // intact and still triggers it.
    plan.Add({VendorFault::BadIntegrity, -1, 0, 2});
    plan.SetUnplugAfter(3);
    VendorFrame answer = Request(kOpWriteLightFrame, 24, 0);
    // The last argument says which code the reply carries: true for a CRC, false for a checksum.
    const auto crcReply = plan.Apply(kOpWriteLightFrame, answer, true);
    EXPECT_FALSE(HasGoodCrc(crcReply.at(0).frame));
    const auto sumReply = plan.Apply(kOpWriteLightFrame, answer, false);
    EXPECT_FALSE(HasGoodSum(sumReply.at(0).frame));
    EXPECT_FALSE(plan.ShouldUnplug());
    const auto clean = plan.Apply(kOpWriteLightFrame, answer, false);
    EXPECT_TRUE(HasGoodSum(clean.at(0).frame));
    EXPECT_TRUE(plan.ShouldUnplug());
}

TEST(VendorDeviceModel, AShortReplyKeepsItsHeadAndAnUnplugBeforeTheReplySendsNothing) {
    VendorFaultPlan plan;
    plan.Add({VendorFault::ShortReply, kOpReadProfile, 0, 1});
    plan.Add({VendorFault::UnplugBeforeReply, kOpWriteProfile, 1, 1});
    const VendorFrame answer = Request(kOpReadProfile, 4, 0, {1, 2, 3, 4});
    const auto cut = plan.Apply(kOpReadProfile, answer, false);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].bytes, 8u);  // the header up to the status byte
    // The frame itself stays whole; only the number of bytes to send is cut.
    EXPECT_EQ(cut[0].frame, answer);
    // The rule was good for one exchange, so the next read goes out in full.
    EXPECT_EQ(plan.Apply(kOpReadProfile, answer, false).at(0).bytes, kVendorFrameBytes);

    EXPECT_EQ(plan.Apply(kOpWriteProfile, answer, false).size(), 1u);  // skipped once
    EXPECT_FALSE(plan.ShouldUnplug());
    EXPECT_TRUE(plan.Apply(kOpWriteProfile, answer, false).empty());
    EXPECT_TRUE(plan.ShouldUnplug());
    // Clearing also takes back an unplug that is already due.
    plan.Clear();
    EXPECT_FALSE(plan.ShouldUnplug());
}

TEST(VendorDeviceModel, HeadsetTakesItsLedPlanes) {
    HeadsetLightState lights;
    std::vector<uint8_t> report(17, 0);
    report[0] = 0xFF;
    report[1] = 0x44;
    report[2] = 0xAE;  // green of LEDs 7-12
    // The six values go to consecutive LEDs: byte 4 holds 10 for LED 7 and byte 9 holds 15 for LED
    // 12.
    for (int i = 0; i < 6; ++i)
        report[4 + i] = static_cast<uint8_t>(10 + i);
    EXPECT_TRUE(lights.Accept(report));
    EXPECT_EQ(lights.Component(1, 7, 1), 10);
    EXPECT_EQ(lights.Component(1, 12, 1), 15);
    // The same LED under the other first index stays dark, so the two are stored apart.
    EXPECT_EQ(lights.Component(0, 7, 1), 0);
    report[2] = 0xB0;
    EXPECT_FALSE(lights.Accept(report));
    report[2] = 0xAA;
    // Only 10 of the 17 bytes are passed, and a report cut short is refused.
    EXPECT_FALSE(lights.Accept(std::span<const uint8_t>(report).first(10)));
    // Refused reports are not counted, which leaves the one accepted above.
    EXPECT_EQ(lights.ReportsAccepted(), 1);
}

}  // namespace
}  // namespace devsim
