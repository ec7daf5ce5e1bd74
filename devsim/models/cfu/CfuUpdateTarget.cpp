/*
 * Builds a target configuration from a scenario's JSON entry and presents the CfuTarget made from
 * it as a device on one interface. An output report goes into the target under the lock, the
 * answers are gathered in a local list, and they are sent once the lock is released. Feature reads
 * are served under the same lock. The read-back methods take it too, so a test thread sees the
 * target between two reports and not halfway through one.
 */
#include "devsim/models/cfu/CfuUpdateTarget.h"

#include <utility>

#include "devsim/Scenario.h"

namespace devsim {

namespace {

// Reads an optional number member into `out`; false with `error` when present and invalid.
template <typename Number>
bool ReadOptional(const Json::Value& entry, const char* name, uint32_t max, Number& out,
                  std::string& error) {
    // An absent member leaves the default already in `out`. The limits whose default is -1 (never)
    // keep it by being left out, since the value read below is unsigned.
    if (!entry.isMember(name)) {
        return true;
    }
    uint32_t value = 0;
    if (!ReadScenarioNumber(entry[name], max, value)) {
        error = std::string("\"") + name + "\" must be a number of 0.." + std::to_string(max);
        return false;
    }
    // The cast loses nothing as long as the caller's max fits the field: 0xFFFF for a uint16_t,
    // 0xFF for a uint8_t, at most 0xFFFFFF for an int. A new field needs a max chosen the same
    // way.
    out = static_cast<Number>(value);
    return true;
}

bool ReadOfferAnswers(const Json::Value& list, std::vector<CfuOfferAnswer>& out,
                      std::string& error) {
    static const std::pair<const char*, CfuOfferAnswer> kNames[] = {
        {"skip", CfuOfferAnswer::Skip},          {"accept", CfuOfferAnswer::Accept},
        {"reject", CfuOfferAnswer::Reject},      {"busy", CfuOfferAnswer::Busy},
        {"ready", CfuOfferAnswer::CommandReady}, {"unsupported", CfuOfferAnswer::NotSupported},
    };
    if (!list.isArray()) {
        error = "\"offers\" must be a list";
        return false;
    }
    for (const Json::Value& item : list) {
        bool known = false;
        for (const auto& [name, answer] : kNames) {
            if (item.isString() && item.asString() == name) {
                out.push_back(answer);
                known = true;
            }
        }
        // A raw number lets a scenario send a status the enum has no name for. The enum's
        // underlying type is uint8_t, so each value of 0..255 can be held: 7 is stored as status
        // 7.
        uint32_t raw = 0;
        if (!known && ReadScenarioNumber(item, 0xFF, raw)) {
            out.push_back(static_cast<CfuOfferAnswer>(raw));
            known = true;
        }
        if (!known) {
            error =
                "an offer answer is one of accept, skip, reject, busy, ready, unsupported "
                "or a status of 0..255";
            return false;
        }
    }
    return true;
}

// A list of sequence numbers; "last" (where allowed) stands for the last-block record.
bool ReadRecordList(const Json::Value& list, const char* name, bool allowLast,
                    std::vector<int>& out, std::string& error) {
    // Items are appended in list order. A bad item stops the reading with the earlier ones already
    // in `out`, which does no harm because the caller then drops the whole configuration.
    if (!list.isArray()) {
        error = std::string("\"") + name + "\" must be a list";
        return false;
    }
    for (const Json::Value& item : list) {
        uint32_t sequence = 0;
        if (allowLast && item.isString() && item.asString() == "last") {
            // -1 cannot be mistaken for a sequence number, as the numbers accepted below are
            // 0..65535.
            out.push_back(-1);
        } else if (ReadScenarioNumber(item, 0xFFFF, sequence)) {
            out.push_back(static_cast<int>(sequence));
        } else {
            error = std::string("\"") + name + "\" holds sequence numbers of 0..65535" +
                    (allowLast ? " or \"last\"" : "");
            return false;
        }
    }
    return true;
}

}  // namespace

std::shared_ptr<DeviceModel> CfuUpdateTarget::FromScenario(const Json::Value& entry,
                                                           std::string& error) {
    CfuTargetConfig config;
    // The chain stops at the first invalid member, so `error` names that one and the members after
    // it are not read. Some limits are narrower than the field's type: bank takes 0 or 1, role 0
    // to 3.
    if (!ReadOptional(entry, "vendorId", 0xFFFF, config.vendorId, error) ||
        !ReadOptional(entry, "productId", 0xFFFF, config.productId, error) ||
        !ReadOptional(entry, "usagePage", 0xFFFF, config.usagePage, error) ||
        !ReadOptional(entry, "usage", 0xFFFF, config.usage, error) ||
        !ReadOptional(entry, "firmwareVersion", 0xFFFFFFFF, config.firmwareVersion, error) ||
        !ReadOptional(entry, "bank", 1, config.bank, error) ||
        !ReadOptional(entry, "componentId", 0xFF, config.componentId, error) ||
        !ReadOptional(entry, "role", 3, config.role, error) ||
        !ReadOptional(entry, "componentCount", 0xFF, config.componentCount, error) ||
        !ReadOptional(entry, "failStatus", 0xFF, config.failStatus, error) ||
        !ReadOptional(entry, "lateAckFrom", 0xFFFF, config.lateAckFrom, error) ||
        !ReadOptional(entry, "silentOffers", 0xFFFF, config.silentOffers, error) ||
        !ReadOptional(entry, "unplugAfterRecords", 0xFFFFFF, config.unplugAfterRecords, error) ||
        !ReadOptional(entry, "stopRepliesAfterRecords", 0xFFFFFF, config.stopRepliesAfterRecords,
                      error) ||
        !ReadOptional(entry, "resetAfterRecords", 0xFFFFFF, config.resetAfterRecords, error)) {
        return nullptr;
    }
    // An empty "offers" list has the same effect as none at all: offerAnswers stays empty and the
    // target judges each offer itself.
    if (entry.isMember("offers") &&
        !ReadOfferAnswers(entry["offers"], config.offerAnswers, error)) {
        return nullptr;
    }
    if (entry.isMember("failRecords") &&
        !ReadRecordList(entry["failRecords"], "failRecords", true, config.failRecords, error)) {
        return nullptr;
    }
    if (entry.isMember("silentRecords") && !ReadRecordList(entry["silentRecords"], "silentRecords",
                                                           false, config.silentRecords, error)) {
        return nullptr;
    }
    if (entry.isMember("wrongSequenceRecords") &&
        !ReadRecordList(entry["wrongSequenceRecords"], "wrongSequenceRecords", false,
                        config.wrongSequenceRecords, error)) {
        return nullptr;
    }
    return std::make_shared<CfuUpdateTarget>(std::move(config));
}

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

// Works in two phases: the target handles the report and fills `responses` under the lock, then
// everything that reaches the host runs without it. The mutex is not recursive, so a host that
// reacted to a response by calling back into this model on the same thread would block forever if
// the lock were still held.
void CfuUpdateTarget::OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) {
    std::vector<std::vector<uint8_t>> responses;
    bool unplug = false;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A report for another interface, or one the target does not take, ends here: nothing is
        // sent and the unplug wish is not looked at.
        if (interfaceNumber != kInterfaceNumber || !target_.HandleOutput(report, responses)) {
            return;
        }
        // Asking for the wish and telling the target it was honoured happen under one lock, so no
        // other report can be handled between the two.
        unplug = target_.WantsUnplug();
        if (unplug) {
            target_.Unplugged();
        }
    }
    // The answers go out before the unplug request, because the record that reaches
    // unplugAfterRecords must still be answered.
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
    if (interfaceNumber != kInterfaceNumber || !target_.GetFeature(reportId, report)) {
        return false;
    }
    // Only reads that were answered count; a wrong interface or a report id the target refuses has
    // already returned.
    ++versionReadsSeen_;
    return true;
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

bool CfuUpdateTarget::RepliesStopped() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.RepliesStopped();
}

int CfuUpdateTarget::Restarts() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.Restarts();
}

int CfuUpdateTarget::VersionReadsSeen() const {
    std::lock_guard<std::mutex> lock(lock_);
    return versionReadsSeen_;
}

// The image is returned by value, and the copy is complete before the lock is released, so the
// caller may keep it while further content arrives.
std::vector<uint8_t> CfuUpdateTarget::WrittenImage() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.WrittenImage();
}

std::vector<uint8_t> CfuUpdateTarget::LastOffer() const {
    std::lock_guard<std::mutex> lock(lock_);
    return target_.LastOffer();
}

}  // namespace devsim
