// Updates through the library's exports that a CFU target cuts at a random record: pulled out,
// gone quiet, or restarted. Every cut run must fail with the result the library gives for
// what it saw (never success, and no status callback saying so), stop every thread and close
// every descriptor it opened, and leave the target so that the next run updates it.
//
// The target is hosted in-process and the library's waits run on the virtual clock, so the
// ten unanswered tries of a quiet target cost no real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "CfuCuts.h"
#include "ReliabilityRuns.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "platform/base/Clock.h"
#include "selvrin/CfuSettings.h"
#include "tests/selvrin/CfuTestFiles.h"
#include "tests/selvrin/CfuUpdaterSteps.h"

namespace reliability {
namespace {

constexpr uint32_t kOldVersion = 0x01000000;
constexpr uint32_t kNewVersion = 0x01020000;
constexpr size_t kRecords = 160;
constexpr uint64_t kResponseWaitMs = 200;  // the updater's configuration

std::vector<CfuUpdateStatus> g_statuses;
void OnStatus(int, CfuUpdateStatus status) {
    g_statuses.push_back(status);
}

class CfuLibraryInterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        payload_ = cfutest::MakePayload(kRecords);
        offerPath_ = folder_.Write("cut.offer.bin", cfutest::MakeOffer(kNewVersion, 1));
        payloadPath_ = folder_.Write("cut.payload.bin", payload_);
    }
    void TearDown() override {
        ZTQCFUDeInit();
        ZTQCFUAddImageStart();
        ZTQCFUAddImageStop();
        SetCfuMode(kCfuModeUninitialised);
        SetCfuUpdateConfig({});
    }

    // The updater's whole sequence of exports, from the constraint to the closing calls.
    int RunUpdate() {
        ZTQCFUInit(4096);
        ZTQCFUSetUpdateConfig({1, 0, 0, 0});
        if (ZTQCFUAddImageStart() != 0 ||
            ZTQCFUAddImage(offerPath_.c_str(), payloadPath_.c_str()) != 0 ||
            ZTQCFUAddImageStop() != 0) {
            return -1;
        }
        const std::u16string path = cfutest::FindUpdaterPath();
        if (path.empty()) {
            return -2;
        }
        ZTQCFUSetDeviceConfig(cfutest::UpdaterConstraint(), 1);
        int handle = -1;
        int result = ZTQCFUOpenEndPoint(path.c_str(), &handle) == 0 ? 0 : -3;
        uint8_t description[7 * 145] = {};
        if (result == 0) {
            result = ZTQCFUGetDeivceDescription(handle, description);
        }
        if (result == 0) {
            result = ZTQCFURegisterUpdateStatusCallback(handle, &OnStatus);
        }
        if (result == 0) {
            result = ZTQCFUStartUpdate(handle);
        }
        ZTQCFUUnRegisterUpdateStatusCallback(handle);
        ZTQCFUCloseEndPoint(handle);
        ZTQCFUDeInit();
        return result;
    }

    // Runs one update on a thread of its own while this thread moves the virtual clock on by
    // one response wait for every packet a quiet target leaves unanswered.
    int RunOnTheClock(platform::VirtualClock& clock, devsim::CfuUpdateTarget& target) {
        std::atomic<bool> done{false};
        int result = 0;
        std::thread updater([&] {
            result = RunUpdate();
            done = true;
        });
        int advancedAtPacket = -1;
        while (!done) {
            const int packets = target.OffersSeen() + target.ContentPacketsSeen();
            if (target.RepliesStopped() && packets > advancedAtPacket && clock.WaiterCount() > 0) {
                advancedAtPacket = packets;
                clock.Advance(kResponseWaitMs);
            } else {
                std::this_thread::yield();
            }
        }
        updater.join();
        return result;
    }

    devsim::ScopedInProcessHost host_;
    cfutest::TempFolder folder_;
    std::vector<uint8_t> payload_;
    std::u16string offerPath_;
    std::u16string payloadPath_;
};

TEST_F(CfuLibraryInterruptTest,
       ACutUpdateFailsWithItsResultLeavesNothingBehindAndTheNextRunSucceeds) {
    const CutCase cases[] = {
        // In-process the target is gone before the send of the next record returns.
        {"unplug", CutWay::Unplug, {CFU_ERR_CONTENT_SEND}},
        {"replies stopped", CutWay::StopReplies, {CFU_ERR_CONTENT_TIMEOUT}},
        // Every try of the next record is answered "no offer".
        {"target reset", CutWay::Reset, {CFU_ERR_CONTENT_STATUS}},
    };
    const int runs = RunCount(20);
    std::mt19937_64 random(Seed("library cuts"));
    std::uniform_int_distribution<int> cutAt(1, static_cast<int>(kRecords) - 1);
    platform::VirtualClock clock;
    platform::ScopedClockOverride useClock(clock);

    for (const CutCase& cut : cases) {
        SCOPED_TRACE(cut.name);
        Tally tally;
        for (int run = 0; run < runs && !HasFailure(); ++run) {
            const int records = cutAt(random);
            SCOPED_TRACE("run " + std::to_string(run) + ", cut after " + std::to_string(records) +
                         " records");
            devsim::CfuTargetConfig config;
            ArmCut(config, cut.way, records);
            auto target = std::make_shared<devsim::CfuUpdateTarget>(config);
            ASSERT_NE(host_.Plug(target), 0u);
            const int threads = ThreadCount();
            const int descriptors = OpenDescriptorCount();
            const std::string before = DescribeDescriptors();

            g_statuses.clear();
            const int result = RunOnTheClock(clock, *target);
            tally.Add("result " + std::to_string(result));
            EXPECT_NE(std::find(cut.results.begin(), cut.results.end(), result), cut.results.end())
                << "result " << result;
            ASSERT_FALSE(g_statuses.empty());
            EXPECT_EQ(static_cast<int>(g_statuses.back().status), result);
            for (const CfuUpdateStatus& status : g_statuses) {
                EXPECT_FALSE(status.percent == 100 && status.status == 0) << "success reported";
            }
            EXPECT_EQ(target->FirmwareVersion(), kOldVersion);
            EXPECT_EQ(target->Bank(), 0);
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n"
                                                          << before << "after:\n"
                                                          << DescribeDescriptors();

            if (cut.way == CutWay::Unplug) {
                ASSERT_NE(host_.Plug(target), 0u);  // the same device, plugged in again
            }
            g_statuses.clear();
            const int next = RunOnTheClock(clock, *target);
            tally.Add(next == CFU_OK ? "next run succeeded" : "next run failed");
            EXPECT_EQ(next, CFU_OK);
            EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
            EXPECT_EQ(target->WrittenImage(), cfutest::PayloadData(payload_));
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n"
                                                          << before << "after:\n"
                                                          << DescribeDescriptors();
            host_.Unplug(*target);
        }
        std::printf("library, %s: %d runs: %s\n", cut.name, runs, tally.Text().c_str());
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace reliability
