/*
 * Tests the emulator backend as a client of devsim over a Unix socket, mostly through the same
 * HidDevice and listing calls that programs use. The fixture serves a device host and installs the
 * backend on it; a test plugs models into host_ and looks at them from the client side. Time-outs
 * run on a virtual clock that moves only when a test advances it. The later tests cover hot-plug
 * generations, the numbers a caller compares to decide whether it must list again, including when
 * devsim is absent or refuses to report changes.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "devsim/ModelCatalog.h"
#include "devsim/ReportDescriptors.h"
#include "devsim/Scenario.h"
#include "devsim/ScenarioControl.h"
#include "devsim/SocketServer.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/base/Clock.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/EmulatorProtocol.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"
#include "tests/devsim/ServedDevsim.h"
#include "tests/platform/hid/TwoCollectionDevice.h"

using namespace platform::hid;
namespace fs = std::filesystem;

namespace {

// devsim serving a host on a private socket, and the emulator backend installed on it.
// A time-out no test reaches: with the virtual clock standing still, only the event under
// test can end such a wait.
constexpr int kLongWaitMs = 1'000'000;

// Returns once `count` threads wait on the clock, so the test acts while they wait.
void AwaitWaiters(platform::VirtualClock& clock, int count) {
    // Has no time limit of its own, so count must be a number of waits that are sure to begin.
    while (clock.WaiterCount() < count) {
        std::this_thread::yield();
    }
}

class EmulatorFixture : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works against a socket
    // that is not served.
    void SetUp() override { ASSERT_TRUE(served_.IsServing()) << served_.Error(); }

    ServedDevsim served_;
    // Initialised from served_, so it must stay declared after it.
    std::shared_ptr<devsim::DeviceHost> host_ = served_.Host();
};

}  // namespace

// Listing, reads, close, stop and unplug as every backend has them: HidBackendTypedTest.
TEST_F(EmulatorFixture, PathsNameTheDevsimInstance) {
    host_->Plug(std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse()));
    std::vector<std::string> paths;
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_NE(paths[2].find("&col02#devsim&"), std::string::npos);
}

TEST_F(EmulatorFixture, FeatureReportsReadBackWhatWasSet) {
    devsim::GenericTestDeviceConfig config;
    // A vendor collection with a 8-byte feature report 7.
    config.interfaces = {
        {0, {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x09, 0x02, 0x15,
             0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x07, 0xB1, 0x02, 0xC0}}};
    host_->Plug(std::make_shared<devsim::GenericTestDevice>(config));
    std::vector<std::string> paths;
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    ASSERT_EQ(paths.size(), 1u);
    auto device = HidDevice::Open(paths[0], HidAccess::ReadWrite);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Caps().featureReportByteLength, 8);
    // Shorter than the eight-byte report on purpose: the bytes not given must read back as zero.
    const uint8_t set[] = {7, 1, 2, 3};
    ASSERT_EQ(device->SetFeature(set), HidTransferStatus::Success);
    // The first byte tells the device which report to read, so it has to be set before the call.
    // Report 9 below does not exist and is refused as an invalid argument.
    uint8_t get[8] = {7};
    ASSERT_EQ(device->GetFeature(get), HidTransferStatus::Success);
    const uint8_t expected[8] = {7, 1, 2, 3, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(get, expected, 8));
    uint8_t unknown[8] = {9};
    EXPECT_EQ(device->GetFeature(unknown), HidTransferStatus::InvalidArgument);
}

// A write returns only when the model's callback has finished, so a callback that blocks keeps it
// pending. The first write is ended by the stop event, the second by its time-out.
TEST_F(EmulatorFixture, StopEventEndsAWriteWaitingForAnAnswer) {
    // A model that never answers an output report: its callback waits for the test.
    class Silent final : public devsim::DeviceModel {
    public:
        devsim::ModelIdentity Identity() const override { return {0x320F, 0x5002, 0}; }
        std::vector<devsim::ModelInterface> Interfaces() const override {
            return {{0, devsim::VendorCollectionDescriptor()}};
        }
        void OnOutputReport(int, std::span<const uint8_t>) override { release.Wait(-1); }
        // Manual reset, so that the one Set at the end releases the callbacks of both writes.
        platform::Event release{platform::Event::Reset::Manual};
    };
    auto silent = std::make_shared<Silent>();
    host_->Plug(silent);
    std::vector<std::string> paths;
    ASSERT_TRUE(ListHidInterfacePaths(paths));
    auto device = HidDevice::Open(paths.at(0), HidAccess::ReadWrite);
    ASSERT_TRUE(device);
    platform::Event stop(platform::Event::Reset::Auto);
    std::vector<uint8_t> report(64, 0);
    report[0] = 4;
    HidTransferStatus status = HidTransferStatus::Success;
    {
        platform::VirtualClock clock;
        platform::ScopedClockOverride installed(clock);
        // With the clock standing still the long time-out cannot run out, so the stop event is the
        // only thing that can end this write. status is read only after join(), when the writer no
        // longer touches it.
        std::thread writer([&] { status = device->Write(report, kLongWaitMs, &stop); });
        AwaitWaiters(clock, 1);
        stop.Set();
        writer.join();
        EXPECT_EQ(status, HidTransferStatus::Stopped);
        std::thread timed([&] { status = device->Write(report, 50); });
        AwaitWaiters(clock, 1);
        // The clock moves by exactly the time-out of 50 ms, which is enough to end the write.
        clock.Advance(50);
        timed.join();
        EXPECT_EQ(status, HidTransferStatus::TimedOut);
    }
    // Lets the blocked callbacks return before the fixture is taken down.
    silent->release.Set();
}

TEST_F(EmulatorFixture, ScenarioDevicesArePluggedAndUnpluggedByName) {
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Load(fs::path(ONDREL_TEST_DATA_DIR) / "hid" / "two_devices.json",
                                       catalog, scenario, error))
        << error;
    devsim::ScenarioControl control(host_, std::move(scenario));
    // One device is plugged at the start and shows as three interfaces. "spare" adds a fourth, and
    // taking "mouse" away leaves only that one.
    EXPECT_EQ(control.PlugAtStart(), 1u);
    std::vector<HidInterfaceInfo> infos;
    ASSERT_TRUE(ListHidInterfaces(infos));
    EXPECT_EQ(infos.size(), 3u);
    std::string message;
    EXPECT_TRUE(control.PlugByName("spare", message)) << message;
    // Plugging a device that is already in fails, as does unplugging a name the scenario does not
    // have.
    EXPECT_FALSE(control.PlugByName("spare", message));
    EXPECT_FALSE(control.UnplugByName("nobody", message));
    ASSERT_TRUE(ListHidInterfaces(infos));
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[3].attributes.productId, 0x5001);
    EXPECT_TRUE(control.UnplugByName("mouse", message)) << message;
    ASSERT_TRUE(ListHidInterfaces(infos));
    EXPECT_EQ(infos.size(), 1u);
}

TEST(EmulatorBackend, NoDevsimListsNothingAndOpensNothing) {
    EmulatorBackend backend(fs::temp_directory_path() / "no-devsim-here.sock");
    // Starts with one record, so the test also shows that a listing empties the vector. An absent
    // devsim counts as a successful listing of nothing, not as an error.
    std::vector<HidInterfaceRecord> records(1);
    EXPECT_TRUE(backend.ListInterfaces(records));
    EXPECT_TRUE(records.empty());
    HidInterfaceRecord record;
    EXPECT_FALSE(backend.DescribeInterface("devsim&00000001&00", record));
}

TEST_F(EmulatorFixture, TheBackendNamedByHidBackendFindsDevsimThroughDevsimSocket) {
    served_.UninstallBackend();  // as a program runs: the backend comes from the environment
    setenv("HID_BACKEND", "emulator", 1);
    setenv("DEVSIM_SOCKET", served_.Socket().c_str(), 1);
    host_->Plug(std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse()));
    // Both variables must be set before this call, which is where the backend gets chosen from the
    // environment.
    EXPECT_EQ(CurrentHidBackend()->Name(), "emulator");
    std::vector<std::string> paths;
    EXPECT_TRUE(ListHidInterfacePaths(paths));
    EXPECT_EQ(paths.size(), 3u);
    // The environment belongs to the whole process, so the socket's name is removed before other
    // tests run.
    unsetenv("DEVSIM_SOCKET");
}

namespace {

// Waits (in real time, bounded) for the watching connection to report a change.
uint64_t AwaitNewGeneration(EmulatorBackend& backend, uint64_t old) {
    // The real clock is used because the notice arrives over a socket on another thread. When the
    // ten seconds pass, the old value is returned and the caller's EXPECT_NE fails instead of the
    // test hanging.
    const uint64_t deadline = platform::GetRealClock().NowMs() + 10'000;
    uint64_t now = backend.HotplugGeneration();
    while (now == old && platform::GetRealClock().NowMs() < deadline) {
        std::this_thread::yield();
        now = backend.HotplugGeneration();
    }
    return now;
}

}  // namespace

TEST_F(EmulatorFixture, HotPlugGenerationMovesOnlyWhenDevsimReportsAPlugOrUnplug) {
    EmulatorBackend backend(served_.Socket());
    // The repeated looks must return the same number, since a caller takes any change as a reason
    // to list again.
    const uint64_t first = backend.HotplugGeneration();
    EXPECT_EQ(backend.HotplugGeneration(), first) << "nothing plugged or unplugged meanwhile";
    EXPECT_EQ(backend.HotplugGeneration(), first);

    auto device = std::make_shared<devsim::GenericTestDevice>(TwoCollectionMouse());
    host_->Plug(device);
    const uint64_t plugged = AwaitNewGeneration(backend, first);
    EXPECT_NE(plugged, first);
    EXPECT_EQ(backend.HotplugGeneration(), plugged);
    host_->Unplug(*device);
    EXPECT_NE(AwaitNewGeneration(backend, plugged), plugged);
}

// With nobody to send notices, an unchanged number would wrongly promise that nothing was plugged.
// A new number at each look makes the caller list again.
TEST(EmulatorBackend, WithoutDevsimEveryGenerationIsNew) {
    EmulatorBackend backend(fs::temp_directory_path() / "no-devsim-here.sock");
    const uint64_t first = backend.HotplugGeneration();
    EXPECT_NE(backend.HotplugGeneration(), first) << "a caller without notices lists every time";
}

namespace {

// A host on a socket of its own that knows no watching: it answers a watch request with a
// failure status and a listing with no interfaces, one request per connection, and counts
// both. Serves until destroyed.
class HostWithoutWatch {
public:
    explicit HostWithoutWatch(fs::path socket) : socket_(std::move(socket)) {
        // bind() fails when the path already exists, so a socket file left there has to go first.
        fs::remove(socket_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field; the zeroed struct supplies the terminator.
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        serving_ = listener_ >= 0 &&
                   ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                   ::listen(listener_, 8) == 0;
        // Created before the thread starts, because Serve polls it from its first pass.
        stop_ = eventfd(0, EFD_CLOEXEC);
        if (serving_) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    // Writing to the event wakes both the poll and a receive in progress. The thread is joined
    // before the descriptors are closed, since it uses them until it returns.
    ~HostWithoutWatch() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(stop_, &one, sizeof one);
        if (thread_.joinable()) {
            thread_.join();
        }
        close(listener_);
        close(stop_);
        fs::remove(socket_);
    }
    bool IsServing() const { return serving_; }
    // Atomic because the serving thread counts while the test thread reads.
    std::atomic<int> watchRequests{0};
    std::atomic<int> listRequests{0};

private:
    void Serve() {
        for (;;) {
            pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
            // The stop event is looked at before the listener, so a waiting connection cannot
            // delay the end.
            if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) {
                return;
            }
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            emulator::Frame request;
            // Takes the stop event too, so a client that connects and sends nothing holds up the
            // destructor no longer than it takes to notice the stop.
            if (emulator::ReceiveFrame(fd, request, 5000, stop_) == emulator::ReceiveResult::Frame) {
                if (request.type == emulator::FrameType::WatchRequest) {
                    ++watchRequests;
                    // The refusal is a normal status reply with the same request ID. The client
                    // therefore learns at once that watching is not available and need not wait
                    // for a time-out.
                    const uint8_t failed = static_cast<uint8_t>(emulator::WireStatus::Failed);
                    [[maybe_unused]] bool sent = emulator::SendFrame(
                        fd, emulator::FrameType::StatusReply, request.requestId, {&failed, 1});
                } else if (request.type == emulator::FrameType::ListRequest) {
                    ++listRequests;
                    const uint8_t none[4] = {0, 0, 0, 0};
                    [[maybe_unused]] bool sent = emulator::SendFrame(
                        fd, emulator::FrameType::ListReply, request.requestId, none);
                }
            }
            // Closing after one request means that each watch or listing arrives on a connection
            // of its own.
            close(fd);
        }
    }
    fs::path socket_;
    int listener_ = -1;
    int stop_ = -1;
    bool serving_ = false;
    std::thread thread_;
};

}  // namespace

TEST(EmulatorBackend, AHostThatDoesNotWatchIsAskedOnceAndThenListedAtEveryLook) {
    // The process ID keeps test processes running side by side off each other's socket.
    const fs::path socket = fs::temp_directory_path() /
                            ("no-watch-" + std::to_string(getpid()) + ".sock");
    // Built before any host exists and kept through both hosts, because the test is about what the
    // backend remembers between them.
    EmulatorBackend backend(socket);
    std::vector<HidInterfaceRecord> records;
    {
        HostWithoutWatch host(socket);
        ASSERT_TRUE(host.IsServing());
        // The first look is the one that sends the watch request. The 20 looks after it must do
        // without asking again, while each still returns a new number.
        uint64_t last = backend.HotplugGeneration();
        for (int look = 0; look < 20; ++look) {
            const uint64_t now = backend.HotplugGeneration();
            EXPECT_NE(now, last) << "without notices every look lists";
            last = now;
            EXPECT_TRUE(backend.ListInterfaces(records));
        }
        EXPECT_EQ(host.watchRequests, 1) << "the watch is asked for once";
        // One for each ListInterfaces call: HotplugGeneration itself sends no listing.
        EXPECT_EQ(host.listRequests, 20);
    }
    // The host goes, and a listing finds nobody there: the next host on the socket is asked
    // once more.
    EXPECT_TRUE(backend.ListInterfaces(records));
    // Same path, new host. The listing that found nobody made the backend forget the earlier
    // refusal, so five looks here bring exactly one new watch request.
    HostWithoutWatch second(socket);
    ASSERT_TRUE(second.IsServing());
    for (int look = 0; look < 5; ++look) {
        backend.HotplugGeneration();
    }
    EXPECT_EQ(second.watchRequests, 1);
}
