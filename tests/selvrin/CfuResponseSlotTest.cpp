/*
 * Feeds hand-built response reports into a CfuResponseSlot and checks what its waits return. The
 * tests deliver on the calling thread and then wait with a zero timeout, so an answer must be kept
 * until it is asked for; the last test adds a second thread to deliver, or to move a virtual
 * clock. Content answers are matched by sequence number, offer answers only by their report id.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "selvrin/CfuResponseSlot.h"

namespace {

constexpr uint8_t kOfferResponseId = 0x2E;
constexpr uint8_t kContentResponseId = 0x2C;

std::vector<uint8_t> OfferResponse(uint8_t status, size_t length = 17) {
    std::vector<uint8_t> report(length, 0);
    report[0] = kOfferResponseId;
    // A length of 13 or less leaves the status out, because index 13 does not exist then.
    if (length > 13) {
        report[13] = status;
    }
    return report;
}

std::vector<uint8_t> ContentResponse(uint16_t sequence, uint8_t status, size_t length = 17) {
    std::vector<uint8_t> report(length, 0);
    report[0] = kContentResponseId;
    // The sequence is little-endian: 0x0102 becomes 02 01 at bytes 1 and 2.
    report[1] = static_cast<uint8_t>(sequence);
    report[2] = static_cast<uint8_t>(sequence >> 8);
    if (length > 5) {
        report[5] = status;
    }
    return report;
}

class CfuResponseSlotTest : public ::testing::Test {
protected:
    void SetUp() override { slot_.SetReportIds(kOfferResponseId, kContentResponseId); }
    void Deliver(const std::vector<uint8_t>& report) {
        slot_.OnReport(report.data(), static_cast<uint16_t>(report.size()));
    }

    CfuResponseSlot slot_;
};

}  // namespace

TEST_F(CfuResponseSlotTest, ResponsesTooShortForTheirFieldsOrOfOtherIdsAreIgnored) {
    int offerStatus = -1;
    uint8_t contentStatus = 0xEE;
    // One byte short in both cases: an offer status at byte 13 needs 14 bytes and a content status
    // at byte 5 needs 6. The lengths 14 and 6 further down are the smallest accepted.
    Deliver(OfferResponse(1, 13));
    Deliver(ContentResponse(0, 0, 5));
    Deliver({0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
    slot_.OnReport(nullptr, 0);  // the device went away
    EXPECT_FALSE(slot_.WaitOffer(0, offerStatus));
    EXPECT_EQ(slot_.WaitContent(0, 0, contentStatus), CfuResponseSlot::ContentWait::TimedOut);

    Deliver(OfferResponse(3, 14));
    EXPECT_TRUE(slot_.WaitOffer(0, offerStatus));
    EXPECT_EQ(offerStatus, 3);
    Deliver(ContentResponse(0, 2, 6));
    EXPECT_EQ(slot_.WaitContent(0, 0, contentStatus), CfuResponseSlot::ContentWait::Answered);
    EXPECT_EQ(contentStatus, 2);
}

TEST_F(CfuResponseSlotTest, AnAnswerForAnotherPacketIsStaleAndClearForgetsEverything) {
    uint8_t status = 0xEE;
    Deliver(ContentResponse(6, 0));
    EXPECT_EQ(slot_.WaitContent(7, 0, status), CfuResponseSlot::ContentWait::StaleOnly);
    Deliver(ContentResponse(6, 0));
    Deliver(ContentResponse(7, 1));
    EXPECT_EQ(slot_.WaitContent(7, 0, status), CfuResponseSlot::ContentWait::Answered);
    EXPECT_EQ(status, 1);
    Deliver(ContentResponse(8, 0));
    int offerStatus = 0;
    Deliver(OfferResponse(1));
    slot_.Clear();
    EXPECT_EQ(slot_.WaitContent(8, 0, status), CfuResponseSlot::ContentWait::TimedOut);
    EXPECT_FALSE(slot_.WaitOffer(0, offerStatus));
}

TEST_F(CfuResponseSlotTest, AWaitEndsWhenTheReadThreadDeliversAndTimesOutOnTheClock) {
    uint8_t status = 0xEE;
    // The answer may arrive before or during the wait, and both must give Answered; 5000 ms is
    // only a ceiling.
    std::thread reader([this] { Deliver(ContentResponse(3, 0)); });
    EXPECT_EQ(slot_.WaitContent(3, 5000, status), CfuResponseSlot::ContentWait::Answered);
    reader.join();
    EXPECT_EQ(status, 0);

    platform::VirtualClock clock;
    platform::ScopedClockOverride useClock(clock);
    std::thread advancer([&clock] {
        // Time may move only once the wait is registered. Advancing earlier would use up the 200
        // ms before the wait began, and nothing would end it.
        while (clock.WaiterCount() == 0) {
            std::this_thread::yield();
        }
        clock.Advance(200);
    });
    int offerStatus = 0;
    EXPECT_FALSE(slot_.WaitOffer(200, offerStatus));
    advancer.join();
    EXPECT_EQ(clock.NowMs(), 200u);
}
