/*
 * Runs whole CFU updates against simulated targets and checks the result, the firmware the target
 * ends on, the packets it saw and the percents and statuses reported on the way. Most tests
 * configure a fault in the target, add an image and call RunUpdate; those that need something
 * between the steps call the exports themselves. Status records are static and a test's listed
 * images stay until the next ZTQCFUAddImageStart, so tests that loop over cases clear the first,
 * restart the second where the image changes, and unplug the target before the next round.
 * Timeouts are tested on a virtual clock that moves once per unanswered packet.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include "devsim/models/GenericTestDevice.h"
#include "platform/base/Clock.h"

#include "CfuUpdateFixture.h"

using namespace cfutest;
using devsim::CfuOfferAnswer;
using devsim::CfuTargetConfig;

namespace {

class CfuUpdateTest : public CfuUpdateFixture {};

// Also true for an empty list, so it does not show that anything was reported.
bool NoneAbove100(const std::vector<CfuUpdateStatus>& statuses) {
    return std::all_of(statuses.begin(), statuses.end(),
                       [](const CfuUpdateStatus& status) { return status.percent <= 100; });
}

}  // namespace

TEST_F(CfuUpdateTest, AFullUpdateWritesTheImageAndEndsOnTheNewVersion) {
    auto target = Plug({});
    // Kept so that the data the target wrote can be compared with what was sent, byte for byte.
    const auto payload = MakePayload(3527);
    ASSERT_EQ(AddImageFiles(MakeOffer(kNewVersion, 1), payload), CFU_OK);

    EXPECT_EQ(RunUpdate(), CFU_OK);

    EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
    EXPECT_EQ(target->Bank(), 1);
    EXPECT_EQ(target->WrittenImage(), PayloadData(payload));
    EXPECT_EQ(target->ContentPacketsSeen(), 3527);
    // +6 when the offer is accepted, +1 every 37 records while below 99, then 100.
    EXPECT_EQ(Percents(Statuses()), PercentRange(6, 100));
    // Percents 6 to 100 make 95 callbacks. Up to index 93, entry k is percent 6 + k, reported
    // before record 37 * k: index 4 is 10 percent at 4 * 37 = 148, and index 93 is 99 percent at
    // 93 * 37 = 3441. The size is asserted because the lines below index into the list.
    ASSERT_EQ(PacketsSeenAtStatus().size(), 95u);
    EXPECT_EQ(PacketsSeenAtStatus()[0], 0);      // 6: before any content
    EXPECT_EQ(PacketsSeenAtStatus()[4], 148);    // 10: before record 148
    EXPECT_EQ(PacketsSeenAtStatus()[93], 3441);  // 99: before record 3441
    EXPECT_EQ(PacketsSeenAtStatus()[94], 3527);  // 100: after the last record
    for (const CfuUpdateStatus& status : Statuses()) {
        EXPECT_EQ(uint32_t{status.status}, 0u);
    }
}

TEST_F(CfuUpdateTest, SmallImagesStepOnePercentPerRecordAndAOneRecordImageIsFirstAndLast) {
    const struct {
        size_t records;
        std::vector<int> percents;
    } cases[] = {
        {50,
         [] {
             // The accepted offer gives 6 and records 1 to 49 add one each, which ends at 55;
             // record 0 adds nothing. The jump to 100 comes after the last record.
             auto percents = PercentRange(6, 55);
             percents.push_back(100);
             return percents;
         }()},
        // A single record carries the first- and last-block flags, so the target switches.
        {1, {6, 100}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.records);
        // SetUp runs once for the whole test, so each round has to drop the statuses of the round
        // before.
        Statuses().clear();
        auto target = Plug({});
        // Starts a new list, otherwise the image of the previous round would be sent as well.
        ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
        ASSERT_EQ(AddImage(kNewVersion, 1, item.records), CFU_OK);
        ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);
        EXPECT_EQ(RunUpdate(), CFU_OK);
        EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
        EXPECT_EQ(Percents(Statuses()), item.percents);
        // Leaves the next round's target as the only one that FindUpdaterPath can find.
        host_.Unplug(*target);
    }
}

// Covers which answers end the offer and which lead to another try. Reject, NotSupported and an
// unknown status end it after one offer, while Busy and Skip are tried again, up to ten and four
// times. A list with a single answer serves for each offer, which is how one Busy entry produces
// ten busy answers. The accepted cases send three records and report 6, then 7 and 8 before
// records 1 and 2, then 100.
TEST_F(CfuUpdateTest, OfferAnswersGiveTheirResultsWithinTheWaits) {
    const struct {
        const char* what;
        std::vector<CfuOfferAnswer> answers;
        int result;
        int offers;                 // offers the target saw
        std::vector<int> percents;  // callbacks
        uint32_t lastStatus;
    } cases[] = {
        {"rejected", {CfuOfferAnswer::Reject}, CFU_ERR_OFFER_REJECTED, 1, {6}, 2},
        {"busy on every try", {CfuOfferAnswer::Busy}, CFU_ERR_OFFER_BUSY, 10, {6}, 3},
        {"not supported", {CfuOfferAnswer::NotSupported}, CFU_ERR_OFFER_NOT_SUPPORTED, 1, {6}, 5},
        {"unknown status",
         {static_cast<CfuOfferAnswer>(7)},
         CFU_ERR_OFFER_STATUS_UNKNOWN,
         1,
         {6},
         18},
        {"busy, then accepted",
         {CfuOfferAnswer::Busy, CfuOfferAnswer::Busy, CfuOfferAnswer::Accept},
         CFU_OK,
         3,
         {6, 7, 8, 100},
         0},
        {"skipped, then accepted",
         {CfuOfferAnswer::Skip, CfuOfferAnswer::Accept},
         CFU_OK,
         2,
         {6, 7, 8, 100},
         0},
        {"command ready counts as accepted",
         {CfuOfferAnswer::CommandReady},
         CFU_OK,
         1,
         {6, 7, 8, 100},
         0},
        // After four skips the content goes anyway; this target took no offer, so it refuses it.
        // No offer callback: the packet's and the update's reports only.
        {"skipped four times", {CfuOfferAnswer::Skip}, CFU_ERR_CONTENT_STATUS, 4, {0, 0}, 8},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        Statuses().clear();
        CfuTargetConfig config;
        config.offerAnswers = item.answers;
        auto target = Plug(config);
        ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
        ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
        ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);

        EXPECT_EQ(RunUpdate(), item.result);

        // Real time; the bound leaves room for ten tries of 200 ms.
        EXPECT_LT(lastUpdateTime_.count(), 3000);
        EXPECT_EQ(target->OffersSeen(), item.offers);
        EXPECT_EQ(Percents(Statuses()), item.percents);
        // back() on an empty list is undefined, so the test stops here if nothing was reported.
        ASSERT_FALSE(Statuses().empty());
        EXPECT_EQ(uint32_t{Statuses().back().status}, item.lastStatus);
        // Any failed offer must leave the old firmware running.
        EXPECT_EQ(target->FirmwareVersion(), item.result == CFU_OK ? kNewVersion : kOldVersion);
        host_.Unplug(*target);
    }
}

TEST_F(CfuUpdateTest, UnderModeZeroAnOfferIsTriedTwentyTimes) {
    // Replaces the mode 4096 set by SetUp, under which the same busy target sees only ten offers.
    ZTQCFUInit(0);
    CfuTargetConfig config;
    config.offerAnswers = {CfuOfferAnswer::Busy};
    auto target = Plug(config);
    ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
    EXPECT_EQ(RunUpdate(), CFU_ERR_OFFER_BUSY);
    EXPECT_EQ(target->OffersSeen(), 20);
}

TEST_F(CfuUpdateTest, AnImageForTheRunningBankIsNotSentAndNothingIsReported) {
    auto target = Plug({});  // runs bank 0
    // An image is sent only to a target that runs the other bank. This one is for bank 0, which
    // the target already runs, so the update ends before an offer goes out.
    ASSERT_EQ(AddImage(kNewVersion, 0, 3), CFU_OK);
    EXPECT_EQ(RunUpdate(), CFU_ERR_NO_IMAGE_FOR_BANK);
    EXPECT_EQ(target->OffersSeen(), 0);
    EXPECT_TRUE(Statuses().empty());

    // The same image is the right one for a target that runs bank 1.
    host_.Unplug(*target);
    // The image stays listed after the failed run, so only the target changes here.
    CfuTargetConfig config;
    config.bank = 1;
    target = Plug(config);
    EXPECT_EQ(RunUpdate(), CFU_OK);
    // A finished update switches the target to the image's bank, from 1 to 0.
    EXPECT_EQ(target->Bank(), 0);
    ASSERT_FALSE(Statuses().empty());
    EXPECT_EQ(int{Statuses().front().percent}, 6);
    EXPECT_EQ(uint32_t{Statuses().front().status}, 0u);
}

TEST_F(CfuUpdateTest, NoDeviceIsFoundAndAPathThatIsGoneDoesNotOpen) {
    ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
    EXPECT_TRUE(FindUpdaterPath().empty());
    auto target = Plug({});
    // The path is taken while the target is plugged in, so it is well formed but names nothing
    // after the unplug.
    const std::u16string path = FindUpdaterPath();
    ASSERT_FALSE(path.empty());
    host_.Unplug(*target);
    int handle = -1;
    EXPECT_EQ(ZTQCFUOpenEndPoint(path.c_str(), &handle), 1);
    // A failed open leaves the caller's handle as it was.
    EXPECT_EQ(handle, -1);
    // What the updater does after a failed open succeeds quietly.
    EXPECT_EQ(ZTQCFUUnRegisterUpdateStatusCallback(handle), 0);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
}

TEST_F(CfuUpdateTest, ADeviceUnpluggedDuringContentEndsTheUpdateAtOnce) {
    CfuTargetConfig config;
    // The target leaves after 100 of the 300 records, in the middle of the content.
    config.unplugAfterRecords = 100;
    auto target = Plug(config);
    ASSERT_EQ(AddImage(kNewVersion, 1, 300), CFU_OK);
    EXPECT_EQ(RunUpdate(), CFU_ERR_CONTENT_SEND);
    // Ten timed-out tries of 200 ms would already take 2000 ms, so this bound fails if the library
    // keeps waiting for a device that is gone.
    EXPECT_LT(lastUpdateTime_.count(), 2000);
    EXPECT_EQ(target->FirmwareVersion(), kOldVersion);
    ASSERT_FALSE(Statuses().empty());
    EXPECT_EQ(uint32_t{Statuses().back().status}, uint32_t{CFU_ERR_CONTENT_SEND});
}

TEST_F(CfuUpdateTest, FailingContentStatusesEndTheImageWithTheirResults) {
    const struct {
        const char* what;
        uint8_t failStatus;
        int result;
        // Record 0 is taken and counts as one packet. Record 1 then fails: a write error adds a
        // single packet, giving 2, and the other failure adds ten tries, giving 11.
        int packets;  // content packets the target saw
    } cases[] = {
        {"write error ends at once", 0x02, CFU_ERR_CONTENT_WRITE, 2},
        {"other failure is sent again on every try", 0x01, CFU_ERR_CONTENT_STATUS, 1 + 10},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        Statuses().clear();
        CfuTargetConfig config;
        config.failRecords = {1};
        config.failStatus = item.failStatus;
        auto target = Plug(config);
        ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
        ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
        ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);
        EXPECT_EQ(RunUpdate(), item.result);
        EXPECT_EQ(target->ContentPacketsSeen(), item.packets);
        // Reported when the packet gives up and again when the update takes the result.
        ASSERT_EQ(Statuses().size(), 4u);
        // Entries 0 and 1 are the accepted offer and the step before record 1, so the two failure
        // reports are entries 2 and 3.
        EXPECT_EQ(uint32_t{Statuses()[2].status}, uint32_t(item.result));
        EXPECT_EQ(uint32_t{Statuses()[3].status}, uint32_t(item.result));
        host_.Unplug(*target);
    }
}

TEST_F(CfuUpdateTest, ALateAcknowledgementNeverAcknowledgesTheNextPacket) {
    // Each answer from record 3 on is the answer to the packet before. The library waits out
    // the stale answer and sends again, so every record is still acknowledged as its own.
    CfuTargetConfig config;
    config.lateAckFrom = 3;
    auto target = Plug(config);
    const auto payload = MakePayload(5);
    ASSERT_EQ(AddImageFiles(MakeOffer(kNewVersion, 1), payload), CFU_OK);
    EXPECT_EQ(RunUpdate(), CFU_OK);
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
    // Records that are sent again must still land once and in their own place, so the whole image
    // is compared.
    EXPECT_EQ(target->WrittenImage(), PayloadData(payload));
}

// With five records the last one is record 4, and the first answer it gets is the late one for
// record 3, a success. Taking that answer would end the update as good although the target refused
// its last block.
TEST_F(CfuUpdateTest, ALateTargetThatFailsTheLastRecordFailsTheUpdate) {
    CfuTargetConfig config;
    config.lateAckFrom = 3;
    config.failRecords = {-1};  // the last-block record
    auto target = Plug(config);
    ASSERT_EQ(AddImage(kNewVersion, 1, 5), CFU_OK);
    const int result = RunUpdate();
    EXPECT_NE(result, CFU_OK);
    EXPECT_EQ(result, CFU_ERR_CONTENT_STATUS);
    EXPECT_EQ(target->FirmwareVersion(), kOldVersion);
    ASSERT_FALSE(Statuses().empty());
    // 100 is the report of a finished update and must not be the last one after a failure.
    EXPECT_NE(int{Statuses().back().percent}, 100);
}

TEST_F(CfuUpdateTest, WithSeveralImagesTheResultIsTheFirstFailureAndThePercentStaysAtMost100) {
    CfuTargetConfig config;
    config.offerAnswers = {CfuOfferAnswer::Accept};
    // Records count from 0 within an image. The five-record image has a record 2 and fails there,
    // while the two-record image ends at record 1 and is not touched by this fault.
    config.failRecords = {2};
    config.failStatus = 0x02;
    auto target = Plug(config);
    ASSERT_EQ(AddImage(kNewVersion, 1, 5), CFU_OK);      // fails at record 2
    ASSERT_EQ(AddImage(kNewVersion + 1, 1, 2), CFU_OK);  // goes through
    // A failed image does not stop the ones after it. The second image is still written and
    // decides the final version, yet the result stays that of the first failure.
    EXPECT_EQ(RunUpdate(), CFU_ERR_CONTENT_WRITE);
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion + 1);
    EXPECT_TRUE(NoneAbove100(Statuses()));

    // Two images that both go through: the second offer's points stop at 100.
    host_.Unplug(*target);
    // Drops the first run's statuses, so the checks below see only the second run. Both images are
    // still listed and are not added again.
    Statuses().clear();
    config.failRecords.clear();
    target = Plug(config);
    EXPECT_EQ(RunUpdate(), CFU_OK);
    EXPECT_TRUE(NoneAbove100(Statuses()));
    EXPECT_EQ(int{Statuses().back().percent}, 100);
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion + 1);
}

TEST_F(CfuUpdateTest, ReportsTooShortForAPacketFailBeforeAnythingIsWritten) {
    // Without report resolution the caller's lengths stand.
    const struct {
        const char* what;
        int role;
        uint16_t length;
        int result;
    } cases[] = {
        {"offer report of 16 bytes", kEntryOffer, 16, CFU_ERR_FAILED},
        {"content report of 60 bytes", kEntryContent, 60, CFU_ERR_CONTENT_SEND},
    };
    auto target = Plug({});
    ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
    const std::u16string path = FindUpdaterPath();
    ASSERT_FALSE(path.empty());
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // The entries are filled in by hand and the steps called directly, because RunUpdate would
        // set its own device configuration and replace the shortened length.
        DeviceConstraint constraint = UpdaterConstraint();
        const uint8_t ids[] = {0x2A, 0x2E, 0x2C, 0x2D, 0x2B};
        // Indexed by role like the ids. A length includes the report id byte, so a 16-byte offer
        // needs 17; the cases below take one byte from the offer or content length, 17 to 16 or 61
        // to 60.
        const uint16_t lengths[] = {61, 17, 17, 61, 61};
        for (int role = 0; role < kEntryRoleCount; ++role) {
            constraint.entries[role].reportId = ids[role];
            constraint.entries[role].reportLength = lengths[role];
        }
        // Comes after the loop so that it overrides the full length for the one role under test.
        constraint.entries[item.role].reportLength = item.length;
        ZTQHIDSetDeviceConstraint(constraint);
        int handle = -1;
        ASSERT_EQ(ZTQCFUOpenEndPoint(path.c_str(), &handle), 0);
        EXPECT_EQ(ZTQCFUStartUpdate(handle), item.result);
        EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
    }
    // Holds for the content case too: a content report that is too short must stop the update
    // before its offer is sent.
    EXPECT_EQ(target->OffersSeen(), 0);
    EXPECT_EQ(target->ContentPacketsSeen(), 0);
}

TEST_F(CfuUpdateTest, UnansweredPacketsAreSentOnEveryTryAndGiveUpOnTheClock) {
    // Builds a changed configuration within one expression, so each table row can state its fault
    // in place.
    const auto configWith = [](auto change) {
        CfuTargetConfig config;
        change(config);
        return config;
    };
    const struct {
        const char* what;
        CfuTargetConfig config;
        // Packets (offers and content counted together, from 1) that get no answer of their
        // own: time moves only while one of them waits, so no answered packet times out.
        int firstQuietPacket;
        int lastQuietPacket;
        uint8_t longWait;  // CfuUpdateConfig byte 3: 2000 ms per try instead of 200
        int result;
        // Virtual time, the number of unanswered tries times the wait for each: three lost offers
        // at 200 ms make 600.
        uint64_t waitedMs;
        int offers;
        int contentPackets;
        std::vector<int> percents;
        uint32_t lastStatus;
    } cases[] = {
        {"offers never answered",
         configWith([](CfuTargetConfig& c) { c.silentOffers = 100; }),
         1,
         100,
         0,
         CFU_ERR_OFFER_TIMEOUT,
         10 * 200,
         10,
         0,
         {6},
         CFU_ERR_OFFER_TIMEOUT},
        {"three offers lost, the fourth accepted",
         configWith([](CfuTargetConfig& c) { c.silentOffers = 3; }),
         1,
         3,
         0,
         CFU_OK,
         3 * 200,
         4,
         3,
         {6, 7, 8, 100},
         CFU_OK},
        // Record 1 is packet 3 (after the offer and record 0).
        {"a record never answered",
         configWith([](CfuTargetConfig& c) { c.silentRecords = {1}; }),
         3,
         1000,
         0,
         CFU_ERR_CONTENT_TIMEOUT,
         10 * 200,
         1,
         1 + 10,
         {6, 7, 7, 7},
         CFU_ERR_CONTENT_TIMEOUT},
        {"a record never answered, long waits",
         configWith([](CfuTargetConfig& c) { c.silentRecords = {1}; }),
         3,
         1000,
         1,
         CFU_ERR_CONTENT_TIMEOUT,
         10 * 2000,
         1,
         1 + 10,
         {6, 7, 7, 7},
         CFU_ERR_CONTENT_TIMEOUT},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        Statuses().clear();
        // A new clock per case starts at 0, so NowMs at the end is the time this case waited. It
        // is declared ahead of the target and the thread that use it and therefore outlives them.
        platform::VirtualClock clock;
        platform::ScopedClockOverride useClock(clock);
        auto target = Plug(item.config);
        ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
        ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
        ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);
        // Replaces the configuration from SetUp; only the long-wait byte differs between cases.
        ZTQCFUSetUpdateConfig({1, 0, 0, item.longWait});
        // Has to equal the library's wait per try. A smaller step would not end the wait, and the
        // packet guard below allows no second step for the same packet.
        const uint64_t waitMs = item.longWait != 0 ? 2000 : 200;
        std::atomic<bool> done{false};
        int result = -1;
        std::thread updater([&] {
            // `result` is a plain int: it is written before `done` is set and read only after the
            // join.
            result = RunUpdate();
            done = true;
        });
        // One advance per quiet packet sent: each ends the wait for that packet's answer.
        int advancedAtPacket = 0;
        while (!done) {
            const int packets = target->OffersSeen() + target->ContentPacketsSeen();
            // Four conditions guard each step. The window keeps answered packets from timing out,
            // `advancedAtPacket` allows one step per packet even if the loop comes round before
            // the waiter has left, and the waiter count makes sure the wait has begun. A step
            // without a waiter would be lost to that packet and add 200 ms to the total checked
            // below.
            if (packets >= item.firstQuietPacket && packets <= item.lastQuietPacket &&
                packets > advancedAtPacket && clock.WaiterCount() > 0) {
                advancedAtPacket = packets;
                clock.Advance(waitMs);
            } else {
                std::this_thread::yield();
            }
        }
        // The join comes before any check because the results and status lists are filled on that
        // thread.
        updater.join();
        EXPECT_EQ(result, item.result);
        EXPECT_EQ(clock.NowMs(), item.waitedMs);  // ten tries at most under the updater's mode
        EXPECT_EQ(target->OffersSeen(), item.offers);
        EXPECT_EQ(target->ContentPacketsSeen(), item.contentPackets);
        EXPECT_EQ(target->FirmwareVersion(), item.result == CFU_OK ? kNewVersion : kOldVersion);
        // A failed record is reported when the packet gives up and again when the update
        // takes the result.
        EXPECT_EQ(Percents(Statuses()), item.percents);
        ASSERT_FALSE(Statuses().empty());
        EXPECT_EQ(uint32_t{Statuses().back().status}, item.lastStatus);
        // A failed offer is reported once, so the entry before the last is checked only when
        // content was sent.
        if (item.result != CFU_OK && item.contentPackets > 0) {
            EXPECT_EQ(uint32_t{Statuses().rbegin()[1].status}, item.lastStatus);
        }
        host_.Unplug(*target);
    }
}

TEST_F(CfuUpdateTest, ARecordAnsweredOnlyForAnotherSequenceIsNotTakenAndFailsWithItsResult) {
    // Success for another packet is no answer for this one: each try waits out its 200 ms
    // (real time: the stale answers must reach the wait before it ends).
    CfuTargetConfig config;
    config.wrongSequenceRecords = {1};
    auto target = Plug(config);
    ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
    // Record 1 left without any answer ends in CFU_ERR_CONTENT_TIMEOUT; hearing only answers for
    // another sequence gives this result instead. Ten tries of 200 ms make the test run for about
    // two seconds.
    EXPECT_EQ(RunUpdate(), CFU_ERR_CONTENT_SEQUENCE);
    // Record 0 once, then record 1 on each of its ten tries.
    EXPECT_EQ(target->ContentPacketsSeen(), 1 + 10);
    EXPECT_EQ(target->FirmwareVersion(), kOldVersion);
    EXPECT_EQ(Percents(Statuses()), std::vector<int>({6, 7, 7, 7}));
    ASSERT_EQ(Statuses().size(), 4u);
    EXPECT_EQ(uint32_t{Statuses()[2].status}, uint32_t{CFU_ERR_CONTENT_SEQUENCE});
    EXPECT_EQ(uint32_t{Statuses()[3].status}, uint32_t{CFU_ERR_CONTENT_SEQUENCE});
}

// Byte 1 carries two switches, bit 7 for forceImmediateReset and bit 6 for forceIgnoreVersion, and
// byte 10 carries one in bit 2. The configuration decides these bits whatever the file holds. In
// the third case 0x05 with bit 7 on and bit 6 off becomes 0x85, and 0x30 with bit 2 on becomes
// 0x34.
TEST_F(CfuUpdateTest, TheSentOfferCarriesTheUpdateConfigurationAndOtherwiseTheFile) {
    const struct {
        CfuUpdateConfig config;
        uint8_t fileByte1;  // offer bytes 1 and 10 as the file has them
        uint8_t fileByte10;
        uint8_t sentByte1;  // and as the device gets them
        uint8_t sentByte10;
    } cases[] = {
        {{0, 0, 0, 0}, 0xFF, 0xFF, 0x3F, 0xFB},     // switches off clear the bits
        {{1, 1, 1, 0}, 0x00, 0x00, 0xC0, 0x04},     // switches on set them
        {{0x80, 0, 2, 0}, 0x05, 0x30, 0x85, 0x34},  // any non-zero byte is on
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << int{item.config.forceImmediateReset} << " "
                                        << int{item.config.forceIgnoreVersion} << " "
                                        << int{item.config.offerByte10Bit2});
        CfuTargetConfig config;
        config.offerAnswers = {CfuOfferAnswer::Accept};
        auto target = Plug(config);
        auto offer = MakeOffer(kNewVersion, 1);
        offer[1] = item.fileByte1;
        offer[10] = item.fileByte10;
        ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
        ASSERT_EQ(AddImageFiles(offer, MakePayload(2)), CFU_OK);
        ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);
        // Set after the image is listed, which shows that the switches are applied when the offer
        // is sent and not when the file is added.
        ZTQCFUSetUpdateConfig(item.config);
        EXPECT_EQ(RunUpdate(), CFU_OK);
        // Starts from the file's offer, so the other 14 bytes are checked to be unchanged.
        auto expected = offer;
        expected[1] = item.sentByte1;
        expected[10] = item.sentByte10;
        EXPECT_EQ(target->LastOffer(), expected);
        host_.Unplug(*target);
    }
}

TEST_F(CfuUpdateTest, AnUnusableVersionReportEndsTheUpdateBeforeAnyOffer) {
    // The CFU collection with a version report of 40 bytes (39 after the report id).
    std::vector<uint8_t> descriptor = devsim::CfuTarget(CfuTargetConfig{}).ReportDescriptor();
    // In a HID descriptor 0x85 introduces a report id and 0x95 a report count. The pattern
    // therefore finds the version report with its count of 0x3C, 60 bytes, and the count byte at
    // offset 3 becomes 39. With the id byte the report is then 40 bytes long.
    const uint8_t versionCount[] = {0x85, devsim::CfuTarget::kVersionReportId, 0x95, 0x3C};
    const auto at = std::search(descriptor.begin(), descriptor.end(), std::begin(versionCount),
                                std::end(versionCount));
    // Writing through the end iterator would be undefined, so the test stops if the pattern is not
    // found.
    ASSERT_NE(at, descriptor.end());
    at[3] = 39;
    devsim::GenericTestDeviceConfig shortDevice;
    shortDevice.identity = {0x320F, 0x2289, 0x0100};
    shortDevice.interfaces = {{0, descriptor}};

    CfuTargetConfig noVersion;  // neither a version nor properties for component 0
    noVersion.firmwareVersion = 0;
    noVersion.componentId = 0;
    const struct {
        const char* what;
        int mode;
        CfuTargetConfig target;
        bool shortReport;  // the device above instead of the CFU target
        bool unplugBeforeStart;
        int result;
        // Mode 4096 reads the version once and mode 0 three times before giving up. The count is
        // checked only for the CFU target, as the generic device stands in for the short report.
        int versionReads;  // seen by the CFU target during the update
    } cases[] = {
        {"no version, the updater's mode", 4096, noVersion, false, false, CFU_ERR_OFFER_BUSY, 1},
        {"no version, mode 0 reads three times", 0, noVersion, false, false, CFU_ERR_OFFER_BUSY, 3},
        {"the device gone", 4096, {}, false, true, CFU_ERR_FAILED, 0},
        {"a report of 40 bytes", 4096, {}, true, false, CFU_ERR_OFFER_REJECTED, 0},
    };
    ASSERT_EQ(AddImage(kNewVersion, 1, 2), CFU_OK);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        Statuses().clear();
        ZTQCFUInit(item.mode);
        // `device` holds whichever model is plugged, for the unplugging; `target` stays null in
        // the short-report case, which skips the counters.
        std::shared_ptr<devsim::DeviceModel> device;
        std::shared_ptr<devsim::CfuUpdateTarget> target;
        if (item.shortReport) {
            auto generic = std::make_shared<devsim::GenericTestDevice>(shortDevice);
            std::vector<uint8_t> report(40, 0);
            report[0] = devsim::CfuTarget::kVersionReportId;
            report[1] = 1;
            report[5] = 0x01;  // a version, so only the length is wrong
            generic->SetFeatureReport(0, report);
            ASSERT_NE(host_.Plug(generic), 0u);
            device = generic;
        } else {
            target = Plug(item.target);
            device = target;
        }
        const std::u16string path = FindUpdaterPath();
        ASSERT_FALSE(path.empty());
        // The steps are written out because RunUpdate asks for the description first and would
        // stop there, since that call fails for these devices. It also offers no place to unplug
        // between open and start.
        ZTQCFUSetDeviceConfig(UpdaterConstraint(), 1);
        int handle = -1;
        ASSERT_EQ(ZTQCFUOpenEndPoint(path.c_str(), &handle), 0);
        ASSERT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &OnStatus), 0);
        if (item.unplugBeforeStart) {
            // The handle is already open here, so the start call meets a device that has gone and
            // not a failed open.
            host_.Unplug(*device);
        }

        EXPECT_EQ(ZTQCFUStartUpdate(handle), item.result);

        // The callback is registered, so an empty list means that the update ended without
        // reporting anything.
        EXPECT_TRUE(Statuses().empty());
        if (target) {
            EXPECT_EQ(target->VersionReadsSeen(), item.versionReads);
            EXPECT_EQ(target->OffersSeen(), 0);
        }
        uint8_t description[145] = {};
        // Asked only after the version reads have been compared, so that this call cannot change
        // the count.
        EXPECT_EQ(ZTQCFUGetDeivceDescription(handle, description), 2);
        EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
        host_.Unplug(*device);
    }
}
