// The updater's whole run (constraint, search, image list, open, description, the update of
// the 3527-record embedded image, close) through libselvrin.so against a devsim target on a
// private socket, as the program does it, without the run's fixed waits (the 2 s before the
// success line and the 10 s pause after the run).
//
//   BM_RunAgainstAnImmediateTarget: every report answered at once. Goal: under 1 s.
//   BM_RunAgainstAFramePacedTarget: each content answer held to the next 1 ms frame, as a
//     full-speed USB device answers. Goal: under 1.05 x the paced time (3527 ms); the
//     "paced_ratio" counter is the run's time over that.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "devsim/DeviceModel.h"
#include "devsim/models/cfu/CfuTarget.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "platform/base/Utf.h"
#include "tests/devsim/ServedDevsim.h"
#include "tovelin/FirmwareUpdateRun.h"

namespace {

constexpr int kRecords = 3527;
constexpr double kPacedMs = kRecords * 1.0;

// A CFU target whose content answers leave on 1 ms frame boundaries.
class FramePacedCfuTarget final : public devsim::DeviceModel {
public:
    explicit FramePacedCfuTarget(devsim::CfuTargetConfig config) : target_(std::move(config)) {}
    devsim::ModelIdentity Identity() const override {
        return {target_.Config().vendorId, target_.Config().productId, 0x0100};
    }
    std::vector<devsim::ModelInterface> Interfaces() const override {
        return {{0, target_.ReportDescriptor()}};
    }
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override {
        std::vector<std::vector<uint8_t>> responses;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (!target_.HandleOutput(report, responses)) {
                return;
            }
        }
        if (report[0] == devsim::CfuTarget::kContentReportId) {
            const auto now = std::chrono::steady_clock::now();
            const auto frame = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   now.time_since_epoch()) + std::chrono::milliseconds(1);
            // The emulated device's frame pacing runs in real time, below a millisecond.
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(frame));  // check-rules: allow device pacing
        }
        for (const auto& response : responses) {
            SendInputReport(interfaceNumber, response);
        }
    }
    bool OnGetFeature(int, uint8_t reportId, std::vector<uint8_t>& report) override {
        std::lock_guard<std::mutex> lock(lock_);
        return target_.GetFeature(reportId, report);
    }
    uint32_t FirmwareVersion() {
        std::lock_guard<std::mutex> lock(lock_);
        return target_.FirmwareVersion();
    }

private:
    std::mutex lock_;
    devsim::CfuTarget target_;
};

tovelin::UpdateRunInput RunInput() {
    const std::string folder = TOVELIN_IMAGE_DIR;
    tovelin::UpdateRunInput input;
    input.offerPath = platform::Utf16FromUtf8(folder + "/ImgPacketFile.offer.bin");
    input.payloadPath = platform::Utf16FromUtf8(folder + "/ImgPacketFile.payload.bin");
    input.filter = {0x320F, 0x2289, 0x0104, 0xFF0B, 2};
    input.timing = {0, 0};
    return input;
}

devsim::CfuTargetConfig TargetInBank1() {
    devsim::CfuTargetConfig config;
    config.bank = 1;
    return config;
}

template <typename Target>
void RunAgainst(benchmark::State& state) {
    ServedDevsim devsim;
    devsim.UninstallBackend();
    setenv("HID_BACKEND", "emulator", 1);
    setenv("DEVSIM_SOCKET", devsim.Socket().c_str(), 1);
    const tovelin::UpdateRunInput input = RunInput();
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_shared<Target>(TargetInBank1());
        devsim.Host()->Plug(target);
        tovelin::UpdateLog log(nullptr);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int outcome = tovelin::RunFirmwareUpdate(input, log);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (outcome != 0 || target->FirmwareVersion() != 0x01020000u) {
            state.SkipWithError(("run failed: " + std::to_string(outcome)).c_str());
        }
        devsim.Host()->UnplugAll();
        state.ResumeTiming();
    }
    state.counters["paced_ratio"] = totalMs / static_cast<double>(state.iterations()) / kPacedMs;
}

void BM_RunAgainstAnImmediateTarget(benchmark::State& state) {
    RunAgainst<devsim::CfuUpdateTarget>(state);
}

void BM_RunAgainstAFramePacedTarget(benchmark::State& state) {
    RunAgainst<FramePacedCfuTarget>(state);
}

}  // namespace

BENCHMARK(BM_RunAgainstAnImmediateTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RunAgainstAFramePacedTarget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
