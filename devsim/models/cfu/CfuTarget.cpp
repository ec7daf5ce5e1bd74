#include "devsim/models/cfu/CfuTarget.h"

#include <algorithm>
#include <cstring>

namespace devsim {

namespace {

// Content packet flags (CFU FLAG_FIRST_BLOCK and FLAG_LAST_BLOCK).
constexpr uint8_t kFirstBlock = 0x80;
constexpr uint8_t kLastBlock = 0x40;
constexpr size_t kRecordDataBytes = 52;
// Components whose entries fit in the 61-byte version report.
constexpr int kMaxListedComponents = 7;

// Offer bytes (after the report id): byte 1 flags, byte 3 token, bytes 4-7 version,
// byte 12 bits 4-5 the bank the image is built for.
constexpr uint8_t kForceIgnoreVersion = 0x40;

uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

}  // namespace

CfuTarget::CfuTarget(CfuTargetConfig config)
    : config_(std::move(config)), version_(config_.firmwareVersion), bank_(config_.bank & 1) {}

std::vector<uint8_t> CfuTarget::ReportDescriptor() const {
    const uint8_t pageLow = static_cast<uint8_t>(config_.usagePage);
    const uint8_t pageHigh = static_cast<uint8_t>(config_.usagePage >> 8);
    const uint8_t usageLow = static_cast<uint8_t>(config_.usage);
    const uint8_t usageHigh = static_cast<uint8_t>(config_.usage >> 8);
    // clang-format off
    return {
        0x06, pageLow, pageHigh,    // Usage Page (vendor)
        0x0A, usageLow, usageHigh,  // Usage (the CFU collection)
        0xA1, 0x01,                 // Collection (Application)
        0x15, 0x00,                 //   Logical Minimum (0)
        0x26, 0xFF, 0x00,           //   Logical Maximum (255)
        0x75, 0x08,                 //   Report Size (8)
        0x85, kVersionReportId,     //   Report ID: firmware version
        0x95, 0x3C,                 //   Report Count (60)
        0x09, 0x62,                 //   Usage (0x62)
        0xB1, 0x02,                 //   Feature (Data, Variable, Absolute)
        0x85, kContentReportId,     //   Report ID: content
        0x95, 0x3C,                 //   Report Count (60)
        0x09, 0x61,                 //   Usage (0x61)
        0x91, 0x02,                 //   Output (Data, Variable, Absolute)
        0x85, kContentResponseId,   //   Report ID: content response
        0x95, 0x10,                 //   Report Count (16)
        0x09, 0x66,                 //   Usage (0x66)
        0x81, 0x02,                 //   Input (Data, Variable, Absolute)
        0x85, kOfferReportId,       //   Report ID: offer
        0x95, 0x10,                 //   Report Count (16)
        0x09, 0x8E,                 //   Usage (0x8E)
        0x91, 0x02,                 //   Output (Data, Variable, Absolute)
        0x85, kOfferResponseId,     //   Report ID: offer response
        0x95, 0x10,                 //   Report Count (16)
        0x09, 0x8A,                 //   Usage (0x8A)
        0x81, 0x02,                 //   Input (Data, Variable, Absolute)
        0xC0,                       // End Collection
    };
    // clang-format on
}

bool CfuTarget::GetFeature(uint8_t reportId, std::vector<uint8_t>& report) const {
    if (reportId != kVersionReportId) {
        return false;
    }
    report.assign(kVersionReportBytes, 0);
    report[0] = kVersionReportId;
    report[1] = static_cast<uint8_t>(config_.componentCount);
    report[4] = 0x02;  // CFU protocol revision 2
    // The updatable component first; further ones (sub-components) carry their own numbers.
    const int listed = std::min(config_.componentCount, kMaxListedComponents);
    for (int c = 0; c < listed; ++c) {
        const uint32_t version = c == 0 ? version_ : 0x00010000u * static_cast<uint32_t>(c);
        uint8_t* entry = &report[5 + 8 * c];
        for (int i = 0; i < 4; ++i) {
            entry[i] = static_cast<uint8_t>(version >> (8 * i));
        }
        entry[4] = static_cast<uint8_t>((bank_ & 3) | ((config_.role & 3) << 2));
        entry[5] = static_cast<uint8_t>(config_.componentId + c);
    }
    return true;
}

bool CfuTarget::HandleOutput(std::span<const uint8_t> report,
                             std::vector<std::vector<uint8_t>>& responses) {
    if (report.empty()) {
        return false;
    }
    if (stopDue_) {
        stopDue_ = false;
        repliesStopped_ = true;
    }
    if (report[0] == kOfferReportId && report.size() >= kOfferReportBytes) {
        repliesStopped_ = false;  // a new offer finds the target answering again
        ++offersSeen_;
        if (offersSeen_ <= config_.silentOffers) {
            return true;  // lost on the way: no effect, no answer
        }
        lastOffer_.assign(report.begin() + 1, report.begin() + 1 + 16);
        std::vector<uint8_t> response(kResponseReportBytes, 0);
        response[0] = kOfferResponseId;
        response[4] = report[1 + 3];  // the offer's token
        response[13] = AnswerOffer(report.subspan(1, 16));
        responses.push_back(std::move(response));
        return true;
    }
    if (report[0] == kContentReportId && report.size() >= kContentReportBytes) {
        ++contentSeen_;
        if (repliesStopped_) {
            return true;  // no effect, no answer
        }
        const uint16_t sequence = static_cast<uint16_t>(report[3] | (report[4] << 8));
        if (Contains(config_.silentRecords, sequence)) {
            return true;  // lost on the way: no effect, no answer
        }
        if (Contains(config_.wrongSequenceRecords, sequence)) {
            responses.push_back(ContentResponse(static_cast<uint16_t>(sequence + 1), kSuccess));
            return true;
        }
        std::vector<uint8_t> response = ContentResponse(sequence, TakeContent(report, sequence));
        if (config_.lateAckFrom >= 0 && sequence >= config_.lateAckFrom) {
            // One behind: this packet is answered with the answer to the packet before.
            std::swap(response, heldResponse_);
            if (response.empty()) {
                return true;
            }
        }
        responses.push_back(std::move(response));
        return true;
    }
    return false;
}

uint8_t CfuTarget::AnswerOffer(std::span<const uint8_t> offer) {
    const uint32_t version = ReadU32(&offer[4]);
    const int offerBank = (offer[12] >> 4) & 3;
    uint8_t answer;
    if (!config_.offerAnswers.empty()) {
        // Counted over the offers that arrived; lost ones have no answer of their own.
        const size_t arrived = static_cast<size_t>(offersSeen_ - std::max(0, config_.silentOffers));
        const size_t index = std::min<size_t>(arrived - 1, config_.offerAnswers.size() - 1);
        answer = static_cast<uint8_t>(config_.offerAnswers[index]);
    } else if (offerBank == bank_) {
        // The running bank cannot be written.
        answer = static_cast<uint8_t>(CfuOfferAnswer::Reject);
    } else if (version <= version_ && (offer[1] & kForceIgnoreVersion) == 0) {
        answer = static_cast<uint8_t>(CfuOfferAnswer::Reject);
    } else {
        answer = static_cast<uint8_t>(CfuOfferAnswer::Accept);
    }
    if (answer == static_cast<uint8_t>(CfuOfferAnswer::Accept) ||
        answer == static_cast<uint8_t>(CfuOfferAnswer::CommandReady)) {
        offerAccepted_ = true;
        offeredVersion_ = version;
        expectedSequence_ = 0;
        sessionRecords_ = 0;
        image_.clear();
    }
    return answer;
}

uint8_t CfuTarget::TakeContent(std::span<const uint8_t> report, uint16_t sequence) {
    const uint8_t flags = report[1];
    const uint8_t length = report[2];
    const uint32_t offset = ReadU32(&report[5]);
    if (Contains(config_.failRecords, sequence) ||
        ((flags & kLastBlock) != 0 && Contains(config_.failRecords, -1))) {
        return config_.failStatus;
    }
    if (sessionRecords_ > 0 && static_cast<uint16_t>(sequence + 1) == expectedSequence_) {
        return kSuccess;  // a packet sent again after its answer was lost: already written
    }
    if (!offerAccepted_) {
        return kErrorNoOffer;
    }
    if ((flags & kFirstBlock) != 0 && sequence == 0) {
        expectedSequence_ = 0;
        sessionRecords_ = 0;
        image_.clear();
    }
    if (sequence != expectedSequence_) {
        return kErrorInvalid;
    }
    if (length == 0 || length > kRecordDataBytes) {
        return kErrorInvalid;
    }
    if (offset > kFlashBytes || kFlashBytes - offset < length) {
        return kErrorInvalidAddress;
    }
    if (image_.size() < offset + length) {
        image_.resize(offset + length, 0xFF);
    }
    std::memcpy(image_.data() + offset, &report[9], length);
    ++expectedSequence_;
    ++sessionRecords_;
    if ((flags & kLastBlock) != 0) {
        version_ = offeredVersion_;
        bank_ ^= 1;
        offerAccepted_ = false;
    }
    CountTakenRecord();
    return kSuccess;
}

std::vector<uint8_t> CfuTarget::ContentResponse(uint16_t sequence, uint8_t status) const {
    std::vector<uint8_t> response(kResponseReportBytes, 0);
    response[0] = kContentResponseId;
    response[1] = static_cast<uint8_t>(sequence);
    response[2] = static_cast<uint8_t>(sequence >> 8);
    response[5] = status;
    return response;
}

void CfuTarget::CountTakenRecord() {
    ++recordsTaken_;
    // The count only grows, so each fault meets its number once.
    if (recordsTaken_ == config_.unplugAfterRecords) {
        unplugDue_ = true;
    }
    if (recordsTaken_ == config_.stopRepliesAfterRecords) {
        stopDue_ = true;
    }
    if (recordsTaken_ == config_.resetAfterRecords) {
        // The firmware starts again from the bank it runs: the update in progress is gone.
        ++restarts_;
        offerAccepted_ = false;
        expectedSequence_ = 0;
        sessionRecords_ = 0;
        heldResponse_.clear();
    }
}

bool CfuTarget::Contains(const std::vector<int>& list, int value) const {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace devsim
