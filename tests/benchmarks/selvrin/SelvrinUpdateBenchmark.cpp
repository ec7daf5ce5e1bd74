// Host time of one whole CFU update (version report, offer, 3527 content records, each
// waiting for its response) against a devsim target that answers at once. At USB's 1 ms
// report interval the device bound is about 7 s, so the host's share must be negligible.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CfuTestFiles.h"
#include "CfuUpdaterSteps.h"
#include "Selvrin.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace {

constexpr size_t kRecords = 3527;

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
        const std::u16string path = cfutest::FindUpdaterPath();
        ZTQCFUSetDeviceConfig(cfutest::UpdaterConstraint(), 1);
        int handle = -1;
        ZTQCFUOpenEndPoint(path.c_str(), &handle);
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
