/*
 * Runs the hidraw backend against a made-up sysfs tree and the hidraw transport against pipes
 * instead of device nodes. The backend tests add nodes to a FakeSysfs, install a HidrawBackend
 * over its roots with a scoped override, and then go through the general listing and open calls,
 * which reach that backend. The transport tests give one pipe end to a HidrawTransport and play
 * the device on the other end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "devsim/ReportDescriptors.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/hid/HidrawTransport.h"
#include "tests/platform/hid/FakeSysfs.h"

using namespace platform::hid;
namespace fs = std::filesystem;


TEST(HidrawBackend, ListsAndParsesAFakeSysfsTree) {
    FakeSysfs sysfs;
    sysfs.AddNode(3, "0003:320F:2289.000A",
                  devsim::Concat({devsim::ConsumerControlDescriptor(3),
                                  devsim::VendorCollectionDescriptor(4)}),
                  2, 1, "0102");
    sysfs.AddNode(1, "0003:320F:2289.0009", devsim::BootMouseDescriptor(), 2, 0, "0102");
    sysfs.AddNode(2, "0005:046D:B01A.0004", devsim::BootKeyboardDescriptor(), 0, 0, "0111");
    // Item 0xA1 needs one data byte that is not there, so the descriptor cannot be parsed. The
    // node is left out of the list below, and the listing as a whole still succeeds.
    sysfs.AddNode(4, "0003:1234:5678.000B", {0x05, 0x01, 0xA1}, 1, 0, "0001");  // cut short
    platform::hid::ScopedHidBackendOverride installed(
        std::make_shared<HidrawBackend>(sysfs.Roots()));

    std::vector<HidInterfaceInfo> infos;
    ASSERT_TRUE(ListHidInterfaces(infos));
    std::vector<std::string> paths;
    for (const auto& info : infos) {
        paths.push_back(info.path);
    }
    // Paths come in node order (1, 2, 3), not in the order of the AddNode calls (3, 1, 2). Only a
    // node with several collections gets a "&col" part, one path per collection, and the last part
    // of the HID id is put in lower case: 000A becomes 000a.
    const std::vector<std::string> expected = {
        "\\\\?\\hid#vid_320f&pid_2289&mi_00#hidraw1&0009",
        "\\\\?\\hid#vid_046d&pid_b01a#hidraw2&0004",
        "\\\\?\\hid#vid_320f&pid_2289&mi_01&col01#hidraw3&000a",
        "\\\\?\\hid#vid_320f&pid_2289&mi_01&col02#hidraw3&000a",
    };
    EXPECT_EQ(paths, expected);
    // Fatal, because the checks below index up to infos[3].
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0].attributes.versionNumber, 0x0102);
    EXPECT_EQ(infos[1].attributes.versionNumber, 0x0111);
    EXPECT_EQ(infos[3].usagePage, 0xFF1C);
    EXPECT_EQ(infos[3].usage, 0x92);

    // HidAccess::None is enough to ask for caps and attributes.
    auto vendor = HidDevice::Open(expected[3], HidAccess::None);
    ASSERT_TRUE(vendor);
    // Counts the id byte: 63 data bytes and the report id 4.
    EXPECT_EQ(vendor->Caps().outputReportByteLength, 64);
    EXPECT_EQ(vendor->Attributes().productId, 0x2289);
    // The node number alone does not open it: the HID id must still be the listed one.
    EXPECT_FALSE(
        HidDevice::Open("\\\\?\\hid#vid_320f&pid_2289&mi_01&col02#hidraw3&000b", HidAccess::None));
}

TEST(HidrawBackend, ReadsUnnumberedReportsWithAZeroIdByte) {
    FakeSysfs sysfs;
    sysfs.AddNode(5, "0003:320F:2289.0010", devsim::BootMouseDescriptor(), 2, 0, "0100");
    // A pipe stands in for the node: what the test writes, the backend reads as reports.
    ASSERT_EQ(mkfifo(sysfs.DevNode(5).c_str(), 0600), 0);
    platform::hid::ScopedHidBackendOverride installed(
        std::make_shared<HidrawBackend>(sysfs.Roots()));
    auto mouse =
        HidDevice::Open("\\\\?\\hid#vid_320f&pid_2289&mi_00#hidraw5&0010", HidAccess::Read);
    ASSERT_TRUE(mouse);
    // A write-only open of a FIFO waits until somebody has it open for reading, so the mouse must
    // be opened first; the other order would hang this thread.
    const int writer = open(sysfs.DevNode(5).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The bare report as the node gives it, without an id: button 1 down, X 5, Y 0xFB (-5), wheel
    // 0.
    const uint8_t report[] = {0x01, 0x05, 0xFB, 0x00};
    ASSERT_EQ(write(writer, report, sizeof report), static_cast<ssize_t>(sizeof report));
    // One byte more than the pipe carries, for the zero id that Read puts in front.
    uint8_t buffer[5] = {};
    size_t bytes = 0;
    ASSERT_EQ(mouse->Read(buffer, bytes, 1000), HidTransferStatus::Success);
    EXPECT_EQ(bytes, 5u);
    const uint8_t expected[5] = {0x00, 0x01, 0x05, 0xFB, 0x00};
    EXPECT_EQ(0, std::memcmp(buffer, expected, 5));
    close(writer);
    mouse->Close();
}

TEST(HidrawBackend, RefusesTheRealTreeInUnitTests) {
    // Fatal and ahead of everything else: if the test run does not set the variable, the test ends
    // before the backend looks at the machine's own tree.
    ASSERT_STREQ(std::getenv("ONDREL_UNIT_TEST"), "1");
    HidrawBackend real;
    EXPECT_FALSE(real.IsAllowed());
    std::vector<HidInterfaceRecord> records;
    EXPECT_FALSE(real.ListInterfaces(records));
    EXPECT_TRUE(records.empty());
}

namespace {

// A pipe stands in for an open node: the transport holds one end, the test the other.
struct NodePipe {
    // A failure is only recorded, since gtest's fatal asserts cannot be used in a constructor.
    NodePipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    // Closes what the test still holds; -1 marks an end that Take has given away.
    ~NodePipe() {
        for (int fd : fds) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    // Hands one end to a transport, which closes it.
    int Take(int end) {
        const int fd = fds[end];
        // Without this the destructor would close the number a second time, and by then it may
        // belong to another open file.
        fds[end] = -1;
        return fd;
    }
    // As pipe2 fills them: 0 is the read end, 1 the write end.
    int fds[2] = {-1, -1};
};

// Allows a transfer 1000 ms and sets neither the stop nor the closing event; a test that needs
// those adds them to the returned value.
HidWait NoWait() {
    HidWait wait;
    wait.timeoutMs = 1000;
    return wait;
}

}  // namespace

TEST(HidrawTransport, AWriteGoesOutWholeAndAShortOneIsReportedAsShort) {
    NodePipe node;
    HidrawTransport transport(node.Take(1), true);
    std::vector<uint8_t> report(64);
    // Bytes 4, 5, 6 and so on up to 67 all differ, so a lost or shifted byte shows in the
    // comparison.
    for (size_t i = 0; i < report.size(); ++i) {
        report[i] = static_cast<uint8_t>(i + 4);
    }
    ASSERT_EQ(transport.WriteOutput(report, NoWait()), HidTransferStatus::Success);
    std::vector<uint8_t> seen(64);
    ASSERT_EQ(read(node.fds[0], seen.data(), seen.size()), 64);
    EXPECT_EQ(seen, report);

    // A one-page pipe that does not block takes only part of a larger report.
    NodePipe small;
    // Both settings go through small.fds[1] and so must come before Take, which leaves -1 there.
    // Without O_NONBLOCK the write of 8192 bytes would wait for a reader that never comes; with it
    // the kernel takes 4096 and returns.
    ASSERT_EQ(fcntl(small.fds[1], F_SETPIPE_SZ, 4096), 4096);
    ASSERT_EQ(fcntl(small.fds[1], F_SETFL, O_NONBLOCK), 0);
    HidrawTransport cut(small.Take(1), true);
    platform::ScopedDebugCapture capture;
    errno = ENODEV;  // stale: must not turn the short write into an unplug
    EXPECT_EQ(cut.WriteOutput(std::vector<uint8_t>(8192, 1), NoWait()), HidTransferStatus::Failed);
    EXPECT_NE(capture.Joined().find("hidraw write: short write, 4096 of 8192 bytes"),
              std::string::npos)
        << capture.Joined();
}

TEST(HidrawTransport, SetFeatureFailureNamesItsStepAndStopOrCloseComeFirst) {
    NodePipe node;
    HidrawTransport transport(node.Take(1), true);
    const std::vector<uint8_t> report = {5, 1, 2, 3};
    {
        platform::ScopedDebugCapture capture;
        // A pipe knows no feature requests: the failure is the ioctl's own.
        EXPECT_EQ(transport.SetFeature(report, NoWait()), HidTransferStatus::Failed);
        EXPECT_NE(capture.Joined().find("hidraw set feature: "), std::string::npos);
        std::vector<uint8_t> got;
        EXPECT_EQ(transport.GetFeature(5, 4, got, NoWait()), HidTransferStatus::Failed);
        EXPECT_NE(capture.Joined().find("hidraw get feature: "), std::string::npos);
    }
    // Both events start out signaled, so the calls below must give up before they transfer
    // anything, although the pipe has room.
    platform::Event stop(platform::Event::Reset::Manual, true);
    platform::Event closing(platform::Event::Reset::Manual, true);
    HidWait stopped = NoWait();
    stopped.stop = &stop;
    EXPECT_EQ(transport.WriteOutput(report, stopped), HidTransferStatus::Stopped);
    EXPECT_EQ(transport.SetFeature(report, stopped), HidTransferStatus::Stopped);
    // Has stop and closing both signaled: Closed wins over Stopped.
    HidWait closed = stopped;
    closed.closing = &closing;
    EXPECT_EQ(transport.WriteOutput(report, closed), HidTransferStatus::Closed);
    // Nothing reached the node.
    ASSERT_EQ(fcntl(node.fds[0], F_SETFL, O_NONBLOCK), 0);
    uint8_t byte = 0;
    EXPECT_EQ(read(node.fds[0], &byte, 1), -1);
}

TEST(HidrawTransport, QueuedReportsArriveBeforeTheUnplugEndsTheReader) {
    NodePipe node;
    // With false the reports are unnumbered and a zero id byte is put in front: 01 05 arrives as
    // 00 01 05.
    HidrawTransport transport(node.Take(0), false);
    std::vector<std::vector<uint8_t>> reports;
    platform::Event gone(platform::Event::Reset::Manual);
    ASSERT_TRUE(transport.StartInput(
        [&reports](std::span<const uint8_t> report) { reports.emplace_back(report.begin(), report.end()); },
        [&gone] { gone.Set(); }));
    const uint8_t report[] = {0x01, 0x05};
    ASSERT_EQ(write(node.fds[1], report, sizeof report), 2);
    // The writer going away is what the kernel shows when the device is unplugged: a hang-up.
    close(node.Take(1));
    // The gone callback runs after the last report has been delivered, so `reports` is complete
    // once this wait returns.
    ASSERT_EQ(gone.Wait(platform::kInfinite), platform::WaitResult::Signaled);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::vector<uint8_t>{0x00, 0x01, 0x05}));
    // Ends the input while `reports` and `gone` still exist. They are declared after the transport
    // and therefore destroyed before it, and the callbacks refer to them.
    transport.Close();
}

TEST(HidrawTransport, CloseEndsAReaderThatWaitsForReports) {
    NodePipe node;
    // On the heap so that the transport can be destroyed before goneCalled is checked. The test
    // keeps the write end open and writes nothing, so neither a report nor a hang-up can wake the
    // reader; only Close can.
    auto transport = std::make_unique<HidrawTransport>(node.Take(0), true);
    bool goneCalled = false;
    ASSERT_TRUE(transport->StartInput([](std::span<const uint8_t>) {}, [&] { goneCalled = true; }));
    transport->Close();
    transport.reset();
    // Our own close is no unplug.
    EXPECT_FALSE(goneCalled);
}
