/*
 * Drives the CFU target model directly with raw reports, without a host or a socket. Offer and
 * Content build the two kinds of output report, and Send hands one to the model and reduces its
 * answer to a pair that a test can compare. An update needs an accepted offer first, then content
 * records numbered from 0, flagged 0x80 on the first and 0x40 on the last. The tests follow that
 * path, then bend it with the faults a CfuTargetConfig or a scenario's JSON can ask for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/models/cfu/CfuTarget.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

using devsim::CfuTarget;
using devsim::CfuTargetConfig;

namespace {

// The version a target with the default configuration runs. Tests compare against it to show that
// an unfinished update changed nothing.
constexpr uint32_t kRunning = 0x01000000;

// Byte 0 is the report ID, so payload offsets are written as 1 + n. The version is little-endian:
// 0x01000005 goes out as 05 00 00 01. The bank sits in the high four bits of its byte, so bank 1
// becomes 0x10.
std::vector<uint8_t> Offer(uint32_t version, int bank, uint8_t flags = 0x80) {
    std::vector<uint8_t> report(CfuTarget::kOfferReportBytes, 0);
    report[0] = CfuTarget::kOfferReportId;
    report[1 + 1] = flags;
    for (int i = 0; i < 4; ++i) {
        report[1 + 4 + i] = static_cast<uint8_t>(version >> (8 * i));
    }
    report[1 + 12] = static_cast<uint8_t>(bank << 4);
    return report;
}

// The whole report is filled first and the header written over it, so the data from byte 9 on
// holds the fill value. Different fills let a test tell which packet reached the image. The
// sequence and the offset are little-endian.
std::vector<uint8_t> Content(uint16_t sequence, uint8_t flags, uint32_t offset, uint8_t length = 52,
                             uint8_t fill = 0x11) {
    std::vector<uint8_t> report(CfuTarget::kContentReportBytes, fill);
    report[0] = CfuTarget::kContentReportId;
    report[1] = flags;
    report[2] = length;
    report[3] = static_cast<uint8_t>(sequence);
    report[4] = static_cast<uint8_t>(sequence >> 8);
    for (int i = 0; i < 4; ++i) {
        report[5 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    return report;
}

// The single answer to one report: {sequence, status} for content, {-1, status} for offers;
// {-1, -1} when the target did not answer.
std::pair<int, int> Send(CfuTarget& target, const std::vector<uint8_t>& report) {
    std::vector<std::vector<uint8_t>> responses;
    // HandleOutput returns true for a report it recognises even when it gives no answer; silence
    // shows only as an empty response list.
    EXPECT_TRUE(target.HandleOutput(report, responses));
    if (responses.empty()) {
        return {-1, -1};
    }
    EXPECT_EQ(responses.size(), 1u);
    const auto& response = responses[0];
    EXPECT_EQ(response.size(), CfuTarget::kResponseReportBytes);
    // The two answers keep their status in different places: byte 13 for an offer, byte 5 for
    // content, where bytes 1 and 2 hold the sequence. Offers carry no sequence, hence the -1.
    if (response[0] == CfuTarget::kOfferResponseId) {
        return {-1, response[13]};
    }
    return {response[1] | (response[2] << 8), response[5]};
}

}  // namespace

TEST(CfuTarget, TheVersionReportCarriesVersionBankRoleAndComponent) {
    CfuTargetConfig config;
    config.bank = 1;
    config.role = 2;
    config.componentId = 0x31;
    CfuTarget target(config);
    std::vector<uint8_t> report;
    ASSERT_TRUE(target.GetFeature(CfuTarget::kVersionReportId, report));
    ASSERT_EQ(report.size(), 61u);
    EXPECT_EQ(report[1], 1);  // one component
    EXPECT_EQ(report[5] | (report[6] << 8) | (report[7] << 16) | (uint32_t(report[8]) << 24),
              kRunning);
    // The bank takes the lowest bits and the role starts at bit 2, so bank 1 with role 2 gives 1 |
    // 8 = 9.
    EXPECT_EQ(report[9], 1 | (2 << 2));
    EXPECT_EQ(report[10], 0x31);
    EXPECT_FALSE(target.GetFeature(0x01, report));
}

// Status 1 accepts and 2 rejects. The default target runs from bank 0, so an offer must name bank
// 1 and a higher version; flag bit 0x40 (0xC0 instead of 0x80) lifts the version check.
TEST(CfuTarget, OffersAreCheckedForBankAndVersion) {
    const struct {
        const char* what;
        uint32_t version;
        int bank;
        uint8_t flags;
        int status;
    } cases[] = {
        {"newer, other bank", kRunning + 1, 1, 0x80, 1},
        {"for the running bank", kRunning + 1, 0, 0x80, 2},
        {"same version", kRunning, 1, 0x80, 2},
        {"older, version ignored", kRunning - 1, 1, 0xC0, 1},
    };
    for (const auto& item : cases) {
        // A fresh target for each case keeps an accepted offer from influencing the next one.
        CfuTarget target({});
        EXPECT_EQ(Send(target, Offer(item.version, item.bank, item.flags)).second, item.status)
            << item.what;
    }
}

TEST(CfuTarget, ContentIsTakenBySequenceAndTheLastBlockSwitchesVersionAndBank) {
    // The refused records in the middle must leave the update where it was: after a gap, a bad
    // length and a bad offset, sequence 1 is still the one expected and is then accepted.
    CfuTarget target({});
    EXPECT_EQ(Send(target, Content(0, 0x80, 0)), std::make_pair(0, 0x0A));  // no offer yet
    ASSERT_EQ(Send(target, Offer(kRunning + 5, 1)).second, 1);
    EXPECT_EQ(Send(target, Content(0, 0x80, 0, 52, 0x11)), std::make_pair(0, 0));
    EXPECT_EQ(Send(target, Content(0, 0x80, 0, 52, 0x99)), std::make_pair(0, 0));  // sent again
    EXPECT_EQ(Send(target, Content(2, 0x00, 104)), std::make_pair(2, 0x0B));       // a gap
    EXPECT_EQ(Send(target, Content(1, 0x00, 52, 53)), std::make_pair(1, 0x0B));    // too long
    // In 32 bits this offset plus 52 wraps round to 36, which would look like a valid place near
    // the start of the image. The target has to refuse it with status 0x09.
    EXPECT_EQ(Send(target, Content(1, 0x00, 0xFFFFFFF0u)), std::make_pair(1, 0x09));
    EXPECT_EQ(target.FirmwareVersion(), kRunning);
    EXPECT_EQ(Send(target, Content(1, 0x40, 52, 10, 0x22)), std::make_pair(1, 0));
    EXPECT_EQ(target.FirmwareVersion(), kRunning + 5);
    EXPECT_EQ(target.Bank(), 1);
    const auto& image = target.WrittenImage();
    // 52 bytes from record 0 and 10 from record 1. The declared length counts, not the size of the
    // report.
    ASSERT_EQ(image.size(), 62u);
    EXPECT_EQ(image[0], 0x11);  // the resent packet did not write again
    EXPECT_EQ(image[61], 0x22);
}

// Two targets are used because a failed record ends the first one's part. The second has the same
// configuration without the failure, so its records get as far as the late, silent and unplug
// faults.
TEST(CfuTarget, ScenarioFaultsFailLateAndSilentRecordsAndUnplug) {
    CfuTargetConfig config;
    config.failRecords = {1};
    config.failStatus = 0x02;
    config.lateAckFrom = 2;
    config.silentRecords = {4};
    config.unplugAfterRecords = 3;
    CfuTarget target(config);
    ASSERT_EQ(Send(target, Offer(kRunning + 1, 1)).second, 1);
    EXPECT_EQ(Send(target, Content(0, 0x80, 0)), std::make_pair(0, 0));
    EXPECT_EQ(Send(target, Content(1, 0x00, 52)), std::make_pair(1, 2));  // failed as told
    config.failRecords.clear();
    CfuTarget late(config);
    ASSERT_EQ(Send(late, Offer(kRunning + 1, 1)).second, 1);
    EXPECT_EQ(Send(late, Content(0, 0x80, 0)), std::make_pair(0, 0));
    EXPECT_EQ(Send(late, Content(1, 0x00, 52)), std::make_pair(1, 0));
    EXPECT_FALSE(late.WantsUnplug());
    EXPECT_EQ(Send(late, Content(2, 0x00, 104)), std::make_pair(-1, -1));  // held back
    EXPECT_TRUE(late.WantsUnplug());                                       // three records taken
    // Record 2's answer was held back and comes out when record 3 arrives, so from here the
    // answers run one record behind.
    EXPECT_EQ(Send(late, Content(3, 0x00, 156)), std::make_pair(2, 0));    // one behind
    EXPECT_EQ(Send(late, Content(4, 0x40, 208)), std::make_pair(-1, -1));  // lost
    // Record 4 carried the last-block flag, but a silent record is not taken, so the version does
    // not switch.
    EXPECT_EQ(late.FirmwareVersion(), kRunning);
}

// Each case cuts the update after two records, checks what the third one gets, then runs a
// complete second update on the same target.
TEST(CfuTarget, CuttingFaultsFireOnceAtTheirRecordCount) {
    enum class Cut { Unplug, StopReplies, Reset };
    const struct {
        const char* what;
        Cut cut;
        std::pair<int, int> third;  // the answer to the record after the cut at 2 records
    } cases[] = {
        // The model goes on as it was; taking it away is the host's part.
        {"unplug", Cut::Unplug, {2, 0}},
        {"replies stop", Cut::StopReplies, {-1, -1}},
        {"firmware restarts", Cut::Reset, {2, 0x0A}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // The conditional below picks one of three fields as the target of the assignment, so each
        // case sets a single fault to 2 and leaves the others at their defaults.
        CfuTargetConfig config;
        (item.cut == Cut::Unplug        ? config.unplugAfterRecords
         : item.cut == Cut::StopReplies ? config.stopRepliesAfterRecords
                                        : config.resetAfterRecords) = 2;
        CfuTarget target(config);
        ASSERT_EQ(Send(target, Offer(kRunning + 1, 1)).second, 1);
        EXPECT_EQ(Send(target, Content(0, 0x80, 0)), std::make_pair(0, 0));
        EXPECT_FALSE(target.WantsUnplug());
        EXPECT_EQ(Send(target, Content(1, 0x00, 52)), std::make_pair(1, 0));  // reaches the count
        EXPECT_EQ(target.WantsUnplug(), item.cut == Cut::Unplug);
        EXPECT_EQ(target.Restarts(), item.cut == Cut::Reset ? 1 : 0);
        // Called in all three cases, also where no unplug was asked for. For the reset case the
        // next record gets 0x0A, the same answer as content without an offer, because the restart
        // forgot the accepted one.
        target.Unplugged();
        EXPECT_EQ(Send(target, Content(2, 0x00, 104)), item.third);
        EXPECT_EQ(target.RepliesStopped(), item.cut == Cut::StopReplies);
        EXPECT_EQ(target.FirmwareVersion(), kRunning);

        // The next update runs to its end: no fault fires a second time.
        ASSERT_EQ(Send(target, Offer(kRunning + 1, 1)).second, 1);
        // A new offer is what brings the replies back after they stopped.
        EXPECT_FALSE(target.RepliesStopped());
        EXPECT_EQ(Send(target, Content(0, 0x80, 0)), std::make_pair(0, 0));
        EXPECT_EQ(Send(target, Content(1, 0x00, 52)), std::make_pair(1, 0));
        EXPECT_EQ(Send(target, Content(2, 0x40, 104)), std::make_pair(2, 0));
        EXPECT_FALSE(target.WantsUnplug());
        EXPECT_EQ(target.Restarts(), item.cut == Cut::Reset ? 1 : 0);
        EXPECT_EQ(target.FirmwareVersion(), kRunning + 1);
    }
}

// Covers faults in the answers themselves: offers that vanish, scripted offer answers, and a
// content answer that carries the wrong sequence.
TEST(CfuTarget, LostOffersAndRecordsAnsweredForTheNextSequence) {
    CfuTargetConfig config;
    config.silentOffers = 2;
    config.offerAnswers = {devsim::CfuOfferAnswer::Busy, devsim::CfuOfferAnswer::Accept};
    config.wrongSequenceRecords = {1};
    CfuTarget target(config);
    EXPECT_EQ(Send(target, Offer(kRunning + 1, 1)), std::make_pair(-1, -1));  // lost
    EXPECT_EQ(Send(target, Offer(kRunning + 1, 1)), std::make_pair(-1, -1));  // lost
    // The answers count from the first offer that arrived.
    EXPECT_EQ(Send(target, Offer(kRunning + 1, 1)).second, 3);
    EXPECT_EQ(Send(target, Offer(kRunning + 1, 1)).second, 1);
    // The count includes the two lost offers, although they used up none of the scripted answers.
    EXPECT_EQ(target.OffersSeen(), 4);
    EXPECT_EQ(Send(target, Content(0, 0x80, 0)), std::make_pair(0, 0));
    // Sequence 1 is answered as 2 on each try, so this fault is not spent by its first use, and
    // sending the record again does not get it through.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Send(target, Content(1, 0x40, 52)), std::make_pair(2, 0));  // every time
    }
    EXPECT_EQ(target.FirmwareVersion(), kRunning);  // the last record was never taken
}

TEST(CfuTarget, AScenarioNamesTheTargetItsFirmwareAndItsFaults) {
    devsim::ModelCatalog catalog;
    // The models must be registered before parsing, since the parser looks up the name "cfu" in
    // this catalog.
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Parse(
        R"({ "devices": [ { "name": "updater-target", "model": "cfu", "productId": "0x2289",
             "firmwareVersion": "0x01000300", "bank": 1, "offers": ["busy", "accept"],
             "failRecords": [3, "last"], "failStatus": 2, "lateAckFrom": 7, "silentOffers": 1,
             "wrongSequenceRecords": [2], "stopRepliesAfterRecords": 9,
             "resetAfterRecords": "0x10" } ] })",
        catalog, scenario, error))
        << error;
    ASSERT_EQ(scenario.Devices().size(), 1u);
    auto target = std::dynamic_pointer_cast<devsim::CfuUpdateTarget>(scenario.Devices()[0].model);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->FirmwareVersion(), 0x01000300u);
    EXPECT_EQ(target->Bank(), 1);

    // Each entry is put into an otherwise valid device, so it alone can cause the failure. "last"
    // is accepted in failRecords above but refused in the silent and wrong-sequence lists.
    const struct {
        const char* entry;
        const char* named;  // what the error names
    } bad[] = {
        {R"("bank": 2)", "bank"},
        {R"("offers": ["maybe"])", "offer"},
        {R"("offers": "busy")", "offers"},
        {R"("failRecords": ["first"])", "failRecords"},
        {R"("silentRecords": ["last"])", "silentRecords"},
        {R"("wrongSequenceRecords": ["last"])", "wrongSequenceRecords"},
        {R"("silentOffers": -1)", "silentOffers"},
        {R"("firmwareVersion": -1)", "firmwareVersion"},
        {R"("stopRepliesAfterRecords": "x")", "stopRepliesAfterRecords"},
        {R"("resetAfterRecords": -2)", "resetAfterRecords"},
    };
    for (const auto& item : bad) {
        const std::string json =
            std::string(R"({ "devices": [ { "name": "t", "model": "cfu", )") + item.entry + "} ] }";
        // Cleared so that the search below cannot match the message of an earlier case.
        error.clear();
        EXPECT_FALSE(devsim::Scenario::Parse(json, catalog, scenario, error)) << item.entry;
        EXPECT_NE(error.find(item.named), std::string::npos) << error;
    }
}
