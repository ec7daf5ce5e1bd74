/*
 * Drives a CFU firmware update over one HID interface. Opening resolves the report ids and lengths
 * that all later packets are built from. An update reads the version report, selects the images
 * for the other bank, then sends each image's offer followed by its payload records, one packet at
 * a time. Responses come in through the report handler into a shared slot, where the sending code
 * waits for them, so the transport must be enabled before an update starts. Progress and failures
 * go to the status callback on the updating thread.
 */
#include "selvrin/CDownloadProcedure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/CfuDeviceDescription.h"
#include "common/CfuResult.h"
#include "platform/base/DebugOutput.h"
#include "selvrin/CfuSettings.h"
#include "selvrin/FirmwareVersion.h"
#include "selvrin/LittleEndian.h"

namespace {

// Offer response statuses.
enum OfferStatus : int {
    kOfferSkip = 0,
    kOfferAccept = 1,
    kOfferReject = 2,
    kOfferBusy = 3,
    kOfferCommandReady = 4,
    kOfferCommandNotSupported = 0xFF,
};

// Content response statuses.
enum ContentStatus : uint8_t { kContentSuccess = 0, kContentWriteError = 2 };

// Content packet flags (CFU FLAG_FIRST_BLOCK and FLAG_LAST_BLOCK).
constexpr uint8_t kFirstBlock = 0x80;
constexpr uint8_t kLastBlock = 0x40;

// Offers per image while the device answers "skip".
constexpr int kOfferRounds = 4;
// Percent points an accepted (or failed) offer adds.
constexpr int kOfferPercent = 6;
// Progress steps over one image's records.
constexpr size_t kProgressSteps = 93;

const char* OfferStatusName(int status) {
    switch (status) {
        case kOfferSkip:
            return "skip";
        case kOfferAccept:
            return "accept";
        case kOfferReject:
            return "reject";
        case kOfferBusy:
            return "busy";
        case kOfferCommandReady:
            return "command ready";
        case kOfferCommandNotSupported:
            return "command not supported";
        default:
            return "unknown";
    }
}

// The CFU protocol's content response statuses, for the debug texts.
const char* ContentStatusName(uint8_t status) {
    switch (status) {
        case 0x00:
            return "success";
        case 0x01:
            return "error prepare";
        case 0x02:
            return "error write";
        case 0x03:
            return "error complete";
        case 0x04:
            return "error verify";
        case 0x05:
            return "error CRC";
        case 0x06:
            return "error signature";
        case 0x07:
            return "error version";
        case 0x08:
            return "swap pending";
        case 0x09:
            return "error invalid address";
        case 0x0A:
            return "error no offer";
        case 0x0B:
            return "error invalid";
        default:
            return "unknown";
    }
}

void Trace(const std::string& text) {
    platform::DebugOutput("selvrin: " + text + "\n");
}

}  // namespace

CDownloadProcedure::CDownloadProcedure(std::unique_ptr<IHidDevice> device,
                                       const StoredFilter& filter, const CCFUImageMgr& images)
    : filter_(filter), images_(images), device_(std::move(device)), sendQueue_(*device_) {
    // The slot gets the filter's ids now, and CheckReports sets them again once they are resolved
    // from the interface.
    responses_.SetReportIds(Entry(kEntryOfferResponse).reportId,
                            Entry(kEntryContentResponse).reportId);
    (void)device_->SetReportHandler(
        [this](const uint8_t* bytes, uint16_t length) { responses_.OnReport(bytes, length); });
}

// The report handler captures this, so it is removed before the members go. Since responses_ is
// declared before device_, it is also destroyed after it.
CDownloadProcedure::~CDownloadProcedure() {
    EnableTransport(false);
    device_->Close();
    device_->ClearReportHandler();
}

// When the report check fails the interface is still open, and the caller has to call Close, as
// OpenEndPoint does.
int CDownloadProcedure::Open(const std::u16string& path) {
    if (device_->Open(path) != 0) {
        Trace("open endpoint: the interface cannot be opened");
        return 1;
    }
    if (CheckReports() != 0) {
        Trace("open endpoint: a CFU report is missing on the interface");
        return 1;
    }
    return 0;
}

int CDownloadProcedure::Close() {
    EnableTransport(false);
    device_->Close();
    handle_ = -1;
    return 0;
}

int CDownloadProcedure::CheckReports() {
    if (filter_.filterMode != 0) {
        for (int role = kEntryVersionReport; role < kEntryRoleCount; ++role) {
            // Works on a copy, so an entry that cannot be resolved keeps its stored values.
            // Entries resolved earlier in the loop stay updated even when a later one fails.
            ReportFilterEntry entry = filter_.constraint.entries[role];
            if (!device_->GetReportInfo(entry)) {
                return 1;
            }
            filter_.constraint.entries[role] = entry;
        }
    }
    // Resolving may have changed the response ids, and the slot would otherwise go on matching the
    // old ones.
    responses_.SetReportIds(Entry(kEntryOfferResponse).reportId,
                            Entry(kEntryContentResponse).reportId);
    return 0;
}

// Makes a single read attempt. The output is written only once the length check has passed:
// results 1 and 2 leave the caller's report untouched, while result 3 has already overwritten it.
int CDownloadProcedure::QueryFirmwareVersion(CfuVersionReport& report) {
    const ReportFilterEntry& entry = Entry(kEntryVersionReport);
    if (entry.reportLength == 0) {
        return 1;  // no room even for the report id
    }
    std::vector<uint8_t> buffer(entry.reportLength, 0);
    // A HID feature read takes the wanted report's id in the first byte of the buffer.
    buffer[0] = entry.reportId;
    if (device_->GetFeature(buffer.data(), entry.reportLength) != 0) {
        Trace("read version report: the feature read failed");
        return 1;
    }
    if (buffer.size() < kCfuVersionReportBytes) {
        Trace("read version report: shorter than 61 bytes");
        return 2;
    }
    std::memcpy(&report, buffer.data(), sizeof report);
    const CfuVersionComponent& first = report.components[0];
    // Both words must be zero for the report to count as unanswered. A version of 0 with nonzero
    // properties still passes.
    if (ReadU32Le(first.version) == 0 && ReadU32Le(first.properties) == 0) {
        Trace("read version report: no version for the first component");
        return 3;
    }
    return 0;
}

int CDownloadProcedure::GetFirmwareVersion(CfuVersionReport& report) {
    if (CheckReports() != 0) {
        return 1;
    }
    // Under mode 0 a failed read is repeated up to twice, and the loop stops at the first success.
    // If all reads fail, the result of the last one is returned.
    const int reads = GetCfuMode() == 0 ? 3 : 1;
    int result = 1;
    for (int i = 0; i < reads && result != 0; ++i) {
        result = QueryFirmwareVersion(report);
    }
    return result;
}

int CDownloadProcedure::GetDeviceDescription(uint8_t* buffer) {
    CfuVersionReport report{};
    if (GetFirmwareVersion(report) != 0) {
        return 2;
    }
    // The count and the rest of the version header, as received.
    buffer[1] = report.componentCount;
    std::memcpy(buffer + 2, report.headerRest, sizeof report.headerRest);
    // The count byte comes from the device and can be as high as 255, so the loop is capped at the
    // size of the components array. The count copied to the buffer above stays uncapped.
    const int count = std::min<int>(report.componentCount, kCfuMaxComponents);
    const int mode = GetCfuMode();
    for (int i = 0; i < count; ++i) {
        const CfuVersionComponent& component = report.components[i];
        const FirmwareVersionFields fields = DecodeFirmwareVersion(ReadU32Le(component.version), mode);
        // Entries are 20 bytes each after a 5-byte header: four 32-bit version fields, then the
        // properties. Component 2 therefore starts at byte 45 and its properties at byte 61.
        uint8_t* entry = buffer + 5 + 20 * i;
        const int32_t values[4] = {fields.a, fields.b, fields.d, fields.c};
        std::memcpy(entry, values, sizeof(values));
        std::memcpy(entry + 16, component.properties, sizeof component.properties);
    }
    return 0;
}

int CDownloadProcedure::SetStatusCallback(CfuUpdateStatusCallback callback) {
    if (callback_ != nullptr) {
        return 1;
    }
    callback_ = callback;
    return 0;
}

void CDownloadProcedure::ClearStatusCallback() {
    callback_ = nullptr;
}

// Reading starts before the queue and stops after it, so the queue is not running while nothing
// reads the responses.
void CDownloadProcedure::EnableTransport(bool enable) {
    if (enable) {
        device_->EnableRead(true);
        sendQueue_.Enable(true);
    } else {
        sendQueue_.Enable(false);
        device_->EnableRead(false);
    }
}

void CDownloadProcedure::AddPercent(int points) {
    // The sum is an int and is capped before it is narrowed: 98 + 6 gives 104, stored as 100.
    status_.percent = static_cast<uint8_t>(std::min(100, status_.percent + points));
}

// Calls the callback synchronously, so the update stands still until it returns. The status is
// stored even when no callback is set.
void CDownloadProcedure::ReportStatus(int status) {
    status_.status = static_cast<uint32_t>(status);
    if (callback_ != nullptr) {
        callback_(handle_, status_);
    }
}

int CDownloadProcedure::StartUpdate() {
    if (const int result = GetFirmwareVersion(versionReport_); result != 0) {
        return result;
    }
    // The low two bits of the first component's first property byte give the current bank. Bank 0
    // selects images for bank 1, and any other value selects bank 0: a byte of 0x05 masks to 1, so
    // bank 0 is written.
    const int currentBank = versionReport_.components[0].properties[0] & 3;
    const int bank = currentBank == 0 ? 1 : 0;
    std::vector<std::shared_ptr<const CCFUImage>> images;
    if (const int result = images_.SelectImagesForBank(bank, images); result != CFU_OK) {
        Trace(std::string("select images: ") + CfuResultName(result));
        return result;
    }
    // Packets that would not fit their reports are never cut: refuse before writing anything.
    if (Entry(kEntryOffer).reportLength < kCfuOfferPacketBytes) {
        Trace("send offer: the offer report is shorter than 17 bytes");
        return CFU_ERR_FAILED;
    }
    if (Entry(kEntryContent).reportLength < kCfuContentPacketBytes) {
        Trace("send content: the content report is shorter than 61 bytes");
        return CFU_ERR_CONTENT_SEND;
    }
    // Progress restarts here, after the checks above, which return their error without calling the
    // status callback.
    status_ = {};
    int firstFailure = CFU_OK;
    for (const std::shared_ptr<const CCFUImage>& image : images) {
        // Each round is a whole SendOffer call with its own retries. With a try count of 3, a
        // device that twice stays silent and then answers skip in every round gets 12 offer
        // writes.
        for (int round = 0; round < kOfferRounds; ++round) {
            int offerStatus = kOfferSkip;
            const int result = SendOffer(image->GetOffer(), offerStatus);
            if (result != CFU_OK) {
                AddPercent(kOfferPercent);
                ReportStatus(result);
                // A failed offer ends the whole update, including the images not yet reached. The
                // callback has just heard this failure, but an earlier image's content failure
                // takes precedence as the return value.
                return firstFailure != CFU_OK ? firstFailure : result;
            }
            if (offerStatus == kOfferAccept || offerStatus == kOfferCommandReady) {
                AddPercent(kOfferPercent);
                ReportStatus(CFU_OK);
                break;
            }
            // Skipped: offer again; after the last round the content goes anyway.
        }
        const int result = SendContent(image->GetRecords());
        if (result != CFU_OK) {
            ReportStatus(result);
            if (firstFailure == CFU_OK) {
                firstFailure = result;
            }
            // A content failure gives up this image only, and the next one is still offered. The
            // first such failure is kept so that a later success cannot hide it.
            continue;
        }
        status_.percent = 100;
        ReportStatus(CFU_OK);
    }
    return firstFailure;
}

// Sends one offer and repeats it when the device is busy or silent, until the tries run out. Other
// answers end the loop at once. The output status is written only for skip, accept and command
// ready, so the caller must initialise it.
int CDownloadProcedure::SendOffer(const std::array<uint8_t, kCfuOfferBytes>& offer,
                                  int& offerStatus) {
    const ReportFilterEntry& entry = Entry(kEntryOffer);
    CfuOfferPacket offerPacket{};
    offerPacket.reportId = entry.reportId;
    std::memcpy(offerPacket.offer, offer.data(), sizeof offerPacket.offer);
    const CfuUpdateConfig config = GetCfuUpdateConfig();
    // Clears the bit as well as setting it, so the configuration overrides whatever the offer file
    // holds. With bit 0x04 switched off, 0x84 becomes 0x80. Only the packet's copy changes, never
    // the shared image.
    auto setBit = [](uint8_t& byte, uint8_t bit, bool on) {
        byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
    };
    setBit(offerPacket.offer[kCfuOfferForceResetByte], kCfuOfferForceResetBit,
           config.forceImmediateReset != 0);
    setBit(offerPacket.offer[kCfuOfferIgnoreVersionByte], kCfuOfferIgnoreVersionBit,
           config.forceIgnoreVersion != 0);
    setBit(offerPacket.offer[kCfuOfferConfigByte10], kCfuOfferConfigByte10Bit,
           config.offerByte10Bit2 != 0);
    // The report may be longer than the command; the rest stays zero.
    std::vector<uint8_t> packet(entry.reportLength, 0);
    // Relies on StartUpdate having refused an offer report too short for this packet.
    std::memcpy(packet.data(), &offerPacket, sizeof offerPacket);

    const int tries = GetCfuTryCount();
    for (int left = tries; left > 0; --left) {
        // Must come before the write: the answer can arrive on the read thread before the wait
        // begins, and clearing later could discard it. It also drops a late answer to the previous
        // try.
        responses_.Clear();
        if (device_->SetOutputReport(packet.data(), entry.reportLength) != 0) {
            Trace("send offer: the write failed");
            return CFU_ERR_FAILED;
        }
        int status = 0;
        if (!responses_.WaitOffer(GetCfuResponseTimeoutMs(), status)) {
            if (left > 1) {
                continue;
            }
            Trace("send offer: no response");
            return CFU_ERR_OFFER_TIMEOUT;
        }
        switch (status) {
            case kOfferSkip:
            case kOfferAccept:
            case kOfferCommandReady:
                offerStatus = status;
                return CFU_OK;
            case kOfferReject:
                Trace("send offer: device rejected the offer");
                return CFU_ERR_OFFER_REJECTED;
            case kOfferCommandNotSupported:
                Trace("send offer: command not supported");
                return CFU_ERR_OFFER_NOT_SUPPORTED;
            case kOfferBusy:
                if (left > 1) {
                    // Inside the switch this continues the for loop, so the offer is sent again
                    // and uses up one try.
                    continue;
                }
                Trace("send offer: device busy");
                return CFU_ERR_OFFER_BUSY;
            default:
                Trace("send offer: unknown status " + std::to_string(status) + " (" +
                      OfferStatusName(status) + ")");
                return CFU_ERR_OFFER_STATUS_UNKNOWN;
        }
    }
    return CFU_ERR_OFFER_TIMEOUT;  // only with no tries at all
}

// Sends the records in order, each one only after the device has accepted the one before.
// Timeouts, stale answers and most error statuses resend the same packet, while a failed write or
// a write error status ends the image at once.
int CDownloadProcedure::SendContent(const std::vector<CfuPayloadRecord>& records) {
    if (records.empty()) {
        return CFU_OK;
    }
    const ReportFilterEntry& entry = Entry(kEntryContent);
    // Progress moves once every step records: 930 records give a step of 10. Below 93 records the
    // division gives 0, and the minimum of 1 keeps the modulo below from dividing by zero.
    const size_t step = std::max<size_t>(1, records.size() / kProgressSteps);
    const uint32_t baseAddress = records[0].address;
    const int tries = GetCfuTryCount();
    std::vector<uint8_t> packet(entry.reportLength, 0);
    // Starts at 0 for each image and advances only after an accepted record, so every resend
    // carries the same number. Being 16 bits wide, it wraps to 0 after 65535.
    uint16_t sequence = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        // Rounding down the step can give more than 93 steps: 200 records give a step of 2 and 99
        // steps. The limit stops the count at 99, leaving 100 for the finished image.
        if (k > 0 && k % step == 0 && status_.percent < 99) {
            AddPercent(1);
            ReportStatus(CFU_OK);
        }
        const CfuPayloadRecord& record = records[k];
        CfuContentPacket content{};
        content.reportId = entry.reportId;
        if (k == 0) {
            content.flags |= kFirstBlock;
        }
        if (k + 1 == records.size()) {
            content.flags |= kLastBlock;  // a one-record image is first and last block at once
        }
        content.length = record.length;
        WriteU16Le(content.sequence, sequence);
        // Addresses go out relative to the first record: with a base of 0x1000, a record at 0x1034
        // is sent as 0x34. Loading refuses addresses below the first, so the subtraction cannot
        // wrap.
        WriteU32Le(content.address, record.address - baseAddress);
        // Copies the full data field whatever the record's length; the length byte tells the
        // device how much of it counts.
        std::memcpy(content.data, record.data, sizeof content.data);
        std::fill(packet.begin(), packet.end(), 0);
        std::memcpy(packet.data(), &content, sizeof content);

        int result = CFU_OK;
        bool accepted = false;
        for (int left = tries; left > 0 && !accepted; --left) {
            // Cleared before the write for the same reason as in SendOffer.
            responses_.Clear();
            if (device_->SetOutputReport(packet.data(), entry.reportLength) != 0) {
                Trace("send content: the write of record " + std::to_string(k) + " failed");
                return CFU_ERR_CONTENT_SEND;
            }
            uint8_t status = 0;
            switch (responses_.WaitContent(sequence, GetCfuResponseTimeoutMs(), status)) {
                case CfuResponseSlot::ContentWait::TimedOut:
                    result = CFU_ERR_CONTENT_TIMEOUT;
                    if (left == 1) {
                        Trace("send content: no response to record " + std::to_string(k));
                        ReportStatus(result);
                        return result;
                    }
                    break;
                case CfuResponseSlot::ContentWait::StaleOnly:
                    // Kept as the outcome in case the tries run out; a later try may still replace
                    // it or succeed.
                    result = CFU_ERR_CONTENT_SEQUENCE;
                    break;
                case CfuResponseSlot::ContentWait::Answered:
                    if (status == kContentSuccess) {
                        accepted = true;
                    } else if (status == kContentWriteError) {
                        Trace("send content: write error at record " + std::to_string(k));
                        ReportStatus(CFU_ERR_CONTENT_WRITE);
                        return CFU_ERR_CONTENT_WRITE;
                    } else {
                        Trace("send content: record " + std::to_string(k) + " answered status " +
                              std::to_string(status) + " (" + ContentStatusName(status) + ")");
                        result = CFU_ERR_CONTENT_STATUS;
                    }
                    break;
            }
        }
        // Reached without acceptance when the last try brought a stale answer or another error
        // status. A timeout on the last try has returned above.
        if (!accepted) {
            Trace("send content: record " + std::to_string(k) + " given up, " +
                  CfuResultName(result));
            ReportStatus(result);
            return result;
        }
        ++sequence;
    }
    return CFU_OK;
}
