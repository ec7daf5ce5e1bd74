#pragma once
// The ways an update is cut at a record, as the devsim CFU target injects them, and the
// results the update library gives for each.

#include <vector>

#include "Selvrin.h"
#include "devsim/models/cfu/CfuTargetConfig.h"

namespace reliability {

enum class CutWay { Unplug, StopReplies, Reset };

struct CutCase {
    const char* name;
    CutWay way;
    // Results the update may end with: each is what the library gives for what it saw.
    std::vector<int> results;
};

// The target's fault for a cut when `records` content records have been taken.
inline void ArmCut(devsim::CfuTargetConfig& config, CutWay way, int records) {
    switch (way) {
        case CutWay::Unplug:
            config.unplugAfterRecords = records;
            break;
        case CutWay::StopReplies:
            config.stopRepliesAfterRecords = records;
            break;
        case CutWay::Reset:
            config.resetAfterRecords = records;
            break;
    }
}

}  // namespace reliability
