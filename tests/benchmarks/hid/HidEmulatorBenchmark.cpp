// One listing pass and one 64-byte write-and-read round trip through the emulator backend,
// against devsim's socket server running in this process (the same road a program with
// HID_BACKEND=emulator takes). Goals: listing under 2 ms with 16 interfaces, round trip under
// 200 microseconds, both negligible against USB's 1 ms report interval.

#include <benchmark/benchmark.h>

#include <memory>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"
#include "tests/devsim/ServedDevsim.h"
#include "tests/platform/hid/TwoCollectionDevice.h"

using namespace platform::hid;

namespace {

// One of the eight mice: a boot mouse, and the consumer and vendor collections.
std::shared_ptr<devsim::GenericTestDevice> Mouse(uint16_t productId) {
    devsim::GenericTestDeviceConfig config = TwoCollectionMouse();
    config.identity.productId = productId;
    return std::make_shared<devsim::GenericTestDevice>(config);
}

// Eight mice (16 interfaces, 24 collections) served by devsim.
class ServedDevices {
public:
    ServedDevices() {
        for (uint16_t i = 0; i < 8; ++i) {
            served_.Host()->Plug(Mouse(0x2280 + i));
        }
    }

private:
    ServedDevsim served_;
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
