#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/vendor/VendorDescriptors.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/hid/HidBackend.h"
#include "tests/platform/base/TestFolder.h"
#include "platform/ui/WindowApi.h"
#include "tests/devsim/ServedDevsim.h"

namespace {

using platform::ui::UINT;
using platform::ui::WPARAM;

struct Message {
    UINT msg = 0;
    WPARAM slot = 0;
    bool slotPresent = false;  // what the handler saw
    bool operator==(const Message&) const = default;
};

Message Arrived(WPARAM slot) { return {WM_DEVICE_ARRIVED_MSG, slot, true}; }
Message Removed(WPARAM slot) { return {WM_DEVICE_REMOVED_MSG, slot, false}; }

// A product as the system lists it: the configuration interface (mouse, receiver) with its
// consumer and vendor collections, beside a boot mouse when the product is composite.
std::shared_ptr<devsim::GenericTestDevice> Product(uint16_t pid) {
    devsim::GenericTestDeviceConfig config;
    config.identity = {0x320F, pid, 0x0100};
    if (pid == 0x2260) {
        config.interfaces = {{0, devsim::Receiver2260InterfaceDescriptor()}};
    } else {
        config.interfaces = {{0, devsim::BootMouseDescriptor()},
                             {1, devsim::MouseInterfaceDescriptor()}};
    }
    return std::make_shared<devsim::GenericTestDevice>(config);
}

class DeviceCaptureTest : public ::testing::Test {
protected:
    DeviceCaptureTest() : capture_(slots_, Target()) {}

    DeviceCaptureTarget Target() {
        DeviceCaptureTarget target;
        target.send = [this](UINT msg, WPARAM slot) {
            std::lock_guard<std::mutex> guard(lock_);
            messages_.push_back({msg, slot, slots_.IsPresent(slot)});
        };
        target.firstPassDone = [this] { ++firstPassNotes_; };
        return target;
    }
    std::vector<Message> Pass() {
        capture_.RunPass();
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(messages_, {});
    }

    devsim::ScopedInProcessHost host_;
    DeviceSlotVector slots_{SupportedDeviceTable()};
    std::mutex lock_;
    std::vector<Message> messages_;
    int firstPassNotes_ = 0;
    DeviceCaptureThread capture_;
};

TEST_F(DeviceCaptureTest, EachProductArrivesAndLeavesInItsOwnSlots) {
    struct Case {
        uint16_t pid;
        WPARAM consumerSlot;  // listed first (the lower collection number)
        WPARAM vendorSlot;
    };
    // Wired mice, and the receivers through which a mouse is reached by radio.
    const Case cases[] = {{0x225A, 5, 4},   {0x225B, 7, 6},   {0x226D, 9, 8},  {0x2260, 11, 10},
                          {0x2271, 13, 12}, {0x2289, 15, 14}, {0x228A, 17, 16}};
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(firstPassNotes_, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        auto device = Product(c.pid);
        ASSERT_NE(host_.Plug(device), 0u);
        EXPECT_EQ(Pass(), (std::vector<Message>{Arrived(c.consumerSlot), Arrived(c.vendorSlot)}));
        EXPECT_NE(slots_.Get(c.vendorSlot).devicePath.find(L"col"), std::wstring::npos);
        EXPECT_TRUE(Pass().empty()) << "a claimed interface is reported once";
        ASSERT_TRUE(host_.Unplug(*device));
        // Removals come in slot order, each slot already cleared for its handler.
        EXPECT_EQ(Pass(), (std::vector<Message>{Removed(std::min(c.consumerSlot, c.vendorSlot)),
                                                Removed(std::max(c.consumerSlot, c.vendorSlot))}));
        EXPECT_TRUE(slots_.Get(c.vendorSlot).devicePath.empty());
        EXPECT_TRUE(Pass().empty());
    }
    EXPECT_EQ(firstPassNotes_, 1) << "only the first listing is announced";
}

TEST_F(DeviceCaptureTest, ReceiverWaitsWhileBothWiredPartnersArePresent) {
    auto partnerA = Product(0x225A);
    auto partnerB = Product(0x226D);
    auto receiver = Product(0x225B);
    host_.Plug(partnerA);
    host_.Plug(partnerB);
    host_.Plug(receiver);
    EXPECT_EQ(Pass(), (std::vector<Message>{Arrived(5), Arrived(4), Arrived(9), Arrived(8)}));
    EXPECT_TRUE(Pass().empty());
    host_.Unplug(*partnerB);
    EXPECT_EQ(Pass(), (std::vector<Message>{Removed(8), Removed(9)}));
    // The freed partner slot lets the receiver in at the next cycle, with no new plug event.
    EXPECT_EQ(Pass(), (std::vector<Message>{Arrived(7), Arrived(6)}));
}

TEST_F(DeviceCaptureTest, ReplugWithinOnePassIsSeenAsRemovedThenArrived) {
    auto device = Product(0x2289);
    host_.Plug(device);
    EXPECT_EQ(Pass(), (std::vector<Message>{Arrived(15), Arrived(14)}));
    const std::wstring before = slots_.Get(14).devicePath;
    host_.Unplug(*device);
    host_.Plug(device);  // same product, a new connection, before the thread looks again
    EXPECT_EQ(Pass(), (std::vector<Message>{Removed(14), Removed(15)}));
    EXPECT_EQ(Pass(), (std::vector<Message>{Arrived(15), Arrived(14)}));
    EXPECT_NE(slots_.Get(14).devicePath, before);
    EXPECT_TRUE(slots_.IsPresent(14));
}

TEST_F(DeviceCaptureTest, PassWithNothingChangedDoesNotListAgain) {
    auto device = Product(0x2271);
    host_.Plug(device);
    EXPECT_EQ(Pass().size(), 2u);
    const uint64_t listings = capture_.ListingCount();
    EXPECT_EQ(listings, 1u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Pass().empty());
    }
    EXPECT_EQ(capture_.ListingCount(), listings);
    host_.Plug(Product(0x2289));
    EXPECT_EQ(Pass().size(), 2u);
    EXPECT_EQ(capture_.ListingCount(), listings + 1);
}

TEST_F(DeviceCaptureTest, UnsupportedDeviceIsNeitherClaimedNorListedAgain) {
    // Not a supported product: it must not keep the listing going, nor be claimed.
    devsim::GenericTestDeviceConfig other;
    other.identity = {0x1234, 0x5678, 1};
    host_.Plug(std::make_shared<devsim::GenericTestDevice>(other));
    EXPECT_TRUE(Pass().empty());
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(capture_.ListingCount(), 1u);
}

TEST(DeviceCaptureThread, StopDuringABlockedSendEndsTheThread) {
    platform::VirtualClock clock(1000);
    platform::ScopedClockOverride useClock(clock);
    devsim::ScopedInProcessHost host;
    host.Plug(Product(0x2289));
    DeviceSlotVector slots(SupportedDeviceTable());
    platform::Event entered;
    std::atomic<bool> sawStopScope{false};
    std::atomic<int> sends{0};
    DeviceCaptureTarget target;
    // A UI thread that never gets to the message: the send returns only when abandoned.
    target.send = [&](UINT, WPARAM) {
        ++sends;
        platform::Event* stop = platform::ui::ScopedSendStop::Current();
        sawStopScope = stop != nullptr;
        entered.Set();
        if (stop) {
            stop->Wait(platform::kInfinite);
        }
    };
    DeviceCaptureThread capture(slots, target);
    ASSERT_TRUE(capture.Start());
    while (clock.WaiterCount() == 0) {
        std::this_thread::yield();  // the thread's first 1 ms wait
    }
    clock.Advance(1);
    entered.Wait(platform::kInfinite);
    EXPECT_TRUE(capture.Stop(5000));
    EXPECT_TRUE(sawStopScope) << "sends of the thread are bounded by its stop event";
    EXPECT_EQ(sends.load(), 1) << "no message after the stop";
}

}  // namespace

namespace {

// The same cadence through devsim's socket, as programs run with HID_BACKEND=emulator: the
// backend's plug notices keep a pass with nothing changed from listing.
TEST(DeviceCaptureOverSocketTest, PassesListOnlyAfterDevsimReportsAPlug) {
    ServedDevsim served;
    ASSERT_TRUE(served.IsServing()) << served.Error();
    DeviceSlotVector slots(SupportedDeviceTable());
    std::atomic<int> arrivals{0};
    DeviceCaptureTarget target;
    target.send = [&arrivals](UINT msg, WPARAM) { arrivals += msg == WM_DEVICE_ARRIVED_MSG; };
    DeviceCaptureThread capture(slots, target);
    capture.RunPass();
    const uint64_t listings = capture.ListingCount();
    for (int i = 0; i < 5; ++i) {
        capture.RunPass();
    }
    EXPECT_EQ(capture.ListingCount(), listings);
    served.Host()->Plug(Product(0x2289));
    // The notice comes over the socket; passes list as soon as it is in.
    const uint64_t deadline = platform::GetRealClock().NowMs() + 10'000;
    while (arrivals < 2 && platform::GetRealClock().NowMs() < deadline) {
        capture.RunPass();
        std::this_thread::yield();
    }
    EXPECT_EQ(arrivals.load(), 2);
    const uint64_t afterPlug = capture.ListingCount();
    for (int i = 0; i < 5; ++i) {
        capture.RunPass();
    }
    EXPECT_EQ(capture.ListingCount(), afterPlug);
}

// The system's node permissions, as hidraw meets them: the interfaces of one product are listed
// like any other but refuse this user with the given reason; everything else goes to the
// backend underneath.
class NodePermissions final : public platform::hid::IHidBackend {
public:
    NodePermissions(std::shared_ptr<platform::hid::IHidBackend> system, uint16_t productId,
                    platform::hid::HidOpenFailure refusal)
        : system_(std::move(system)), productId_(productId), refusal_(refusal) {}

    std::string_view Name() const override { return "node permissions"; }
    bool ListInterfaces(std::vector<platform::hid::HidInterfaceRecord>& out) override {
        return system_->ListInterfaces(out);
    }
    bool DescribeInterface(std::string_view instanceId,
                           platform::hid::HidInterfaceRecord& out) override {
        return system_->DescribeInterface(instanceId, out);
    }
    std::unique_ptr<platform::hid::IHidTransport> OpenInterface(
        const platform::hid::HidInterfaceRecord& record, platform::hid::HidAccess access,
        bool usesReportIds) override {
        if (record.productId == productId_) {
            platform::hid::SetHidOpenFailure(refusal_);
            return nullptr;
        }
        return system_->OpenInterface(record, access, usesReportIds);
    }
    uint64_t HotplugGeneration() override { return system_->HotplugGeneration(); }

private:
    std::shared_ptr<platform::hid::IHidBackend> system_;
    uint16_t productId_;
    platform::hid::HidOpenFailure refusal_;
};

// A device of ours whose node this user may not open is named once per interface, with the
// device access rule to install; other failures to open say nothing of the rule. The device
// stays unclaimed and is tried again while it is there.
TEST(DeviceCaptureAccessTest, ARefusedNodeOfOursNamesTheAccessRuleOnce) {
    TestFolder program;
    std::filesystem::create_directories(program.Path() / "udev");
    std::ofstream(program.Path() / "udev" / "70-ondrel.rules") << "# rule\n";
    ScopedEnvironment programFolder("ONDREL_PROGRAM_DIR", program.Path().c_str());
    struct Case {
        platform::hid::HidOpenFailure refusal;
        size_t hints;
    };
    for (const Case& c : {Case{platform::hid::HidOpenFailure::AccessDenied, 2},
                          Case{platform::hid::HidOpenFailure::Failed, 0}}) {
        SCOPED_TRACE(std::string(platform::hid::ToText(c.refusal)));
        devsim::ScopedInProcessHost host;
        platform::hid::ScopedHidBackendOverride permissions(std::make_shared<NodePermissions>(
            platform::hid::CurrentHidBackend(), uint16_t{0x2289}, c.refusal));
        host.Plug(Product(0x2289));
        host.Plug(Product(0x225A));
        DeviceSlotVector slots(SupportedDeviceTable());
        std::vector<WPARAM> arrived;
        DeviceCaptureTarget target;
        target.send = [&arrived](UINT msg, WPARAM slot) {
            if (msg == WM_DEVICE_ARRIVED_MSG) {
                arrived.push_back(slot);
            }
        };
        DeviceCaptureThread capture(slots, target);
        platform::ScopedDebugCapture debug;
        capture.RunPass();
        capture.RunPass();
        EXPECT_EQ(arrived, (std::vector<WPARAM>{5, 4})) << "only the mouse that opens is claimed";
        std::vector<std::string> hints;
        for (const std::string& text : debug.Texts()) {
            if (text.find("70-ondrel.rules") != std::string::npos) {
                hints.push_back(text);
            }
        }
        // One per refused interface (the product's two collections), not one per pass.
        ASSERT_EQ(hints.size(), c.hints) << debug.Joined();
        for (const std::string& hint : hints) {
            EXPECT_NE(hint.find("permission denied"), std::string::npos) << hint;
            EXPECT_NE(hint.find("vid_320f&pid_2289"), std::string::npos) << hint;
            EXPECT_NE(hint.find((program.Path() / "udev" / "70-ondrel.rules").string()),
                      std::string::npos)
                << "the hint names where the rule lies: " << hint;
        }
    }
}

}  // namespace
