// One listing pass and one 64-byte write-and-read round trip through the emulator backend,
// against devsim's socket server running in this process (the same road a program with
// HID_BACKEND=emulator takes). Goals: listing under 2 ms with 16 interfaces, round trip under
// 200 microseconds, both negligible against USB's 1 ms report interval.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "devsim/DeviceHost.h"
#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/SocketServer.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"

using namespace platform::hid;
namespace fs = std::filesystem;

namespace {

// Eight mice of two interfaces each: a boot mouse, and the consumer and vendor collections.
std::shared_ptr<devsim::GenericTestDevice> Mouse(uint16_t productId) {
    devsim::GenericTestDeviceConfig config;
    config.identity = {0x320F, productId, 0x0100};
    config.interfaces = {{0, devsim::BootMouseDescriptor()},
                         {1, devsim::Concat({devsim::ConsumerControlDescriptor(3),
                                             devsim::VendorCollectionDescriptor(4)})}};
    config.echoOutput = true;
    return std::make_shared<devsim::GenericTestDevice>(config);
}

class ServedDevices {
public:
    ServedDevices() {
        std::string pattern = (fs::temp_directory_path() / "devsim-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        host_ = std::make_shared<devsim::DeviceHost>();
        for (uint16_t i = 0; i < 8; ++i) {
            host_->Plug(Mouse(0x2280 + i));
        }
        server_ = std::make_unique<devsim::SocketServer>(host_);
        std::string error;
        server_->Start(folder_ / "devsim.sock", error);
        installed_ = std::make_unique<ScopedHidBackendOverride>(
            std::make_shared<EmulatorBackend>(folder_ / "devsim.sock"));
    }
    ~ServedDevices() {
        installed_.reset();
        server_->Stop();
        host_->UnplugAll();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
    std::shared_ptr<devsim::DeviceHost> host_;
    std::unique_ptr<devsim::SocketServer> server_;
    std::unique_ptr<ScopedHidBackendOverride> installed_;
};

void ListingOf16EmulatedInterfaces(benchmark::State& state) {
    ServedDevices devices;
    std::vector<HidInterfaceInfo> infos;
    for (auto _ : state) {
        if (!ListHidInterfaces(infos) || infos.size() != 24) {
            state.SkipWithError("listing failed");
            break;
        }
    }
    state.counters["paths"] = static_cast<double>(infos.size());
}
BENCHMARK(ListingOf16EmulatedInterfaces)->Unit(benchmark::kMicrosecond);

void RoundTrip64BytesThroughEmulator(benchmark::State& state) {
    ServedDevices devices;
    std::vector<HidInterfaceInfo> infos;
    std::shared_ptr<HidDevice> vendor;
    if (ListHidInterfaces(infos)) {
        for (const auto& info : infos) {
            if (info.usagePage == 0xFF1C) {
                vendor = HidDevice::Open(info.path, HidAccess::ReadWrite);
                break;
            }
        }
    }
    if (!vendor) {
        state.SkipWithError("no vendor collection");
        return;
    }
    std::vector<uint8_t> request(64, 0x5A);
    request[0] = 4;
    uint8_t reply[64];
    for (auto _ : state) {
        size_t bytes = 0;
        if (vendor->Write(request, 1000) != HidTransferStatus::Success ||
            vendor->Read(reply, bytes, 1000) != HidTransferStatus::Success) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
}
BENCHMARK(RoundTrip64BytesThroughEmulator)->Unit(benchmark::kMicrosecond);

// The same two through devsim in-process, as unit tests use it, for comparison.
void ListingOf16InProcessInterfaces(benchmark::State& state) {
    devsim::ScopedInProcessHost host;
    for (uint16_t i = 0; i < 8; ++i) {
        host.Plug(Mouse(0x2280 + i));
    }
    std::vector<HidInterfaceInfo> infos;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListHidInterfaces(infos));
    }
}
BENCHMARK(ListingOf16InProcessInterfaces)->Unit(benchmark::kMicrosecond);

}  // namespace
