// How the vendor command builders share the channel between threads and spend time: the
// locks they take, the pause after each command packet, and light packets that never wait.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VendorCommandsFixture.h"
#include "ondrel/device_io/VendorCommand.h"
#include "platform/base/DebugOutput.h"
#include "tests/platform/base/YieldUntil.h"

namespace {

class VendorCommandThreads : public VendorCommands {};

TEST_P(VendorCommandThreads, ShootDataWaitsForTheCommandLock) {
    AttachMouse();
    std::atomic<int> result{99};
    std::thread writer;
    {
        platform::ScopedLock held(channel_.CommandLock());
        writer = std::thread([&] {
            const auto recoil = Pattern(60, 0);
            result = channel_.WriteShootData(recoil, 60);
        });
        // Real time is the point here: the writer gets its chance and must not send.
        const auto chance = std::chrono::milliseconds(30);
        std::this_thread::sleep_for(chance);  // check-rules: allow (a real wait shows a lock holds)
        EXPECT_TRUE(Sent().empty());
    }
    writer.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_SHOOT).size(), 2u);
}

TEST_P(VendorCommandThreads, CommandPacketsPauseAfterTheirWriteAndLightFramesDoNot) {
    AttachKeyboard(Receiver());
    auto cost = [&](auto call) {
        const uint64_t start = clock_.NowMs();
        EXPECT_EQ(call(), 1);
        return clock_.NowMs() - start;
    };
    EXPECT_EQ(cost([&] { return channel_.BeginSession(); }), 20u);
    EXPECT_EQ(cost([&] { return channel_.EndSession(1); }), 30u);  // 10 ms before its packet
    std::vector<uint8_t> record(96);
    const uint64_t packets = Receiver() ? 4 : 2;
    EXPECT_EQ(cost([&] { return channel_.ReadProfile(record, 96, 0); }), 20 * packets);
    const auto frame = Pattern(378, 1);
    EXPECT_EQ(cost([&] { return channel_.WriteLightFrame(frame, 378); }), 0u);
}

TEST_P(VendorCommandThreads, LightPacketsMetWhileAnExchangeRunsAreDroppedNotQueued) {
    AttachKeyboard(Receiver());
    // Time stands still while only the exchange below waits: it stays in its pause after the
    // write, with the channel busy, until the light frame has gone.
    clock_.SetMinWaiters(2);
    std::thread ui([&] { EXPECT_EQ(channel_.BeginSession(), 1); });
    while (clock_.WaiterCount() == 0)
        std::this_thread::yield();
    const auto frame = Pattern(378, 1);
    {
        platform::ScopedDebugCapture capture;
        EXPECT_EQ(channel_.WriteLightFrame(frame, 378), 1);  // dropped packets count as sent
        const auto texts = capture.Texts();
        const size_t dropped = std::count(texts.begin(), texts.end(), "放弃灯光数据\n");
        EXPECT_EQ(dropped, Receiver() ? 16u : 7u);  // every packet of 378 bytes
    }
    clock_.SetMinWaiters(1);
    ui.join();
    EXPECT_TRUE(Packets(Sent(), CMD_WRITE_LIGHT_FRAME).empty());
    EXPECT_EQ(keyboard_->LightFrame()[0], 0);

    ASSERT_EQ(channel_.WriteLightFrame(frame, 378), 1);  // an idle channel sends them
    EXPECT_EQ(Packets(Sent(), CMD_WRITE_LIGHT_FRAME).size(), Receiver() ? 16u : 7u);
    EXPECT_EQ(keyboard_->LightFrame()[0], frame[0]);
}

TEST_P(VendorCommandThreads, LightFramesNeverCorruptAProfileRead) {
    AttachKeyboard(Receiver());
    const auto window = Pattern(96, 13);
    std::copy(window.begin(), window.end(), keyboard_->Profile().begin());
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread light([&] {
        const auto frame = Pattern(378, 1);
        while (!stop) {
            (void)channel_.WriteLightFrame(frame, 378);
            ++frames;
        }
    });
    while (frames.load() == 0)
        std::this_thread::yield();  // light traffic runs first
    int good = 0;
    for (int i = 0; i < 25; ++i) {
        std::vector<uint8_t> read(96, 0);
        const int result = channel_.ReadProfile(read, 96, 0);
        if (result == 1) {
            ++good;
            EXPECT_EQ(read, window) << "read " << i;
        } else {
            EXPECT_EQ(result, 0) << "read " << i;  // a reply taken by the light thread: no data
        }
    }
    stop = true;
    light.join();
    EXPECT_GT(good, 0);
    EXPECT_GT(frames.load(), 0);
}

// Two channels of this process on one path (a mouse page's and the receiver poll's, say): one
// exchange at a time, each reply read by its own sender; a close ends the wait of its own
// channel at once and leaves the handle to the channel that still uses it.
TEST_P(VendorCommandThreads, ChannelsOnOnePathTakeTurnsAndACloseEndsOnlyItsOwnWait) {
    AttachMouse();
    CHidCommandChannel other;
    ASSERT_TRUE(AttachChannel(other, FindCollectionPath(Receiver() ? 0x228A : 0x2289), Receiver()));
    CHidEndpoint& otherEndpoint = Receiver() ? other.ReceiverEndpoint() : other.WiredEndpoint();
    std::atomic<int> first{99};
    std::atomic<int> second{99};
    auto write = [&] {
        const auto data = Pattern(4, 1);
        first = channel_.WriteProfile(data, 4, 96);
    };
    auto read = [&] {
        std::array<uint8_t, 36> info{};
        second = other.ReadDeviceInfo(info);
    };
    // Time stands still: the write stays in its pause after the request, holding the path.
    clock_.SetMinWaiters(100);
    std::thread writer(write);
    ASSERT_TRUE(YieldUntil([&] { return clock_.WaiterCount() == 1; }));
    std::thread reader(read);
    ASSERT_TRUE(YieldUntil([&] { return otherEndpoint.ExchangesWaiting() == 1; }));
    EXPECT_TRUE(Packets(Sent(), CMD_READ_DEVICE_INFO).empty()) << "no second request on a taken path";
    clock_.SetMinWaiters(1);
    writer.join();
    reader.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "its turn came once the write had its reply";

    clock_.SetMinWaiters(100);
    writer = std::thread(write);
    ASSERT_TRUE(YieldUntil([&] { return clock_.WaiterCount() == 1; }));
    reader = std::thread(read);
    ASSERT_TRUE(YieldUntil([&] { return otherEndpoint.ExchangesWaiting() == 1; }));
    {
        platform::ScopedLock transport(other.TransportLock());
        other.SetOpen(0);
        otherEndpoint.Close();
    }
    reader.join();  // at once: time has not moved
    EXPECT_EQ(second, 0);
    EXPECT_EQ(clock_.WaiterCount(), 1) << "the write still waits in its pause";
    clock_.SetMinWaiters(1);
    writer.join();
    EXPECT_EQ(first, 1) << "the shared handle stayed open for the write";
    EXPECT_EQ(Packets(Sent(), CMD_READ_DEVICE_INFO).size(), Receiver() ? 2u : 1u);
    EXPECT_EQ(channel_.WriteProfile(Pattern(4, 2), 4, 100), 1);
}

INSTANTIATE_TEST_SUITE_P(Link, VendorCommandThreads, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Receiver" : "Wired"; });

}  // namespace
