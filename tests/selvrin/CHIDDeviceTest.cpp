/*
 * Drives a HID device object, and the send queue on top of it, against simulated devices. The
 * usual path is a round trip: an offer goes out as an output report, the target answers, and the
 * device passes the answer to a handler that records it and sets an event the test waits on. The
 * handler is registered before reading starts and reading is stopped before a test ends. The last
 * test uses no fixture: it replaces the clock to watch how the read thread behaves when reads keep
 * failing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/hid/HidEnumeration.h"
#include "selvrin/CHIDDevice.h"
#include "selvrin/CHidSendRcvMgr.h"

namespace {

// A test must stop reading before it ends: the lock, the vectors and the event are declared after
// device_, so they are destroyed before it, and a late report would reach a handler whose data is
// gone.
class CHIDDeviceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so tests can rely on an open
    // device with its handler in place.
    void SetUp() override {
        target_ = std::make_shared<devsim::CfuUpdateTarget>(devsim::CfuTargetConfig{});
        ASSERT_NE(host_.Plug(target_), 0u);
        std::vector<std::string> paths;
        ASSERT_TRUE(platform::hid::ListHidInterfacePaths(paths));
        ASSERT_EQ(paths.size(), 1u);
        ASSERT_EQ(device_.Open(platform::Utf16FromUtf8(paths[0])), 0);
        ASSERT_EQ(device_.SetReportHandler([this](const uint8_t* bytes, uint16_t length) {
            std::lock_guard<std::mutex> lock(lock_);
            lengths_.push_back(length);
            // A length of 0 is the notice that reading has ended and carries no bytes, so bytes is
            // not touched then.
            if (length > 0) {
                firstBytes_.push_back(bytes[0]);
            }
            // Set comes after the recording, so a test that wakes up finds the report already in
            // the vectors.
            delivered_.Set();
        }),
                  0);
    }

    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<uint16_t> Lengths() {
        std::lock_guard<std::mutex> lock(lock_);
        return lengths_;
    }

    devsim::ScopedInProcessHost host_;
    std::shared_ptr<devsim::CfuUpdateTarget> target_;
    CHIDDevice device_;
    std::mutex lock_;
    std::vector<uint16_t> lengths_;    // guarded by lock_
    std::vector<uint8_t> firstBytes_;  // guarded by lock_
    platform::Event delivered_{platform::Event::Reset::Auto};
};

std::vector<uint8_t> OfferReport() {
    std::vector<uint8_t> report(17, 0);
    report[0] = devsim::CfuTarget::kOfferReportId;
    // The 16-byte offer starts after the report id, so its version bytes 4 to 7 are at 5 to 8
    // here. Index 8 is the highest of them, which makes the version 0x02000000.
    report[5 + 3] = 0x02;  // a newer version than the target's
    report[13] = 0x10;     // built for bank 1
    return report;
}

}  // namespace

TEST_F(CHIDDeviceTest, ReportInfoComesFromTheCapabilitiesAndAnUnknownUsageChangesNothing) {
    // The fields are report id, usage, length and type. The caller supplies usage and type, and
    // the call fills in the other two.
    ReportFilterEntry entry{0, 0x66, 0, kReportTypeInput};
    ASSERT_TRUE(device_.GetReportInfo(entry));
    EXPECT_EQ(entry.reportId, devsim::CfuTarget::kContentResponseId);
    EXPECT_EQ(int{entry.reportLength}, 17);
    ReportFilterEntry content{0, 0x61, 0, kReportTypeOutput};
    ASSERT_TRUE(device_.GetReportInfo(content));
    EXPECT_EQ(int{content.reportLength}, 61);

    // Id and length start at 7 and 5 instead of 0, so that even clearing them on failure would be
    // noticed.
    ReportFilterEntry unknown{7, 0x99, 5, kReportTypeFeature};
    EXPECT_FALSE(device_.GetReportInfo(unknown));
    EXPECT_EQ(unknown.reportId, 7);
    EXPECT_EQ(int{unknown.reportLength}, 5);
    // Usage 0x62 does exist as a feature value, so only the type 3, which is none of input, output
    // and feature, can cause the refusal.
    ReportFilterEntry badType{7, 0x62, 5, 3};
    EXPECT_FALSE(device_.GetReportInfo(badType));
}

// EnableRead returns 0 when it changes the state and 1 when reading was already on or already off.
TEST_F(CHIDDeviceTest, ReadingStartsOnceAndInputReachesTheHandler) {
    EXPECT_EQ(device_.EnableRead(true), 0);
    EXPECT_EQ(device_.EnableRead(true), 1);
    const auto offer = OfferReport();
    ASSERT_EQ(device_.SetOutputReport(offer.data(), static_cast<uint16_t>(offer.size())), 0);
    ASSERT_EQ(delivered_.Wait(2000), platform::WaitResult::Signaled);
    EXPECT_EQ(Lengths(), std::vector<uint16_t>({17}));
    EXPECT_EQ(device_.EnableRead(false), 0);
    EXPECT_EQ(device_.EnableRead(false), 1);
}

TEST_F(CHIDDeviceTest, UnpluggingEndsReadingWithAnEmptyDeliveryAndTransfersFail) {
    ASSERT_EQ(device_.EnableRead(true), 0);
    host_.Unplug(*target_);
    ASSERT_EQ(delivered_.Wait(2000), platform::WaitResult::Signaled);
    EXPECT_EQ(Lengths(), std::vector<uint16_t>({0}));
    const auto start = std::chrono::steady_clock::now();
    // The result is 0 and not 1: the read thread has ended by itself, but reading still counts as
    // enabled until it is switched off. The time limit shows that nothing waits for a thread that
    // is already gone.
    EXPECT_EQ(device_.EnableRead(false), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    const auto offer = OfferReport();
    EXPECT_EQ(device_.SetOutputReport(offer.data(), static_cast<uint16_t>(offer.size())), 2);
    uint8_t version[61] = {devsim::CfuTarget::kVersionReportId};
    EXPECT_EQ(device_.GetFeature(version, sizeof(version)), 2);
}

TEST_F(CHIDDeviceTest, TheSendQueueWritesWhatIsPushedInOrder) {
    CHidSendRcvMgr queue(device_);
    // Unlike EnableRead, the queue reports 0 when it is already in the requested state.
    EXPECT_EQ(queue.Enable(false), 0);  // stopped already: nothing happens
    const uint8_t none = 0;
    EXPECT_EQ(queue.Push(&none, 0, CHidSendRcvMgr::kOutputReport), -1);
    EXPECT_EQ(queue.GetQueuedCount(), 0u);

    // The queue only sends. The answer comes back through the device's own reading, so that has to
    // be on before the push.
    ASSERT_EQ(device_.EnableRead(true), 0);
    EXPECT_EQ(queue.Enable(true), 0);
    const auto offer = OfferReport();
    ASSERT_EQ(queue.Push(offer.data(), static_cast<uint16_t>(offer.size()),
                         CHidSendRcvMgr::kOutputReport),
              0);
    // The answer can only follow the write, so after this wait the target's count is settled.
    ASSERT_EQ(delivered_.Wait(2000), platform::WaitResult::Signaled);
    EXPECT_EQ(target_->OffersSeen(), 1);
    {
        // The block releases the lock before the queue and the reading are stopped, so a handler
        // call still under way can finish.
        std::lock_guard<std::mutex> lock(lock_);
        ASSERT_EQ(firstBytes_.size(), 1u);
        EXPECT_EQ(firstBytes_[0], devsim::CfuTarget::kOfferResponseId);
    }
    EXPECT_EQ(queue.Enable(false), 0);
    EXPECT_EQ(device_.EnableRead(false), 0);
}

TEST(CHIDDeviceReadErrors, ReadsThatFailEveryTimeWaitOnTheClockAndEndTheReadThread) {
    // A CFU-like collection with a feature report only: every read of it fails at once.
    devsim::GenericTestDeviceConfig config;
    config.interfaces = {{0,
                          {
                              0x06, 0x0B, 0xFF,  // Usage Page (vendor 0xFF0B)
                              0x0A, 0x04, 0x01,  // Usage (0x0104)
                              0xA1, 0x01,        // Collection (Application)
                              0x85, 0x2A,        //   Report ID
                              0x09, 0x62,        //   Usage (0x62)
                              0x15, 0x00,        //   Logical Minimum (0)
                              0x26, 0xFF, 0x00,  //   Logical Maximum (255)
                              0x75, 0x08,        //   Report Size (8)
                              0x95, 0x3C,        //   Report Count (60)
                              0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
                              0xC0,              // End Collection
                          }}};
    // Clock and override come before the host and the device, so they are in place when the read
    // thread starts and are destroyed after both.
    platform::VirtualClock clock;
    platform::ScopedClockOverride useClock(clock);
    devsim::ScopedInProcessHost host;
    ASSERT_NE(host.Plug(std::make_shared<devsim::GenericTestDevice>(config)), 0u);
    std::vector<std::string> paths;
    ASSERT_TRUE(platform::hid::ListHidInterfacePaths(paths));
    ASSERT_EQ(paths.size(), 1u);
    CHIDDevice device;
    ASSERT_EQ(device.Open(platform::Utf16FromUtf8(paths[0])), 0);
    ASSERT_EQ(device.EnableRead(true), 0);

    // While time stands still the thread is parked in a wait on the clock, not reading again.
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline is in real time because the virtual clock moves only when the test advances it.
    // The same five seconds also cover the second loop.
    while (clock.WaiterCount() == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), realDeadline) << "no wait on the clock";
        std::this_thread::yield();
    }
    {
        // Nobody notifies this condition, so the wait lasts about 30 ms. It names the real clock
        // because the override would turn it into a wait on the virtual one.
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock<std::mutex> lock(mutex);
        platform::IClock& real = platform::GetRealClock();
        real.WaitUntil(lock, never, real.NowMs() + 30);
    }
    EXPECT_EQ(clock.WaiterCount(), 1);
    EXPECT_TRUE(device.IsReadThreadRunning());

    // As time goes on the thread gives up instead of failing forever.
    while (device.IsReadThreadRunning()) {
        ASSERT_LT(std::chrono::steady_clock::now(), realDeadline) << "the read thread goes on";
        // Time moves only while the thread waits, 200 ms a step; otherwise the test yields until
        // the thread waits again or has ended.
        if (clock.WaiterCount() > 0) {
            clock.Advance(200);
        } else {
            std::this_thread::yield();
        }
    }
    const auto start = std::chrono::steady_clock::now();
    // As after an unplugging, switching off returns 0 although the thread ended by itself.
    EXPECT_EQ(device.EnableRead(false), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}
