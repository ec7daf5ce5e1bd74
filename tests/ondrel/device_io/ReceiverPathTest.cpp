// The receiver's vendor collection is one HID path with two channels on it: the mouse page's
// command channel and the device manager's receiver poll. Mouse writes from a thread of their
// own meet the poll the main window's timer runs, on a clock that runs by itself.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DeviceManagerFixture.h"
#include "devsim/models/vendor/VendorReceiver.h"
#include "ondrel/device_io/HidCommandChannel.h"

namespace device_manager_test {
namespace {

class ReceiverPathTest : public DeviceManagerFixtureOn<SteppingClock> {};

TEST_F(ReceiverPathTest, MouseWritesThroughTheReceiverLoseNoneToItsPoll) {
    auto mouse = Mouse(0x225A, 0);
    auto receiver = devsim::MakeReceiverModel(0x225B, 0x0100, mouse);
    host_.Plug(receiver);
    Pass();
    Advance(CDeviceManager::kReceiverPollFirstMs);  // the poll attaches the mouse
    // The wired 0x225A mouse's object carries the receiver path.
    CDeviceOptionUI* entry = Entry(1);
    ASSERT_NE(entry, nullptr);
    CHidCommandChannel& channel = entry->GetDevice()->CommandChannel();
    ASSERT_TRUE(channel.IsOpen());
    ASSERT_TRUE(channel.IsReceiverMode());
    auto linkQueries = [&] {
        int queries = 0;
        receiver->WithReceiver([&](devsim::VendorReceiver& r) { queries = r.LinkQueries(); });
        return queries;
    };

    // However late the model's delay thread gets to a late reply, time waits for it.
    clock_.HoldTimeFor([&]() -> std::optional<SteppingClock::PendingWork> {
        const auto reply = receiver->NextLateReply();
        if (!reply) {
            return std::nullopt;
        }
        return SteppingClock::PendingWork{reply->dueMs, reply->sender};
    });
    struct Release {
        SteppingClock& clock;
        ~Release() { clock.HoldTimeFor(nullptr); }
    } release{clock_};
    constexpr int kWrites = 1000;
    for (uint32_t delayMs : {0u, 5u, 15u}) {
        SCOPED_TRACE(delayMs);
        // The mouse answers its writes late; the receiver answers the poll at once.
        receiver->WithFaultPlan([&](devsim::VendorFaultPlan& plan) {
            plan.Clear();
            if (delayMs > 0) {
                plan.Add({devsim::VendorFault::LateReply, 0x06, 0, -1, delayMs});
            }
        });
        const int queriesBefore = linkQueries();
        std::atomic<bool> done{false};
        std::vector<int> lost;  // the writer's own; read after it has ended
        std::thread writer([&] {
            for (int i = 0; i < kWrites; ++i) {
                const uint8_t data[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(delayMs), 0x5A};
                const int result = channel.WriteProfile(data, 4, 96 + 4 * static_cast<uint32_t>(i % 16));
                if (result != 1) {
                    lost.push_back(result);
                }
            }
            done = true;
        });
        // The UI thread meanwhile: the window's timers, the receiver poll among them.
        while (!done.load()) {
            driver_.Pump();
            std::this_thread::yield();
        }
        writer.join();
        EXPECT_TRUE(lost.empty()) << lost.size() << " of " << kWrites << " writes lost, the first with "
                                  << (lost.empty() ? 0 : lost.front());
        EXPECT_GE(linkQueries() - queriesBefore, 3) << "the poll ran meanwhile";
        EXPECT_EQ(manager_->Receiver().linked, 1) << "the poll never lost the mouse";
        std::lock_guard<std::mutex> lock(mouse->Lock());
        const int last = kWrites - 1;
        const size_t at = 96 + 4 * static_cast<size_t>(last % 16);
        EXPECT_EQ(mouse->Profile().at(at), uint8_t(last));
        EXPECT_EQ(mouse->Profile().at(at + 2), uint8_t(delayMs));
    }
}

}  // namespace
}  // namespace device_manager_test
