#pragma once
// A CFU update as the updater runs it, through the library's exports, against a CFU target
// hosted in-process by devsim. Faults come from the target's scenario configuration.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CfuTestFiles.h"
#include "CfuUpdaterSteps.h"
#include "Selvrin.h"
#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace cfutest {

// The target's firmware before an update and the image's firmware.
constexpr uint32_t kOldVersion = 0x01000000;
constexpr uint32_t kNewVersion = 0x01020000;

class CfuUpdateFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<devsim::CfuUpdateTarget> Plug(devsim::CfuTargetConfig config = {});
    // Lists and adds one image (offer and payload files) for `bank`: the library's result.
    int AddImage(uint32_t version, int bank, size_t records);
    int AddImageFiles(const std::vector<uint8_t>& offer, const std::vector<uint8_t>& payload);
    // The updater's whole run after the images are listed: find, open, describe, register,
    // start, unregister, close. Returns the update's result (or the failing step's).
    int RunUpdate();

    // Every status the callback saw, in order.
    static std::vector<CfuUpdateStatus>& Statuses();
    static void OnStatus(int handle, CfuUpdateStatus status);
    // The content packets the watched target had seen at each callback.
    static std::vector<int>& PacketsSeenAtStatus();
    static std::shared_ptr<devsim::CfuUpdateTarget>& WatchedTarget();

    devsim::ScopedInProcessHost host_;
    TempFolder folder_;
    int imageCount_ = 0;
    std::chrono::milliseconds lastUpdateTime_{0};
};

// The percents `from` to `to`, each once.
std::vector<int> PercentRange(int from, int to);
std::vector<int> Percents(const std::vector<CfuUpdateStatus>& statuses);

}  // namespace cfutest
