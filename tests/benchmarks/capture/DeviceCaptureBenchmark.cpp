// One capture cycle's work when nothing was plugged or unplugged since the last one, with
// seven products present and claimed (devsim in-process). Goal: under 20 microseconds, so the
// 100 ms cadence costs the idle program nothing worth measuring.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>

#include "devsim/ReportDescriptors.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/vendor/VendorDescriptors.h"
#include "ondrel/device_io/DeviceCaptureThread.h"
#include "ondrel/device_io/SupportedDeviceTable.h"
#include "platform/base/Clock.h"

namespace {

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

void BM_CapturePassWithNothingChanged(benchmark::State& state) {
    devsim::ScopedInProcessHost host;
    for (uint16_t pid : {0x225A, 0x225B, 0x226D, 0x2260, 0x2271, 0x2289, 0x228A}) {
        host.Plug(Product(pid));
    }
    DeviceSlotVector slots(SupportedDeviceTable());
    int messages = 0;
    DeviceCaptureTarget target;
    target.send = [&messages](platform::ui::UINT, platform::ui::WPARAM) { ++messages; };
    DeviceCaptureThread capture(slots, target);
    capture.RunPass();  // claims what is plugged
    capture.RunPass();  // settles the slots freed by the receiver rule, if any
    for (auto _ : state) {
        capture.RunPass();
    }
    state.counters["claimed"] = static_cast<double>(slots.PresentSlots().size());
    state.counters["listings"] = static_cast<double>(capture.ListingCount());
}
BENCHMARK(BM_CapturePassWithNothingChanged);

}  // namespace

// The capture thread left alone for 10 s with the same seven products claimed: the CPU time the
// process spends meanwhile (the thread is its only busy one), as a share of one core. Goal:
// under 0.1 %.
void BM_CaptureThreadIdleCpu(benchmark::State& state) {
    devsim::ScopedInProcessHost host;
    for (uint16_t pid : {0x225A, 0x225B, 0x226D, 0x2260, 0x2271, 0x2289, 0x228A}) {
        host.Plug(Product(pid));
    }
    DeviceSlotVector slots(SupportedDeviceTable());
    DeviceCaptureTarget target;
    target.send = [](platform::ui::UINT, platform::ui::WPARAM) {};
    DeviceCaptureThread capture(slots, target);
    capture.RunPass();
    capture.RunPass();
    const auto cpuNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    };
    double share = 0;
    for (auto _ : state) {
        capture.Start();
        const double before = cpuNow();
        const auto wallBefore = std::chrono::steady_clock::now();
        platform::SleepMs(10000);
        const double cpu = cpuNow() - before;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        capture.Stop(1000);
        share = cpu / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_core"] = share * 100.0;
    state.counters["listings"] = static_cast<double>(capture.ListingCount());
}
BENCHMARK(BM_CaptureThreadIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
