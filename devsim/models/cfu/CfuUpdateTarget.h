#pragma once
// The CFU update target as a devsim device: one interface whose vendor collection carries the
// CFU version feature report, the offer and content output reports and their response input
// reports (CfuTarget holds the firmware's behaviour). It answers every report at once, from
// the callback of the transfer that brought it.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "devsim/DeviceModel.h"
#include "devsim/models/cfu/CfuTarget.h"

namespace devsim {

class CfuUpdateTarget final : public DeviceModel {
public:
    explicit CfuUpdateTarget(CfuTargetConfig config);

    ModelIdentity Identity() const override;
    std::vector<ModelInterface> Interfaces() const override;
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
    bool OnGetFeature(int interfaceNumber, uint8_t reportId, std::vector<uint8_t>& report) override;

    // What a test reads back; thread-safe.
    uint32_t FirmwareVersion() const;
    int Bank() const;
    int OffersSeen() const;
    int ContentPacketsSeen() const;
    std::vector<uint8_t> WrittenImage() const;

    // The interface number of the CFU collection.
    static constexpr int kInterfaceNumber = 0;

private:
    mutable std::mutex lock_;
    CfuTarget target_;  // guarded by lock_
};

}  // namespace devsim
