// Cost of one vendor exchange through CHidCommandChannel against an in-process devsim mouse,
// with the channel's 20 ms pause (and every other wait) on a virtual clock that jumps to each
// deadline. RawHidExchange is the same request and reply straight through the HID layer and the
// model; the channel's own cost is the difference.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "ondrel/device_io/VendorChecksum.h"
#include "platform/base/Clock.h"
#include "platform/hid/HidDevice.h"
#include "tests/ondrel/device_io/ChannelAttach.h"
#include "tests/ondrel/device_io/SteppingClock.h"

namespace {

struct Bench {
    SteppingClock clock;
    platform::ScopedClockOverride installed{clock};
    devsim::ScopedInProcessHost host;
    std::shared_ptr<devsim::VendorDevice> mouse =
        std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
    std::shared_ptr<devsim::VendorProtocolModel> model;
    CHidCommandChannel channel;
    std::wstring path;

    explicit Bench(bool receiver) {
        model = receiver ? devsim::MakeReceiverModel(0x228A, 0x110, mouse)
                         : devsim::MakeWiredMouseModel(mouse);
        host.Plug(model);
        path = FindCollectionPath(receiver ? 0x228A : 0x2289);
        (void)AttachChannel(channel, path, receiver);
        // Requests pile up in the model's log otherwise; the log is bounded, but keep it short.
        model->WithFaultPlan([](devsim::VendorFaultPlan&) {});
    }
};

void ChannelReadProfile(benchmark::State& state) {
    Bench bench(state.range(0) != 0);
    uint8_t value[1];
    for (auto _ : state) {
        if (bench.channel.ReadProfile(value, 1, 0) != 1)
            state.SkipWithError("exchange failed");
        benchmark::DoNotOptimize(value[0]);
    }
    state.SetLabel(state.range(0) ? "receiver" : "wired");
}
BENCHMARK(ChannelReadProfile)->Arg(0)->Arg(1)->UseRealTime();

void ChannelLightFramePacket(benchmark::State& state) {
    Bench bench(false);
    std::array<uint8_t, 56> frame{};
    for (auto _ : state) {
        // Through the mouse this answers 0xFF (no light frames on a mouse): one exchange all
        // the same, on the light road (no log, no pause).
        benchmark::DoNotOptimize(bench.channel.WriteLightFrame(frame, 56));
    }
}
BENCHMARK(ChannelLightFramePacket)->UseRealTime();

void RawHidExchange(benchmark::State& state) {
    Bench bench(false);
    std::string narrow(bench.path.begin(), bench.path.end());
    auto handle = platform::hid::HidDevice::Open(narrow, platform::hid::HidAccess::ReadWrite);
    std::array<uint8_t, 64> request{};
    request[0] = 4;
    request[3] = 0x05;
    request[4] = 1;
    SealVendorChecksum(request);
    std::array<uint8_t, 64> reply{};
    size_t bytesRead = 0;
    for (auto _ : state) {
        if (!handle || handle->Write(request, 1000) != platform::hid::HidTransferStatus::Success ||
            handle->Read(reply, bytesRead, 1000) != platform::hid::HidTransferStatus::Success) {
            state.SkipWithError("raw exchange failed");
            break;
        }
    }
}
BENCHMARK(RawHidExchange)->UseRealTime();

}  // namespace
