/*
 * Drives HID listing, opening, reading and writing against simulated devices on an in-process
 * host. A test first creates the host, since the listing and open functions take no host argument,
 * then plugs a device, looks up its path and opens it. Input sent by the device is queued for the
 * open handle, so reads with a time-out of 0 can check the queue without waiting. The later tests
 * plug devices with broken or very many collections and compare the listing with the captured
 * debug output.
 */
#include <gtest/gtest.h>

#include <set>

#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"
#include "tests/platform/hid/TwoCollectionDevice.h"

using namespace platform;
using namespace platform::hid;

namespace {

// Returns the first listed interface with this usage page, or an empty path if there is none;
// callers assert on the device they open with it.
std::string PathOf(uint16_t usagePage) {
    std::vector<HidInterfaceInfo> infos;
    EXPECT_TRUE(ListHidInterfaces(infos));
    for (const auto& info : infos) {
        if (info.usagePage == usagePage) {
            return info.path;
        }
    }
    return {};
}

}  // namespace

// In-process reports are queued by the time SendInput returns: a report that is there is read
// even with the stop set. (Stop, close and unplug of a waiting read: HidBackendTypedTest.)
TEST(HidDeviceTransfer, AQueuedReportIsReadBeforeASetStopCounts) {
    devsim::ScopedInProcessHost host;
    auto device = std::make_shared<devsim::GenericTestDevice>(devsim::GenericTestDeviceConfig{});
    host.Plug(device);
    auto vendor = HidDevice::Open(PathOf(0xFF1C), HidAccess::ReadWrite);
    ASSERT_TRUE(vendor);
    // The second argument creates the event already set.
    Event stop(Event::Reset::Manual, true);
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    report[1] = 0x5A;
    device->SendInput(0, report);
    uint8_t buffer[64] = {};
    size_t bytes = 0;
    EXPECT_EQ(vendor->Read(buffer, bytes, 0, &stop), HidTransferStatus::Success);
    EXPECT_EQ(buffer[1], 0x5A);
    // The queue is empty now, so the set stop decides the result. Once it is reset, the same read
    // has nothing to report but its time-out of 0.
    EXPECT_EQ(vendor->Read(buffer, bytes, 0, &stop), HidTransferStatus::Stopped);
    stop.ResetEvent();
    EXPECT_EQ(vendor->Read(buffer, bytes, 0, &stop), HidTransferStatus::TimedOut);
}

// The refused writes come before the good one, so the single report found on the device afterwards
// also shows that none of them reached it.
TEST(HidDeviceTransfer, TransfersCheckAccessLengthsAndReportIds) {
    devsim::ScopedInProcessHost host;
    auto device = std::make_shared<devsim::GenericTestDevice>(devsim::GenericTestDeviceConfig{});
    host.Plug(device);
    const std::string path = PathOf(0xFF1C);
    auto readOnly = HidDevice::Open(path, HidAccess::Read);
    auto readWrite = HidDevice::Open(path, HidAccess::ReadWrite);
    ASSERT_TRUE(readOnly && readWrite);

    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    // Length and report id are right here, so the missing write access is the reason for the
    // refusal.
    EXPECT_EQ(readOnly->Write(report, 100), HidTransferStatus::InvalidArgument);
    std::vector<uint8_t> tooLong(65, 0);
    tooLong[0] = 4;
    EXPECT_EQ(readWrite->Write(tooLong, 100), HidTransferStatus::InvalidArgument);
    // The device declares no output report with id 9, and the first byte of a write is taken as
    // the id.
    const uint8_t unknownId[] = {9, 1, 2};
    EXPECT_EQ(readWrite->Write(unknownId, 100), HidTransferStatus::InvalidArgument);
    const uint8_t shortReport[] = {4, 0x11, 0x22};
    ASSERT_EQ(readWrite->Write(shortReport, 100), HidTransferStatus::Success);
    const auto sent = device->OutputReports(0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 64u);  // padded to the report's length
    EXPECT_EQ(sent[0][2], 0x22);
    EXPECT_EQ(sent[0][63], 0);

    // A buffer of 10 bytes cannot hold the 64-byte report. The read is refused at once, although
    // nothing is queued, instead of timing out or cutting a report short later.
    uint8_t small[10];
    size_t bytes = 0;
    EXPECT_EQ(readWrite->Read(small, bytes, 0), HidTransferStatus::InvalidArgument);

    readWrite->Close();
    EXPECT_FALSE(readWrite->IsOpen());
    EXPECT_EQ(readWrite->Write(report, 100), HidTransferStatus::Closed);
    // A handle opened without read or write access still gives the capabilities.
    auto none = HidDevice::Open(path, HidAccess::None);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Caps().usagePage, 0xFF1C);
    EXPECT_EQ(none->Read(small, bytes, 0), HidTransferStatus::InvalidArgument);
}

// Two reports are queued, so a flush that dropped just the oldest would leave one for the read to
// find.
TEST(HidDeviceTransfer, AFlushDropsQueuedReports) {
    devsim::ScopedInProcessHost host;
    auto device = std::make_shared<devsim::GenericTestDevice>(devsim::GenericTestDeviceConfig{});
    host.Plug(device);
    auto vendor = HidDevice::Open(PathOf(0xFF1C), HidAccess::ReadWrite);
    ASSERT_TRUE(vendor);
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    device->SendInput(0, report);
    device->SendInput(0, report);
    vendor->FlushQueue();
    uint8_t buffer[64];
    size_t bytes = 0;
    EXPECT_EQ(vendor->Read(buffer, bytes, 0), HidTransferStatus::TimedOut);
}

TEST(HidDeviceTransfer, AModelCanUnplugItselfFromItsOwnCallback) {
    // Answers the first output report, then drops off the bus as a faulty device would.
    class Fleeting final : public devsim::DeviceModel {
    public:
        devsim::ModelIdentity Identity() const override { return {0x320F, 0x5003, 0}; }
        std::vector<devsim::ModelInterface> Interfaces() const override {
            return {{0, devsim::VendorCollectionDescriptor()}};
        }
        // Runs as a result of the host's write. The answer is sent before the unplug is requested,
        // so it is already queued when the device goes away.
        void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override {
            SendInputReport(interfaceNumber, report);
            RequestUnplug();
        }
    };
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<Fleeting>());
    auto vendor = HidDevice::Open(PathOf(0xFF1C), HidAccess::ReadWrite);
    ASSERT_TRUE(vendor);
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    // The write still succeeds, although the device asks to be unplugged while handling it.
    ASSERT_EQ(vendor->Write(report, 100), HidTransferStatus::Success);
    uint8_t buffer[64];
    size_t bytes = 0;
    EXPECT_EQ(vendor->Read(buffer, bytes, 100), HidTransferStatus::Success);  // queued before
    // Disconnected comes after the queue is drained: the first read gets the answer, the second
    // finds nothing left and the device gone.
    EXPECT_EQ(vendor->Read(buffer, bytes, 100), HidTransferStatus::Disconnected);
    std::vector<std::string> paths;
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    EXPECT_TRUE(paths.empty());
}

TEST(HidDeviceTransfer, InterfaceListFormIsAMultiStringAndBadDescriptorsAreLeftOut) {
    devsim::ScopedInProcessHost host;
    devsim::GenericTestDeviceConfig broken;
    broken.identity.productId = 0x5004;
    broken.interfaces = {{0, {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}}};  // collection never closed
    host.Plug(std::make_shared<devsim::GenericTestDevice>(broken));
    host.Plug(std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse()));
    std::vector<std::string> paths;
    ScopedDebugCapture debug;
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    // All three paths belong to the second device; the broken one adds none and does not make the
    // listing fail.
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(debug.Texts().size(), 1u);  // told once, not at every pass
    EXPECT_NE(debug.Joined().find("collection not closed"), std::string::npos);
    size_t units = 0;
    ASSERT_EQ(GetHidInterfaceListSize(units), HidListStatus::Success);
    // Starts at 1 for the terminator that closes the whole list, then adds each path with its own
    // terminator. Two paths of 3 and 5 characters would need 1 + 4 + 6 = 11 units.
    size_t expected = 1;
    for (const auto& path : paths) {
        expected += path.size() + 1;
    }
    EXPECT_EQ(units, expected);
    // Filled with a letter beforehand, so the terminators checked below must have been written by
    // the call.
    std::vector<char16_t> list(units, u'x');
    ASSERT_EQ(GetHidInterfaceList(list), HidListStatus::Success);
    EXPECT_EQ(list[paths[0].size()], u'\0');
    EXPECT_EQ(list.back(), u'\0');
    EXPECT_EQ(std::u16string(list.data()), std::u16string(paths[0].begin(), paths[0].end()));
    // One unit short is enough to be refused.
    std::vector<char16_t> small(units - 1);
    EXPECT_EQ(GetHidInterfaceList(small), HidListStatus::BufferTooSmall);
}

// Told once per connection: while the broken device stays listed it is not told again, but it
// is when plugged in again, and so is a later connection under the same instance id (a new
// host counts its serials from 1 again, as a devsim started again does).
TEST(HidDeviceTransfer, ABrokenDescriptorIsToldAgainForEachNewConnection) {
    devsim::GenericTestDeviceConfig broken;
    broken.identity.productId = 0x5004;
    broken.interfaces = {{0, {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}}};  // collection never closed
    std::vector<std::string> paths;
    ScopedDebugCapture debug;
    {
        // The inner scope ends this host before the next one is made, so the device plugged later
        // is a new connection on a new host.
        devsim::ScopedInProcessHost host;
        auto device = std::make_shared<devsim::GenericTestDevice>(broken);
        host.Plug(device);
        ASSERT_TRUE(ListHidInterfacePaths(paths));
        ASSERT_TRUE(ListHidInterfacePaths(paths));
        ASSERT_EQ(debug.Texts().size(), 1u);
        host.Unplug(*device);
        // This pass runs while the device is out; the replug that follows then counts as a new
        // connection and brings the second message.
        ASSERT_TRUE(ListHidInterfacePaths(paths));
        host.Plug(device);
        ASSERT_TRUE(ListHidInterfacePaths(paths));
        ASSERT_EQ(debug.Texts().size(), 2u);
    }
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<devsim::GenericTestDevice>(broken));
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    EXPECT_TRUE(paths.empty());
    ASSERT_EQ(debug.Texts().size(), 3u);
    // The descriptor has six bytes, at offsets 0 to 5, so byte 6 is its end, the point where the
    // collection is still open.
    EXPECT_EQ(
        debug.Texts().back(),
        "hid listing, devsim&00000001&00: report descriptor, byte 6: collection not closed\n");
}

TEST(HidDeviceTransfer, CollectionsPastTheLastTwoDigitNumberAreLeftOutNotNamedTwice) {
    devsim::ScopedInProcessHost host;
    devsim::GenericTestDeviceConfig crowded;
    std::vector<uint8_t> descriptor = {0x06, 0x00, 0xFF};  // usage page 0xFF00
    for (int i = 1; i <= 300; ++i) {
        // The cast wraps above 255: collection 256 gets usage 0 and collection 300 gets usage 44.
        // Usages therefore repeat, and the paths have to be told apart by collection number.
        const uint8_t usage = static_cast<uint8_t>(i);
        // Each pass adds one complete top-level collection that is opened and closed again at
        // once.
        descriptor.insert(descriptor.end(), {0x09, usage, 0xA1, 0x01, 0xC0});
    }
    crowded.interfaces = {{0, descriptor}};
    host.Plug(std::make_shared<devsim::GenericTestDevice>(crowded));
    ScopedDebugCapture debug;
    std::vector<HidInterfaceInfo> infos;
    ASSERT_TRUE(ListHidInterfaces(infos));
    // The collection number has two hexadecimal digits in the path, so ff, or 255, is the highest;
    // the other 45 of the 300 are left out.
    ASSERT_EQ(infos.size(), 255u);
    std::set<std::string> distinct;
    for (const auto& info : infos) {
        distinct.insert(info.path);
    }
    EXPECT_EQ(distinct.size(), 255u);
    EXPECT_NE(debug.Joined().find("300 top-level collections"), std::string::npos);
    // The last one listed is collection 255, whose usage did not wrap. Opening it shows that the
    // highest number leads to its own collection and not to an earlier one.
    auto last = HidDevice::Open(infos.back().path, HidAccess::None);
    ASSERT_TRUE(last);
    EXPECT_NE(infos.back().path.find("&colff#"), std::string::npos);
    EXPECT_EQ(last->Caps().usage, 255);
}
