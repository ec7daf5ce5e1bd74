// Host time of one whole CFU update (version report, offer, 3527 content records, each
// waiting for its response) against a devsim target that answers at once. At USB's 1 ms
// report interval the device bound is about 7 s, so the host's share must be negligible.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CfuTestFiles.h"
#include "Selvrin.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace {

constexpr size_t kRecords = 3527;

DeviceConstraint UpdaterConstraint() {
    DeviceConstraint constraint{};
    constraint.vendorId = 0x320F;
    constraint.productId = 0x2289;
    constraint.usagePage = 0xFF0B;
    constraint.usage = 0x0104;
    constraint.miFlag = 2;
    const uint16_t usages[] = {0x62, 0x8A, 0x66, 0x8E, 0x61};
    const uint32_t types[] = {kReportTypeFeature, kReportTypeInput, kReportTypeInput,
                              kReportTypeOutput, kReportTypeOutput};
    for (int i = 0; i < kEntryRoleCount; ++i) {
        constraint.entries[i].usage = usages[i];
        constraint.entries[i].reportType = types[i];
    }
    return constraint;
}

void BM_CfuUpdate3527Records(benchmark::State& state) {
    cfutest::TempFolder folder;
    devsim::ScopedInProcessHost host;
    ZTQCFUInit(4096);
    ZTQCFUSetUpdateConfig({1, 0, 0, 0});
    ZTQCFUAddImageStart();
    ZTQCFUAddImage(folder.Write("o", cfutest::MakeOffer(0x01020000, 1)).c_str(),
                   folder.Write("p", cfutest::MakePayload(kRecords)).c_str());
    ZTQCFUAddImageStop();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_shared<devsim::CfuUpdateTarget>(devsim::CfuTargetConfig{});
        host.Plug(target);
        ZTQHIDSetDeviceConstraint(UpdaterConstraint());
        const int units = ZTQHIDGetDeviceEPPathListSize();
        std::vector<char16_t> list(static_cast<size_t>(units), u'\0');
        ZTQHIDGetDeviceEPPathList(list.data(), units);
        ZTQCFUSetDeviceConfig(UpdaterConstraint(), 1);
        int handle = -1;
        ZTQCFUOpenEndPoint(list.data(), &handle);
        state.ResumeTiming();

        const int result = ZTQCFUStartUpdate(handle);

        state.PauseTiming();
        if (result != CFU_OK || target->ContentPacketsSeen() != static_cast<int>(kRecords)) {
            state.SkipWithError(("update failed: " + std::to_string(result)).c_str());
        }
        ZTQCFUCloseEndPoint(handle);
        host.Unplug(*target);
        state.ResumeTiming();
    }
    ZTQCFUDeInit();
}

}  // namespace

BENCHMARK(BM_CfuUpdate3527Records)->Unit(benchmark::kMillisecond)->UseRealTime();
