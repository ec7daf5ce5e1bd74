#pragma once
// A CFU update target as its firmware behaves over HID: it reports its firmware version and
// bank in the version feature report, checks offers, collects content records by sequence
// number and address, acknowledges each with its sequence number and a status, and switches
// to the new version and the other bank when the last-block record arrives.
//
// The model knows only reports (byte 0 the report id); a host serves it over its transport.
// Not thread-safe: a host calls it from one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devsim/models/cfu/CfuTargetConfig.h"

namespace devsim {

class CfuTarget {
public:
    // Report ids and whole lengths (id included) of the CFU collection.
    static constexpr uint8_t kVersionReportId = 0x2A;    // feature, usage 0x62
    static constexpr uint8_t kContentReportId = 0x2B;    // output, usage 0x61
    static constexpr uint8_t kContentResponseId = 0x2C;  // input, usage 0x66
    static constexpr uint8_t kOfferReportId = 0x2D;      // output, usage 0x8E
    static constexpr uint8_t kOfferResponseId = 0x2E;    // input, usage 0x8A
    static constexpr size_t kVersionReportBytes = 61;
    static constexpr size_t kContentReportBytes = 61;
    static constexpr size_t kOfferReportBytes = 17;
    static constexpr size_t kResponseReportBytes = 17;
    // The largest image the target's flash holds.
    static constexpr size_t kFlashBytes = 1024 * 1024;

    // CFU content response statuses.
    enum ContentStatus : uint8_t {
        kSuccess = 0x00,
        kErrorPrepare = 0x01,
        kErrorWrite = 0x02,
        kErrorInvalidAddress = 0x09,
        kErrorNoOffer = 0x0A,
        kErrorInvalid = 0x0B,
    };

    explicit CfuTarget(CfuTargetConfig config);

    // The report descriptor of the CFU collection (vendor page, the five reports above).
    std::vector<uint8_t> ReportDescriptor() const;
    const CfuTargetConfig& Config() const { return config_; }

    // The version feature report; false for another report id.
    bool GetFeature(uint8_t reportId, std::vector<uint8_t>& report) const;
    // Handles an output report; the input reports it answers with are appended to `responses`.
    // False for a report the target does not know (wrong id or too short).
    bool HandleOutput(std::span<const uint8_t> report,
                      std::vector<std::vector<uint8_t>>& responses);

    uint32_t FirmwareVersion() const { return version_; }
    int Bank() const { return bank_; }
    int OffersSeen() const { return offersSeen_; }
    int ContentPacketsSeen() const { return contentSeen_; }
    // True once the target has taken enough records to unplug itself (scenario fault), until
    // Unplugged() tells it the host has taken it away; the fault fires once.
    bool WantsUnplug() const { return unplugDue_; }
    void Unplugged() { unplugDue_ = false; }
    // True while the target answers nothing (stopRepliesAfterRecords).
    bool RepliesStopped() const { return repliesStopped_; }
    // Times the firmware restarted (resetAfterRecords).
    int Restarts() const { return restarts_; }
    // The bytes written by the content records of the current or last update, by offset.
    const std::vector<uint8_t>& WrittenImage() const { return image_; }
    // The 16 offer bytes (after the report id) of the last offer that arrived; empty before.
    const std::vector<uint8_t>& LastOffer() const { return lastOffer_; }

private:
    uint8_t AnswerOffer(std::span<const uint8_t> offer);
    uint8_t TakeContent(std::span<const uint8_t> report, uint16_t sequence);
    std::vector<uint8_t> ContentResponse(uint16_t sequence, uint8_t status) const;
    bool Contains(const std::vector<int>& list, int value) const;
    // After a record was taken: fires the faults that wait for a record count.
    void CountTakenRecord();

    CfuTargetConfig config_;
    uint32_t version_;
    int bank_;
    int offersSeen_ = 0;
    int contentSeen_ = 0;
    int recordsTaken_ = 0;

    bool offerAccepted_ = false;
    uint32_t offeredVersion_ = 0;
    uint16_t expectedSequence_ = 0;  // wraps as the 16-bit sequence number does
    int sessionRecords_ = 0;         // records taken since the offer
    std::vector<uint8_t> image_;
    std::vector<uint8_t> lastOffer_;
    std::vector<uint8_t> heldResponse_;  // the late acknowledgement not yet sent
    bool unplugDue_ = false;
    bool stopDue_ = false;  // replies stop with the next report
    bool repliesStopped_ = false;
    int restarts_ = 0;
};

}  // namespace devsim
