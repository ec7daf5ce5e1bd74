#pragma once
// The CFU update target as a devsim device: one interface whose vendor collection carries the
// CFU version feature report, the offer and content output reports and their response input
// reports (CfuTarget holds the firmware's behaviour). It answers every report at once, from
// the callback of the transfer that brought it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <json/json.h>

#include "devsim/DeviceModel.h"
#include "devsim/models/cfu/CfuTarget.h"

namespace devsim {

class CfuUpdateTarget final : public DeviceModel {
public:
    explicit CfuUpdateTarget(CfuTargetConfig config);
    // Scenario entry (every field optional; numbers as JSON integers or "0x" texts):
    //   "vendorId", "productId", "usagePage", "usage": the interface (0x320F, 0x2289, 0xFF0B,
    //     0x0104 when absent); "firmwareVersion" (32-bit), "bank" (0 or 1), "componentId",
    //     "role", "componentCount": what the version report says;
    //   faults: "offers" (a list of "accept", "skip", "reject", "busy", "ready", "unsupported"
    //     or raw status numbers, the last repeating), "failRecords" (sequence numbers, or
    //     "last" for the last-block record) with "failStatus", "lateAckFrom", "silentOffers",
    //     "silentRecords", "wrongSequenceRecords", "unplugAfterRecords",
    //     "stopRepliesAfterRecords", "resetAfterRecords" (see CfuTargetConfig).
    static std::shared_ptr<DeviceModel> FromScenario(const Json::Value& entry, std::string& error);

    ModelIdentity Identity() const override;
    std::vector<ModelInterface> Interfaces() const override;
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
    bool OnGetFeature(int interfaceNumber, uint8_t reportId, std::vector<uint8_t>& report) override;

    // What a test reads back; thread-safe.
    uint32_t FirmwareVersion() const;
    int Bank() const;
    int OffersSeen() const;
    int ContentPacketsSeen() const;
    int VersionReadsSeen() const;
    bool RepliesStopped() const;
    int Restarts() const;
    std::vector<uint8_t> WrittenImage() const;
    std::vector<uint8_t> LastOffer() const;

    // The interface number of the CFU collection.
    static constexpr int kInterfaceNumber = 0;

private:
    mutable std::mutex lock_;
    CfuTarget target_;          // guarded by lock_
    int versionReadsSeen_ = 0;  // guarded by lock_
};

}  // namespace devsim
