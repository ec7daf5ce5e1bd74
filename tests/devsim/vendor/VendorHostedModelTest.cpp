/*
 * Plugs emulated vendor devices into an in-process host and talks to them through the platform's
 * HID layer, as a client would. A test plugs a model, takes the listing, picks a collection by
 * product id and usage page, and opens its path. From there it reads capabilities, exchanges
 * sealed 64-byte request and reply frames, or sends an output report. Faults are set on the model
 * after plugging and before the first request. The late-reply tests replace the clock with a
 * virtual one, so time moves only when the test advances it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "platform/base/Clock.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"

namespace devsim {
namespace {

using platform::hid::HidAccess;
using platform::hid::HidDevice;
using platform::hid::HidInterfaceInfo;
using platform::hid::HidTransferStatus;

// A failed listing is recorded with EXPECT, not ASSERT, because a function that returns a value
// cannot use ASSERT. The caller then goes on with whatever was filled in, and its own null check
// ends the test.
std::vector<HidInterfaceInfo> Listing() {
    std::vector<HidInterfaceInfo> infos;
    EXPECT_TRUE(platform::hid::ListHidInterfaces(infos));
    return infos;
}

// Returns the first match, or null. The pointer points into the caller's vector, so that vector
// must outlive it; a temporary listing will do only for a comparison with null.
const HidInterfaceInfo* FindCollection(const std::vector<HidInterfaceInfo>& infos, uint16_t pid,
                                       uint16_t usagePage) {
    for (const auto& info : infos) {
        if (info.attributes.productId == pid && info.usagePage == usagePage)
            return &info;
    }
    return nullptr;
}

// Builds a request frame, with the bytes not set here left zero. The offset goes low byte first:
// 0x0123 gives 0x23, then 0x01. The sum is sealed last, once every field has its value.
VendorFrame Request(uint8_t command, uint8_t length, uint16_t offset) {
    VendorFrame f{};
    f[0] = kVendorReportId;
    f[kCommand] = command;
    f[kLength] = length;
    f[kOffsetLow] = static_cast<uint8_t>(offset);
    f[kOffsetHigh] = static_cast<uint8_t>(offset >> 8);
    SealSum(f);
    return f;
}

TEST(VendorHostedModel, EachProductListsItsVendorAndConsumerCollectionsWhereTheTablesLook) {
    struct Case {
        const char* name;
        std::shared_ptr<VendorProtocolModel> model;
        uint16_t pid;
        int interfaceNumber;
        int consumerCollection;
        int vendorCollection;
    };
    // The wired model and the 0x228A receiver share this one mouse, while the 0x2260 receiver is
    // built with none: a receiver must list its collections either way.
    auto mouse = std::make_shared<VendorDevice>(MouseSetup(0x2289, 0x209, 4, 0x3950));
    const Case cases[] = {
        {"wired mouse", MakeWiredMouseModel(mouse), 0x2289, 1, 3, 4},
        {"receiver 0x228A", MakeReceiverModel(0x228A, 0x110, mouse), 0x228A, 1, 3, 4},
        {"receiver 0x2260", MakeReceiverModel(0x2260, 0x107, nullptr), 0x2260, 0, 4, 5},
        {"keyboard",
         MakeKeyboardModel(std::make_shared<VendorDevice>(KeyboardSetup(0x320F, 0x5001))), 0x5001,
         1, 3, 4},
        // One HID interface each: no "&mi_" part.
        {"mouse pad", MakeMousePadModel(std::make_shared<VendorDevice>(MousePadSetup())), 0x1004,
         -1, 1, 2},
        {"headset", MakeHeadsetModel(std::make_shared<VendorDevice>(HeadsetSetup())), 0x1630, -1, 1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, gone at the end of the round, so the listing is not mixed with
        // the models of earlier rounds.
        ScopedInProcessHost host;
        ASSERT_NE(host.Plug(c.model), 0u);
        const auto infos = Listing();
        const HidInterfaceInfo* vendor = FindCollection(infos, c.pid, 0xFF1C);
        const HidInterfaceInfo* consumer = FindCollection(infos, c.pid, 0x0C);
        // An ASSERT here ends the whole test, so the cases after a failing one are not run.
        ASSERT_NE(vendor, nullptr);
        ASSERT_NE(consumer, nullptr);
        EXPECT_EQ(vendor->usage, 0x92);
        EXPECT_EQ(consumer->usage, 1);
        EXPECT_EQ(vendor->interfaceNumber, c.interfaceNumber);
        EXPECT_EQ(consumer->interfaceNumber, c.interfaceNumber);
        // In each row the vendor collection comes directly after the consumer one, for example 3
        // and 4 on the wired mouse, or 1 and 2 on the headset.
        EXPECT_EQ(vendor->collectionNumber, c.vendorCollection);
        EXPECT_EQ(consumer->collectionNumber, c.consumerCollection);
        // Only the capabilities are read, so the handle is opened without read or write access.
        auto handle = HidDevice::Open(vendor->path, HidAccess::None);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->Caps().inputReportByteLength, 64);
        EXPECT_EQ(handle->Caps().outputReportByteLength, 64);
    }
}

TEST(VendorHostedModel, AnswersThroughTheHidLayerAndUnplugsAfterTheScenariosCount) {
    ScopedInProcessHost host;
    auto mouse = std::make_shared<VendorDevice>(MouseSetup(0x2289, 0x209, 4, 0x3950));
    auto model = MakeWiredMouseModel(mouse);
    ASSERT_NE(host.Plug(model), 0u);
    // Counts requests from here: the first two are answered in full, and the device is gone after
    // the second.
    model->WithFaultPlan([](VendorFaultPlan& plan) { plan.SetUnplugAfter(2); });
    const HidInterfaceInfo* vendor = nullptr;
    // Kept in a named variable because the vendor pointer points into it.
    const auto infos = Listing();
    vendor = FindCollection(infos, 0x2289, 0xFF1C);
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->attributes.versionNumber, 0x209);  // the firmware version
    auto handle = HidDevice::Open(vendor->path, HidAccess::ReadWrite);
    ASSERT_NE(handle, nullptr);

    std::vector<uint8_t> reply(64);
    size_t bytesRead = 0;
    ASSERT_EQ(handle->Write(Request(kOpReadInfo, 36, 0), 100), HidTransferStatus::Success);
    ASSERT_EQ(handle->Read(reply, bytesRead, 100), HidTransferStatus::Success);
    EXPECT_EQ(reply[kCommand], kOpReadInfo);
    // The data starts at byte 8. Its bytes 18 and 19 hold the firmware version low byte first, so
    // 0x209 arrives as 0x09, 0x02; the 36 bytes asked for include both.
    EXPECT_EQ(reply[8 + 18], 0x09);
    EXPECT_EQ(reply[8 + 19], 0x02);
    ASSERT_EQ(handle->Write(Request(kOpReadProfile, 1, 0), 100), HidTransferStatus::Success);
    ASSERT_EQ(handle->Read(reply, bytesRead, 100), HidTransferStatus::Success);
    // Checked after the read, since the second reply must still get through before the device goes
    // away.
    EXPECT_FALSE(model->IsPlugged());
    // The handle opened before the unplugging stays an object, but its writes no longer succeed,
    // and a new listing leaves the device out.
    EXPECT_NE(handle->Write(Request(kOpReadProfile, 1, 0), 100), HidTransferStatus::Success);
    EXPECT_EQ(FindCollection(Listing(), 0x2289, 0xFF1C), nullptr);
}

TEST(VendorHostedModel, ALateReplyArrivesWhenItsTimeHasComeOnTheClock) {
    platform::VirtualClock clock(5000);
    // Declared before the host, so it is destroyed after it: the host's threads never outlive the
    // clock they wait on.
    platform::ScopedClockOverride installed(clock);
    ScopedInProcessHost host;
    auto model =
        MakeWiredMouseModel(std::make_shared<VendorDevice>(MouseSetup(0x225A, 0x118, 0, 0x3395)));
    ASSERT_NE(host.Plug(model), 0u);
    model->WithFaultPlan([](VendorFaultPlan& plan) {
        // The -1 stands where a command could be named, so the fault is not tied to one. The last
        // number is the delay: a request written at 5000 is answered at 5300.
        plan.Add({VendorFault::LateReply, -1, 0, 1, 300});
    });
    const auto infos = Listing();
    const HidInterfaceInfo* vendor = FindCollection(infos, 0x225A, 0xFF1C);
    ASSERT_NE(vendor, nullptr);
    auto handle = HidDevice::Open(vendor->path, HidAccess::ReadWrite);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->Write(Request(kOpReadProfile, 1, 0), 100), HidTransferStatus::Success);
    std::vector<uint8_t> reply(64);
    size_t bytesRead = 0;
    // A time-out of 0 only polls, so it returns at once although the clock stands still.
    EXPECT_EQ(handle->Read(reply, bytesRead, 0), HidTransferStatus::TimedOut);
    clock.Advance(299);
    EXPECT_EQ(handle->Read(reply, bytesRead, 0), HidTransferStatus::TimedOut);
    // Starts as a failure, so that only a read that really succeeded can satisfy the check below.
    HidTransferStatus status = HidTransferStatus::Failed;
    // The read blocks on the virtual clock, which this thread has to advance, so it needs a thread
    // of its own.
    std::thread reader([&] { status = handle->Read(reply, bytesRead, 1000); });
    while (clock.WaiterCount() < 2)
        std::this_thread::yield();  // reader and the delay thread
    // The last step from 299 to 300 makes the reply due, far below the reader's own limit of 1000.
    clock.Advance(1);
    // The join must come before status and reply are looked at, as the reader thread writes both.
    reader.join();
    EXPECT_EQ(status, HidTransferStatus::Success);
    EXPECT_EQ(reply[kCommand], kOpReadProfile);
}

TEST(VendorHostedModel, LateRepliesGoOutInTheOrderOfTheirDueTimes) {
    platform::VirtualClock clock(5000);
    platform::ScopedClockOverride installed(clock);
    ScopedInProcessHost host;
    auto model =
        MakeWiredMouseModel(std::make_shared<VendorDevice>(MouseSetup(0x225A, 0x118, 0, 0x3395)));
    ASSERT_NE(host.Plug(model), 0u);
    model->WithFaultPlan([](VendorFaultPlan& plan) {
        // The due times cross the order of sending. Both requests are written at 5000, so the info
        // reply is due at 5500 and the profile reply, asked for second, at 5100.
        plan.Add({VendorFault::LateReply, kOpReadInfo, 0, 1, 500});
        plan.Add({VendorFault::LateReply, kOpReadProfile, 0, 1, 100});
    });
    const auto infos = Listing();
    const HidInterfaceInfo* vendor = FindCollection(infos, 0x225A, 0xFF1C);
    ASSERT_NE(vendor, nullptr);
    auto handle = HidDevice::Open(vendor->path, HidAccess::ReadWrite);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->Write(Request(kOpReadInfo, 36, 0), 100), HidTransferStatus::Success);
    ASSERT_EQ(handle->Write(Request(kOpReadProfile, 1, 0), 100), HidTransferStatus::Success);
    while (clock.WaiterCount() == 0)
        std::this_thread::yield();  // the delay thread
    // Both are due now; the one due first (the later request's) must come first. The reads'
    // own time-outs never pass: the clock stands still from here.
    clock.Advance(500);
    std::vector<uint8_t> reply(64);
    size_t bytesRead = 0;
    ASSERT_EQ(handle->Read(reply, bytesRead, 1000), HidTransferStatus::Success);
    EXPECT_EQ(reply[kCommand], kOpReadProfile);
    ASSERT_EQ(handle->Read(reply, bytesRead, 1000), HidTransferStatus::Success);
    EXPECT_EQ(reply[kCommand], kOpReadInfo);
}

TEST(VendorHostedModel, HeadsetTakesItsLedReportsByTheControlRoad) {
    ScopedInProcessHost host;
    auto model = MakeHeadsetModel(std::make_shared<VendorDevice>(HeadsetSetup()));
    ASSERT_NE(host.Plug(model), 0u);
    const auto infos = Listing();
    const HidInterfaceInfo* vendor = FindCollection(infos, 0x1630, 0xFF1C);
    ASSERT_NE(vendor, nullptr);
    auto handle = HidDevice::Open(vendor->path, HidAccess::ReadWrite);
    ASSERT_NE(handle, nullptr);
    // Sent with SetOutputReport instead of Write. The model must take it as a light setting: the
    // 200 in byte 4 comes back as component 2, and the request log stays empty.
    std::vector<uint8_t> report(17, 0);
    report[0] = 0xFF;
    report[1] = 0x22;
    report[2] = 0xAC;  // blue of LEDs 0-6
    report[4] = 200;
    ASSERT_EQ(handle->SetOutputReport(report), HidTransferStatus::Success);
    EXPECT_EQ(model->HeadsetLights().Component(0, 0, 2), 200);
    EXPECT_EQ(model->Requests().size(), 0u);  // not a vendor request
}

}  // namespace
}  // namespace devsim
