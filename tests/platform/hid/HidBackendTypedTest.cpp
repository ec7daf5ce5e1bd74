// What every HID backend must do alike, run over each: devsim in-process, devsim served on its
// socket (the emulator backend) and hidraw over a fake device tree whose node is a pipe.
// Waits that must end through the event under test run on a virtual clock that stands still;
// waits for a report that is on its way have a generous bound only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"
#include "platform/hid/HidrawBackend.h"
#include "tests/devsim/ServedDevsim.h"
#include "tests/platform/hid/FakeSysfs.h"
#include "tests/platform/hid/TwoCollectionDevice.h"

using namespace platform;
using namespace platform::hid;

namespace {

// A time-out no test reaches: with the virtual clock standing still, only the event under
// test can end such a wait.
constexpr int kLongWaitMs = 1'000'000;
// The bound of a wait for a report already sent: only a broken backend takes this long.
constexpr int kArrivalMs = 30'000;

// Returns once `count` threads wait on the clock, so the test acts while they wait.
void AwaitWaiters(VirtualClock& clock, int count) {
    while (clock.WaiterCount() < count) {
        std::this_thread::yield();
    }
}

std::vector<uint8_t> VendorReport(uint8_t marker) {
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    report[1] = marker;
    return report;
}

// The one interface the plugged device lists, opened for reading and writing.
std::shared_ptr<HidDevice> OpenOnlyInterface() {
    std::vector<HidInterfaceInfo> infos;
    EXPECT_TRUE(ListHidInterfaces(infos));
    EXPECT_EQ(infos.size(), 1u);
    return infos.empty() ? nullptr : HidDevice::Open(infos[0].path, HidAccess::ReadWrite);
}

}  // namespace

// Each backend kind plugs one device with the vendor collection (report 4, 64 bytes), opens
// it for reading, feeds it input reports and pulls it out.
class InProcessKind {
public:
    std::shared_ptr<HidDevice> PlugAndOpen() {
        host_.Plug(device_);
        return OpenOnlyInterface();
    }
    void SendInput(const std::vector<uint8_t>& report) { device_->SendInput(0, report); }
    void Unplug() { host_.Unplug(*device_); }

    devsim::DeviceHost& Host() { return host_.Host(); }

private:
    devsim::ScopedInProcessHost host_;
    std::shared_ptr<devsim::GenericTestDevice> device_ =
        std::make_shared<devsim::GenericTestDevice>(devsim::GenericTestDeviceConfig{});
};

class EmulatorKind {
public:
    std::shared_ptr<HidDevice> PlugAndOpen() {
        EXPECT_TRUE(served_.IsServing()) << served_.Error();
        served_.Host()->Plug(device_);
        return OpenOnlyInterface();
    }
    void SendInput(const std::vector<uint8_t>& report) { device_->SendInput(0, report); }
    void Unplug() { served_.Host()->Unplug(*device_); }

    devsim::DeviceHost& Host() { return *served_.Host(); }

private:
    ServedDevsim served_;
    std::shared_ptr<devsim::GenericTestDevice> device_ =
        std::make_shared<devsim::GenericTestDevice>(devsim::GenericTestDeviceConfig{});
};

// The node is a pipe the backend reads; the test holds its writing end, and closing it is the
// hang-up the kernel shows when the device goes away.
class HidrawKind {
public:
    std::shared_ptr<HidDevice> PlugAndOpen() {
        sysfs_.AddNode(6, "0003:320F:2289.0011", devsim::VendorCollectionDescriptor(4), 2, 1,
                       "0100");
        EXPECT_EQ(mkfifo(sysfs_.DevNode(6).c_str(), 0600), 0);
        auto device =
            HidDevice::Open("\\\\?\\hid#vid_320f&pid_2289&mi_01#hidraw6&0011", HidAccess::Read);
        writer_ = open(sysfs_.DevNode(6).c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(writer_, 0);
        return device;
    }
    void SendInput(const std::vector<uint8_t>& report) {
        EXPECT_EQ(write(writer_, report.data(), report.size()),
                  static_cast<ssize_t>(report.size()));
    }
    void Unplug() {
        close(writer_);
        writer_ = -1;
    }
    ~HidrawKind() {
        if (writer_ >= 0) {
            close(writer_);
        }
    }

private:
    FakeSysfs sysfs_;
    ScopedHidBackendOverride installed_{std::make_shared<HidrawBackend>(sysfs_.Roots())};
    int writer_ = -1;
};

namespace {

template <typename Kind>
class HidBackendTest : public ::testing::Test {
protected:
    Kind kind_;
};

using AllKinds = ::testing::Types<InProcessKind, EmulatorKind, HidrawKind>;
TYPED_TEST_SUITE(HidBackendTest, AllKinds);

TYPED_TEST(HidBackendTest, ReportsArriveWholeAndANoWaitReadOfNothingTimesOut) {
    auto device = this->kind_.PlugAndOpen();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Caps().inputReportByteLength, 64);
    // One at a time: a pipe standing in for a hidraw node would join reports sent together.
    for (uint8_t marker : {0x11, 0x22, 0x33}) {
        this->kind_.SendInput(VendorReport(marker));
        uint8_t buffer[64] = {};
        size_t bytes = 0;
        ASSERT_EQ(device->Read(buffer, bytes, kArrivalMs), HidTransferStatus::Success);
        EXPECT_EQ(bytes, 64u);
        EXPECT_EQ(buffer[0], 4);
        EXPECT_EQ(buffer[1], marker);
    }
    uint8_t buffer[64];
    size_t bytes = 0;
    EXPECT_EQ(device->Read(buffer, bytes, 0), HidTransferStatus::TimedOut);
}

TYPED_TEST(HidBackendTest, CloseFromAnotherThreadEndsAWaitingRead) {
    auto device = this->kind_.PlugAndOpen();
    ASSERT_TRUE(device);
    VirtualClock clock;
    ScopedClockOverride installed(clock);
    HidTransferStatus status = HidTransferStatus::Success;
    std::thread reader([&] {
        uint8_t buffer[64];
        size_t bytes = 0;
        status = device->Read(buffer, bytes, kLongWaitMs);
    });
    AwaitWaiters(clock, 1);
    device->Close();
    reader.join();
    EXPECT_EQ(status, HidTransferStatus::Closed);
    EXPECT_FALSE(device->IsOpen());
}

TYPED_TEST(HidBackendTest, AStopEventEndsAWaitingReadAndTheHandleStaysUsable) {
    auto device = this->kind_.PlugAndOpen();
    ASSERT_TRUE(device);
    Event stop(Event::Reset::Manual);
    HidTransferStatus status = HidTransferStatus::Success;
    {
        VirtualClock clock;
        ScopedClockOverride installed(clock);
        std::thread reader([&] {
            uint8_t buffer[64];
            size_t bytes = 0;
            status = device->Read(buffer, bytes, kLongWaitMs, &stop);
        });
        AwaitWaiters(clock, 1);
        stop.Set();
        reader.join();
    }
    EXPECT_EQ(status, HidTransferStatus::Stopped);

    this->kind_.SendInput(VendorReport(0x5A));
    uint8_t buffer[64] = {};
    size_t bytes = 0;
    stop.ResetEvent();
    ASSERT_EQ(device->Read(buffer, bytes, kArrivalMs, &stop), HidTransferStatus::Success);
    EXPECT_EQ(buffer[1], 0x5A);
    stop.Set();
    EXPECT_EQ(device->Read(buffer, bytes, 0, &stop), HidTransferStatus::Stopped);
}

TYPED_TEST(HidBackendTest, AnUnplugEndsAWaitingReadAndEveryLaterOne) {
    auto device = this->kind_.PlugAndOpen();
    ASSERT_TRUE(device);
    HidTransferStatus status = HidTransferStatus::Success;
    {
        // The clock stands still, so only the unplug can end the read.
        VirtualClock clock;
        ScopedClockOverride installed(clock);
        std::thread reader([&] {
            uint8_t buffer[64];
            size_t bytes = 0;
            status = device->Read(buffer, bytes, kLongWaitMs);
        });
        AwaitWaiters(clock, 1);
        this->kind_.Unplug();
        reader.join();
    }
    EXPECT_EQ(status, HidTransferStatus::Disconnected);
    uint8_t buffer[64];
    size_t bytes = 0;
    EXPECT_EQ(device->Read(buffer, bytes, -1), HidTransferStatus::Disconnected);
}

// The two backends devsim serves list the same host alike.
template <typename Kind>
class DevsimBackendTest : public HidBackendTest<Kind> {};

using DevsimKinds = ::testing::Types<InProcessKind, EmulatorKind>;
TYPED_TEST_SUITE(DevsimBackendTest, DevsimKinds);

TYPED_TEST(DevsimBackendTest, TwoCollectionsListAsTwoPathsAndReadOnlyTheirOwnReports) {
    auto device = std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse());
    ASSERT_NE(this->kind_.Host().Plug(device), 0u);
    ExpectCollectionsListAndReadApart(*device, kArrivalMs, 20);
}

TYPED_TEST(DevsimBackendTest, AReplugListsUnderNewPathsAndTheOldOnesAreGone) {
    auto device = std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse());
    devsim::DeviceHost& host = this->kind_.Host();
    host.Plug(device);
    std::vector<std::string> before;
    ASSERT_TRUE(ListHidInterfacePaths(before));
    ASSERT_EQ(before.size(), 3u);
    auto vendor = HidDevice::Open(before[2], HidAccess::ReadWrite);
    ASSERT_TRUE(vendor);
    ASSERT_TRUE(host.Unplug(*device));
    std::vector<std::string> gone;
    ASSERT_TRUE(ListHidInterfacePaths(gone));
    EXPECT_TRUE(gone.empty());
    EXPECT_FALSE(IsHidPathPresent(before[2]));
    EXPECT_EQ(vendor->Write(VendorReport(1), kArrivalMs), HidTransferStatus::Disconnected);

    host.Plug(device);
    std::vector<std::string> after;
    ASSERT_TRUE(ListHidInterfacePaths(after));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[2], before[2]);
    EXPECT_TRUE(IsHidPathPresent(after[2]));
    EXPECT_FALSE(HidDevice::Open(before[2], HidAccess::ReadWrite));
}

}  // namespace
