#pragma once
// A launcher for tests: records every request and starts nothing. Install it with
// ScopedProcessLauncherOverride. Any thread may launch through it.

#include <mutex>
#include <vector>

#include "platform/base/ProcessLauncher.h"

namespace platform {

class RecordingProcessLauncher final : public IProcessLauncher {
public:
    [[nodiscard]] LaunchResult Launch(const LaunchRequest& request) override;

    // What every later launch reports (started by default, so callers go their success path).
    void SetStarts(bool starts);
    std::vector<LaunchRequest> Launches() const;

private:
    mutable std::mutex lock_;
    bool starts_ = true;
    std::vector<LaunchRequest> launches_;
};

}  // namespace platform
