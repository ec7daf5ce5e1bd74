/*
 * Keeps each launch request in arrival order and answers it with the flag last given to SetStarts,
 * under one mutex; Launches returns a copy, so later launches don't alter it.
 */
#include "platform/base/RecordingProcessLauncher.h"

namespace platform {

LaunchResult RecordingProcessLauncher::Launch(const LaunchRequest& request) {
    std::lock_guard<std::mutex> guard(lock_);
    launches_.push_back(request);
    return LaunchResult{starts_, 0};
}

void RecordingProcessLauncher::SetStarts(bool starts) {
    std::lock_guard<std::mutex> guard(lock_);
    starts_ = starts;
}

std::vector<LaunchRequest> RecordingProcessLauncher::Launches() const {
    std::lock_guard<std::mutex> guard(lock_);
    return launches_;
}

}  // namespace platform
