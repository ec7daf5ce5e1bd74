#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace devsim {

CfuUpdateTarget::CfuUpdateTarget(CfuTargetConfig config) : target_(std::move(config)) {}

ModelIdentity CfuUpdateTarget::Identity() const {
    std::lock_guard<std::mutex> lock(lock_);
    const CfuTargetConfig& config = target_.Config();
    return {config.vendorId, config.productId, 0x0100};
}

std::vector<ModelInterface> CfuUpdateTarget::Interfaces() const {
    std::lock_guard<std::mutex> lock(lock_);
    return {{kInterfaceNumber, target_.ReportDescriptor()}};
}

void CfuUpdateTarget::OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) {
    std::vector<std::vector<uint8_t>> responses;
    bool unplug = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (interfaceNumber != kInterfaceNumber || !target_.HandleOutput(report, responses)) {
            return;
        }
        unplug = target_.WantsUnplug();
    }
    for (const auto& response : responses) {
        SendInputReport(interfaceNumber, response);
    }
    if (unplug) {
        RequestUnplug();
    }
}

bool CfuUpdateTarget::OnGetFeature(int interfaceNumber, uint8_t reportId,
                                   std::vector<uint8_t>& report) {
    std::lock_guard<std::mutex> lock(lock_);
    return interfaceNumber == kInterfaceNumber && target_.GetFeature(reportId, report);
}

uint32_t CfuUpdateTarget::FirmwareVersion() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.FirmwareVersion();
}

int CfuUpdateTarget::Bank() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.Bank();
}

int CfuUpdateTarget::OffersSeen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.OffersSeen();
}

int CfuUpdateTarget::ContentPacketsSeen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.ContentPacketsSeen();
}

std::vector<uint8_t> CfuUpdateTarget::WrittenImage() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.WrittenImage();
}

}  // namespace devsim
