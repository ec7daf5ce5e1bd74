/*
 * Checks CHidEndpoint against simulated devices plugged in-process: listing paths, opening one,
 * building usage records from its descriptor, decoding reports into them and ending a waiting
 * read. Most tests get a path from ListPaths or FindPath, pass it to Open and then use the
 * endpoint's caps, records or reads. A host is set up before the endpoint lists anything, because
 * the listing shows what is plugged at that moment. The tests that wait put in a VirtualClock once
 * the endpoint is open and move time by hand, so their results don't depend on real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/HidEndpoint.h"
#include "platform/base/Clock.h"
#include "platform/hid/HidrawBackend.h"
#include "tests/platform/hid/TwoCollectionDevice.h"

using platform::hid::HidReportType;

namespace {

// Our mice's shape: a boot mouse, and the consumer collection (report 3) beside the
// vendor collection (report 4) on interface 1.
devsim::GenericTestDeviceConfig Mouse(uint16_t productId) {
    devsim::GenericTestDeviceConfig config = TwoCollectionMouse();
    config.identity.productId = productId;
    return config;
}

// Walks one whole listing and copies each path before the list is freed. The last check makes sure
// that a freed list gives null and not an old entry. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value.
std::vector<std::wstring> ListPaths(CHidEndpoint& endpoint) {
    std::vector<std::wstring> paths;
    EXPECT_TRUE(endpoint.BeginEnumeration());
    while (const wchar_t* path = endpoint.NextInterfacePath()) {
        paths.emplace_back(path);
    }
    endpoint.FreeInterfaceList();
    EXPECT_EQ(endpoint.NextInterfacePath(), nullptr);
    return paths;
}

// Makes a new listing on each call, so it sees devices plugged or unplugged since the last one,
// and it ends a walk the caller had begun on the same endpoint. Returns an empty path when nothing
// matches. On these mice collection 1 is the consumer one and 2 the vendor one.
std::wstring FindPath(CHidEndpoint& endpoint, uint16_t pid, uint16_t collection) {
    for (const std::wstring& path : ListPaths(endpoint)) {
        if (ParsePidFromPath(path) == pid && ParseCollectionFromPath(path) == collection) {
            return path;
        }
    }
    return {};
}

// A device of one interface with the given descriptor, plugged in-process, and an endpoint
// opened for reading on its only collection.
struct SoleInterface {
    explicit SoleInterface(const std::vector<uint8_t>& descriptor) {
        devsim::GenericTestDeviceConfig config;
        config.interfaces = {{0, descriptor}};
        host.Plug(std::make_shared<devsim::GenericTestDevice>(config));
        const std::vector<std::wstring> paths = ListPaths(endpoint);
        // A constructor cannot use ASSERT, so the outcome is kept in isOpen for the test to
        // assert. It stays false unless the listing has exactly one path and that path opens.
        isOpen = paths.size() == 1 && endpoint.Open(paths[0].c_str(), 1, 0, 1, 0) == 1;
    }
    // The host is declared before the endpoint, so it is built first and destroyed last: the
    // endpoint goes while its device still exists.
    devsim::ScopedInProcessHost host;
    CHidEndpoint endpoint;
    bool isOpen = false;
};

}  // namespace

TEST(HidEndpoint, ListingWithNothingPluggedSucceedsEmpty) {
    devsim::ScopedInProcessHost host;
    CHidEndpoint endpoint;
    // Starts at -1 so that the 0 below proves the count was written. An empty listing returns 1;
    // only a failed one returns 0.
    int count = -1;
    EXPECT_EQ(EnumerateHidInterfaces(endpoint, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(endpoint.NextInterfacePath(), nullptr);
}

TEST(HidEndpoint, AFailedListingEmptiesTheListAndEndsTheWalk) {
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<devsim::GenericTestDevice>(Mouse(0x2289)));
    CHidEndpoint endpoint;
    ASSERT_TRUE(endpoint.BeginEnumeration());
    // Leaves a filled list and a half-finished walk behind, so that the failing call has something
    // to clear.
    ASSERT_NE(endpoint.NextInterfacePath(), nullptr);
    // The real hidraw tree is refused in unit tests: its listing fails.
    platform::hid::ScopedHidBackendOverride refused(
        std::make_shared<platform::hid::HidrawBackend>());
    EXPECT_FALSE(endpoint.BeginEnumeration());
    EXPECT_EQ(endpoint.InterfaceListCount(), 0);
    EXPECT_EQ(endpoint.NextInterfacePath(), nullptr);
    int count = -1;
    // The count is 0 here just as it is with nothing plugged. Only the return value tells a
    // failure from an empty listing.
    EXPECT_EQ(EnumerateHidInterfaces(endpoint, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST(HidEndpoint, ManyInterfacesListOnceInAStableOrderAndFollowPlugging) {
    devsim::ScopedInProcessHost host;
    std::vector<std::shared_ptr<devsim::GenericTestDevice>> mice;
    for (uint16_t i = 0; i < 4; ++i) {
        // Product ids run from 0x2280 to 0x2283, so mice[1] is the 0x2281 mouse looked up,
        // unplugged and plugged again below.
        mice.push_back(std::make_shared<devsim::GenericTestDevice>(Mouse(0x2280 + i)));
        ASSERT_NE(host.Plug(mice.back()), 0u);
    }
    CHidEndpoint endpoint;
    const std::vector<std::wstring> first = ListPaths(endpoint);
    ASSERT_EQ(first.size(), 12u);  // three collections per mouse, more than the first 8
    // A set drops duplicates, so equal sizes mean that no path was listed twice.
    EXPECT_EQ(std::set<std::wstring>(first.begin(), first.end()).size(), first.size());
    EXPECT_EQ(ListPaths(endpoint), first);
    for (const std::wstring& path : first) {
        EXPECT_EQ(ParseVidFromPath(path), 0x320F);
        EXPECT_LE(path.size(), CHidEndpoint::kMaxPathChars);
    }

    const std::wstring vendorPath = FindPath(endpoint, 0x2281, 2);
    ASSERT_FALSE(vendorPath.empty());
    EXPECT_EQ(ParseInterfaceFromPath(vendorPath), 1);
    ASSERT_TRUE(host.Unplug(*mice[1]));
    std::vector<std::wstring> unplugged = ListPaths(endpoint);
    // Twelve paths less the three collections of the unplugged mouse.
    EXPECT_EQ(unplugged.size(), 9u);
    EXPECT_EQ(std::count(unplugged.begin(), unplugged.end(), vendorPath), 0);
    // A path kept from before the unplugging no longer opens, and the failed Open leaves no
    // handle.
    EXPECT_EQ(endpoint.Open(vendorPath.c_str(), 1, 0, 1, 0), 0);
    EXPECT_EQ(endpoint.Handle(), nullptr);

    ASSERT_NE(host.Plug(mice[1]), 0u);
    const std::wstring replugged = FindPath(endpoint, 0x2281, 2);
    ASSERT_FALSE(replugged.empty());
    // The same mouse comes back under a new path, so a stored path is no use after a replug and
    // the caller has to list again.
    EXPECT_NE(replugged, vendorPath);
    EXPECT_EQ(endpoint.Open(replugged.c_str(), 1, 0, 1, 0), 1);
}

TEST(HidEndpoint, CapsAndRecordsFollowTheCollection) {
    devsim::ScopedInProcessHost host;
    auto mouse = std::make_shared<devsim::GenericTestDevice>(Mouse(0x2289));
    host.Plug(mouse);
    CHidEndpoint endpoint;
    const std::wstring vendorPath = FindPath(endpoint, 0x2289, 2);
    ASSERT_EQ(endpoint.Open(vendorPath.c_str(), 1, 1, 1, 0), 1);
    EXPECT_EQ(endpoint.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(endpoint.Caps().usage, 0x92);
    EXPECT_EQ(endpoint.Caps().inputReportByteLength, 64);
    EXPECT_EQ(endpoint.Caps().outputReportByteLength, 64);
    EXPECT_EQ(endpoint.Attributes().productId, 0x2289);
    EXPECT_EQ(endpoint.InterfaceNumber(), 1);
    EXPECT_EQ(endpoint.CollectionNumber(), 2);

    const std::wstring consumerPath = FindPath(endpoint, 0x2289, 1);
    // Opens the consumer collection on an endpoint that is still open on the vendor one. Caps and
    // records then belong to the new collection.
    ASSERT_EQ(endpoint.Open(consumerPath.c_str(), 1, 0, 1, 0), 1);
    ASSERT_EQ(endpoint.InputRecordCount(), 1u);
    const HidUsageRecord& record = endpoint.InputRecords()[0];
    EXPECT_EQ(record.isButton, 1);
    EXPECT_EQ(record.usagePage, 0x0C);
    EXPECT_EQ(record.usageMin, 0u);
    EXPECT_EQ(record.usageMax, 0x3FFu);
    EXPECT_EQ(record.listLength, 1u);
    EXPECT_EQ(record.reportId, 3u);

    // Report id 3, then the usage as 16 bits low byte first: 0xE9, 0x00 is 0x00E9. The length of 3
    // counts the id byte.
    const uint8_t volumeUp[] = {3, 0xE9, 0x00};
    mouse->SendInput(1, volumeUp);
    uint32_t bytes = 0;
    ASSERT_EQ(endpoint.ReadReport(endpoint.InputReportBuffer(), 3, &bytes, 100), 1);
    EXPECT_EQ(bytes, 3u);
    EXPECT_TRUE(CHidEndpoint::DecodeInputUsages(
        endpoint.InputReportBuffer(), 3, HidReportType::Input, endpoint.InputRecords(),
        endpoint.InputRecordCount(), endpoint.PreparsedData()));
    EXPECT_EQ(endpoint.InputRecords()[0].decoded, 1);
    EXPECT_EQ(endpoint.InputRecords()[0].usageList[0], 0xE9);

    // A report that no record describes (another id; no records at all) decodes nothing and
    // says so: the records keep the last report's usage, which a caller must not take for this
    // report's.
    const uint8_t other[] = {7, 0x01, 0x00};
    EXPECT_FALSE(
        CHidEndpoint::DecodeInputUsages(other, 3, HidReportType::Input, endpoint.InputRecords(),
                                        endpoint.InputRecordCount(), endpoint.PreparsedData()));
    EXPECT_EQ(endpoint.InputRecords()[0].usageList[0], 0xE9);
    EXPECT_FALSE(CHidEndpoint::DecodeInputUsages(volumeUp, 3, HidReportType::Input, nullptr, 0,
                                                 endpoint.PreparsedData()));
}

// For a value record, decoding writes the raw value into usageMax. Usages 0x30 to 0x32 give three
// records told apart by usageMin, and the report bytes 10, 20, 30 end up in usageMax. After a
// decode that field is therefore no longer the end of a range.
TEST(HidEndpoint, ValueRangeGivesOneRecordPerUsage) {
    // Generic desktop X..Z as a range of three 8-bit values, report id 2.
    const std::vector<uint8_t> descriptor = {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x85, 0x02,
                                             0x19, 0x30, 0x29, 0x32, 0x15, 0x00, 0x26, 0xFF,
                                             0x00, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0xC0};
    SoleInterface device(descriptor);
    ASSERT_TRUE(device.isOpen);
    CHidEndpoint& endpoint = device.endpoint;
    ASSERT_EQ(endpoint.InputRecordCount(), 3u);
    const uint8_t report[] = {2, 10, 20, 30};
    ASSERT_TRUE(CHidEndpoint::DecodeInputUsages(
        report, 4, HidReportType::Input, endpoint.InputRecords(), 3, endpoint.PreparsedData()));
    for (uint32_t i = 0; i < 3; ++i) {
        const HidUsageRecord& record = endpoint.InputRecords()[i];
        EXPECT_EQ(record.isButton, 0);
        EXPECT_EQ(record.usageMin, 0x30 + i);
        EXPECT_EQ(record.reportId, 2u);
        EXPECT_EQ(record.usageMax, 10u * (i + 1));  // the raw value
    }

    // A report shorter than the report length fails at the first value; nothing is decoded.
    HidUsageRecord* records = endpoint.InputRecords();
    // Cleared by hand so that the 0 checked after the failed call cannot come from anything but
    // that call leaving it alone.
    records[0].decoded = 0;
    // Two bytes where the report has four: the id and three values. The 99 sits where the first
    // value belongs, yet usageMax keeps the 10 of the last good report. The failure shows in the
    // return value and in status.
    const uint8_t cut[] = {2, 99};
    EXPECT_FALSE(CHidEndpoint::DecodeInputUsages(cut, 2, HidReportType::Input, records, 3,
                                                 endpoint.PreparsedData()));
    EXPECT_EQ(records[0].decoded, 0);
    EXPECT_EQ(records[0].usageMax, 10u);
    EXPECT_EQ(records[0].status,
              static_cast<uint32_t>(platform::hid::HidPStatus::InvalidReportLength));
}

TEST(HidEndpoint, ButtonRecordOfASingleUsageKeepsOnlyThatUsage) {
    // A consumer array of three single usages (no range), report id 5: three button records.
    const std::vector<uint8_t> descriptor = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x15,
                                             0x00, 0x25, 0x02, 0x75, 0x08, 0x95, 0x01, 0x09, 0xE9,
                                             0x09, 0xEA, 0x09, 0xCD, 0x81, 0x00, 0xC0};
    SoleInterface device(descriptor);
    ASSERT_TRUE(device.isOpen);
    CHidEndpoint& endpoint = device.endpoint;
    ASSERT_EQ(endpoint.InputRecordCount(), 3u);
    HidUsageRecord* records = endpoint.InputRecords();
    const uint16_t singles[] = {0xE9, 0xEA, 0xCD};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].usageMin, singles[i]);
        EXPECT_EQ(records[i].usageMax, singles[i]);
        ASSERT_EQ(records[i].listLength, 1u);
        // Without this mark the test could not tell a slot that the decode set to 0 from one it
        // never touched.
        records[i].usageList[0] = 0x77;  // what an earlier decode left
    }
    // The array's logical minimum is 0, so the data byte is an index into the usages in declared
    // order: 0 is 0xE9, 1 is 0xEA, 2 is 0xCD.
    const uint8_t volumeDown[] = {5, 1};  // array index 1: 0xEA
    ASSERT_TRUE(CHidEndpoint::DecodeInputUsages(volumeDown, 2, HidReportType::Input, records, 3,
                                                endpoint.PreparsedData()));
    EXPECT_EQ(records[0].usageList[0], 0);
    EXPECT_EQ(records[1].usageList[0], 0xEA);
    EXPECT_EQ(records[2].usageList[0], 0);
    for (int i = 0; i < 3; ++i) {
        // Records whose usage is not pressed also count as decoded with success. Whether a button
        // is down shows only in usageList[0], which is 0 when it is up.
        EXPECT_EQ(records[i].decoded, 1);
        EXPECT_EQ(records[i].status, static_cast<uint32_t>(platform::hid::HidPStatus::Success));
    }
}

// Returns once `count` threads wait on the clock, so the test acts while they wait.
static void AwaitWaiters(platform::VirtualClock& clock, int count) {
    // Has no time limit, so the count must be one that the started threads are sure to reach.
    while (clock.WaiterCount() < count) {
        std::this_thread::yield();
    }
}

TEST(HidEndpoint, AWaitingReadEndsWhenClosedFromAnotherThread) {
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<devsim::GenericTestDevice>(Mouse(0x2289)));
    CHidEndpoint endpoint;
    ASSERT_EQ(endpoint.Open(FindPath(endpoint, 0x2289, 2).c_str(), 1, 1, 1, 0), 1);
    // The clock stands still, so only the close can end the read.
    platform::VirtualClock clock;
    // Put in place before the reader starts, so that its wait runs on this clock.
    platform::ScopedClockOverride installed(clock);
    std::vector<uint8_t> buffer(64);
    int result = -1;
    std::thread reader([&] { result = endpoint.ReadReport(buffer.data(), 64, nullptr, 1'000'000); });
    // Closing earlier could let the read start on a closed endpoint, and the test would pass
    // without ever ending a wait.
    AwaitWaiters(clock, 1);
    endpoint.Close();
    reader.join();
    // A close gives the same 0 as a time-out. The result is a plain int, so it is read only after
    // the join.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(endpoint.Handle(), nullptr);
}

TEST(HidEndpoint, ReadWithATimeOutReturnsNothingAfterIt) {
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<devsim::GenericTestDevice>(Mouse(0x2289)));
    CHidEndpoint endpoint;
    ASSERT_EQ(endpoint.Open(FindPath(endpoint, 0x2289, 2).c_str(), 1, 1, 1, 0), 1);
    platform::VirtualClock clock;
    platform::ScopedClockOverride installed(clock);
    std::vector<uint8_t> buffer(64);
    uint32_t bytes = 99;
    int result = -1;
    std::thread reader([&] { result = endpoint.ReadReport(buffer.data(), 64, &bytes, 50); });
    // Time may move only once the read waits. If the read began after the step of 49, its 50 would
    // end at 99 while the clock stops at 50, and the join would hang.
    AwaitWaiters(clock, 1);
    clock.Advance(49);
    EXPECT_EQ(clock.WaiterCount(), 1);  // still waiting a millisecond short
    clock.Advance(1);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes, 0u);
}

TEST(HidEndpoint, TooLongPathIsRefusedAndTheEndpointStaysClosed) {
    devsim::ScopedInProcessHost host;
    host.Plug(std::make_shared<devsim::GenericTestDevice>(Mouse(0x2289)));
    CHidEndpoint endpoint;
    std::wstring path = FindPath(endpoint, 0x2289, 2);
    ASSERT_EQ(endpoint.Open(path.c_str(), 1, 1, 1, 0), 1);
    // Adding the full limit to a non-empty path makes it too long, whatever its own length was.
    path.append(CHidEndpoint::kMaxPathChars, L'0');
    EXPECT_EQ(endpoint.Open(path.c_str(), 1, 1, 1, 0), 0);
    EXPECT_EQ(endpoint.Handle(), nullptr);
    // The refused Open also closed the collection that was open before, and Reopen does not go
    // back to that earlier path.
    EXPECT_EQ(endpoint.Reopen(), 0);
}
