/*
 * Opens a HID interface by path, loads the layout of its reports, moves raw reports in and out,
 * and decodes input reports into usage records. A transfer or a wait for the exchange turn runs
 * between BeginUse and EndUse; Close refuses new users, wakes the present ones through stopEvent_
 * and waits for them before it lets go of the share. handleLock_ guards share_, users_ and
 * closing_ and is not held during I/O. The layout and records are outside that lock, so they must
 * not be used while the endpoint is being opened or closed.
 */
#include "ondrel/device_io/HidEndpoint.h"

#include <algorithm>
#include <span>

#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/HidPathShare.h"
#include "platform/base/Utf.h"
#include "platform/hid/HidEnumeration.h"

using platform::hid::HidAccess;
using platform::hid::HidPStatus;
using platform::hid::HidReportType;
using platform::hid::HidTransferStatus;

CHidEndpoint::CHidEndpoint() = default;

CHidEndpoint::~CHidEndpoint() {
    Close();
    FreeInterfaceList();
}

bool CHidEndpoint::BeginEnumeration() {
    cursor_ = 0;
    int count = 0;
    return EnumerateHidInterfaces(*this, &count) == 1;
}

// BeginEnumeration must come first, as it fills the list and rewinds the cursor. The returned
// pointer is into the list and lasts until the next enumeration or FreeInterfaceList; null marks
// the end.
const wchar_t* CHidEndpoint::NextInterfacePath() {
    if (!hasInterfaceList_ || cursor_ >= static_cast<uint32_t>(interfaceCount_) ||
        cursor_ >= interfacePaths_.size()) {
        return nullptr;
    }
    return interfacePaths_[cursor_++].c_str();
}

void CHidEndpoint::FreeInterfaceList() {
    interfacePaths_.clear();
    hasInterfaceList_ = false;
}

// The old list is dropped first, so a failed listing leaves an empty one. Finding no interfaces is
// still a success: the result is 1 with a count of 0.
int EnumerateHidInterfaces(CHidEndpoint& endpoint, int* count) {
    endpoint.interfacePaths_.clear();
    endpoint.hasInterfaceList_ = false;
    endpoint.interfaceCount_ = 0;
    if (count) {
        *count = 0;
    }
    std::vector<std::string> paths;
    if (!platform::hid::ListHidInterfacePaths(paths)) {
        return 0;
    }
    for (const std::string& path : paths) {
        endpoint.interfacePaths_.push_back(platform::WideFromUtf8(path));
    }
    endpoint.hasInterfaceList_ = true;
    endpoint.interfaceCount_ = static_cast<int>(endpoint.interfacePaths_.size());
    if (count) {
        *count = endpoint.interfaceCount_;
    }
    return 1;
}

// Path and access flags are kept so that Reopen can repeat the opening. A null path counts as
// empty. A path over kMaxPathChars also clears the stored one, so a later Reopen cannot go back to
// the previous device.
int CHidEndpoint::Open(const wchar_t* path, int read, int write, int overlapped,
                       int shareReadOnly) {
    readAccess_ = read;
    writeAccess_ = write;
    overlapped_ = overlapped;
    shareReadOnly_ = shareReadOnly;
    const std::wstring_view text = path ? std::wstring_view(path) : std::wstring_view();
    if (text.size() > kMaxPathChars) {
        Close();
        devicePath_.clear();
        return 0;
    }
    devicePath_ = std::wstring(text);
    return Reopen();
}

int CHidEndpoint::Reopen() {
    Close();
    const uint8_t access = static_cast<uint8_t>((readAccess_ ? 1 : 0) | (writeAccess_ ? 2 : 0));
    std::shared_ptr<CHidPathShare> share = CHidPathShare::Open(
        platform::Utf8FromWide(devicePath_), static_cast<HidAccess>(access), sharedPerPath_);
    if (!share) {
        return 0;
    }
    {
        // Set before LoadCaps runs, because that reaches the device through Handle() and so needs
        // share_. If the layout cannot be loaded, the Close below takes the share away again.
        std::lock_guard<std::mutex> guard(handleLock_);
        share_ = std::move(share);
    }
    if (!LoadCaps()) {
        Close();
        return 0;
    }
    return 1;
}

int CHidEndpoint::LoadCaps() {
    std::shared_ptr<platform::hid::HidDevice> device = Handle();
    if (!device) {
        return 0;
    }
    preparsed_ = device->PreparsedData();
    attributes_ = device->Attributes();
    caps_ = preparsed_->Caps();
    // Input, output, feature: the order must match the values of HidReportType, since the loop
    // uses one index for both.
    const uint16_t lengths[3] = {caps_.inputReportByteLength, caps_.outputReportByteLength,
                                 caps_.featureReportByteLength};
    for (int type = 0; type < 3; ++type) {
        const auto reportType = static_cast<HidReportType>(type);
        ReportGroup& group = groups_[type];
        group.reportBuffer.assign(lengths[type], 0);
        group.buttonCaps = preparsed_->ButtonCaps(reportType);
        group.valueCaps = preparsed_->ValueCaps(reportType);
        group.records.clear();
        for (const auto& cap : group.buttonCaps) {
            HidUsageRecord record;
            record.isButton = 1;
            record.status = static_cast<uint32_t>(HidPStatus::Success);
            record.usagePage = cap.usagePage;
            record.usageMin = cap.usageMin;
            record.usageMax = cap.isRange ? cap.usageMax : cap.usageMin;
            record.listLength = preparsed_->MaxUsageListLength(reportType, cap.usagePage);
            record.usageList.assign(record.listLength, 0);
            record.reportId = cap.reportId;
            group.records.push_back(std::move(record));
        }
        for (const auto& cap : group.valueCaps) {
            const uint32_t last = cap.isRange ? cap.usageMax : cap.usageMin;
            // Each value usage gets its own record because values are fetched one usage at a time:
            // a range of 0x30 to 0x32 makes three. The counter is 32 bits wide so that a range
            // ending at 0xFFFF still ends the loop.
            for (uint32_t usage = cap.usageMin; usage <= last; ++usage) {
                HidUsageRecord record;
                record.status = static_cast<uint32_t>(HidPStatus::Success);
                record.usagePage = cap.usagePage;
                record.usageMin = usage;
                record.reportId = cap.reportId;
                group.records.push_back(std::move(record));
            }
        }
    }
    interfaceNumber_ = ParseInterfaceFromPath(devicePath_);
    collectionNumber_ = ParseCollectionFromPath(devicePath_);
    return 1;
}

// Pointers obtained from Records() are invalid after this.
void CHidEndpoint::FreeReportBuffers() {
    for (ReportGroup& group : groups_) {
        group = ReportGroup{};
    }
    preparsed_.reset();
}

// Must not be called by a thread that is itself between BeginUse and EndUse, as it would wait for
// its own use to end.
void CHidEndpoint::Close() {
    std::shared_ptr<CHidPathShare> share;
    {
        std::unique_lock<std::mutex> guard(handleLock_);
        // The counter goes up before the event is set, so no new user can enter once the present
        // ones are being woken. The wait releases handleLock_, which EndUse needs to bring users_
        // down.
        ++closing_;
        stopEvent_.Set();
        idle_.wait(guard, [this] { return users_ == 0; });
        share = std::move(share_);
    }
    // This endpoint's transfers have ended. The handle closes with the share's last user: here
    // for a handle of our own, later for one other endpoints still share.
    share.reset();
    FreeReportBuffers();
    std::lock_guard<std::mutex> guard(handleLock_);
    // A stop meant for this close must not end the transfers of the next opening.
    if (--closing_ == 0) {
        // Closes may overlap: the first to finish takes closing_ from 2 to 1 and leaves the event
        // set for the other.
        stopEvent_.ResetEvent();
    }
}

// A non-null result must be matched by one EndUse, or Close waits for ever; null needs none. The
// returned pointer keeps the share alive during the transfer.
std::shared_ptr<CHidPathShare> CHidEndpoint::BeginUse() {
    std::lock_guard<std::mutex> guard(handleLock_);
    if (!share_ || closing_ > 0) {
        return nullptr;
    }
    ++users_;
    return share_;
}

void CHidEndpoint::EndUse() {
    std::lock_guard<std::mutex> guard(handleLock_);
    --users_;
    idle_.notify_all();
}

std::shared_ptr<platform::hid::HidDevice> CHidEndpoint::Handle() const {
    std::lock_guard<std::mutex> guard(handleLock_);
    return share_ ? share_->Device() : nullptr;
}

CHidEndpoint::ExchangeTurn::ExchangeTurn(std::shared_ptr<CHidPathShare> share)
    : share_(std::move(share)) {}

CHidEndpoint::ExchangeTurn::~ExchangeTurn() {
    if (share_) {
        share_->EndExchange();
    }
}

// The source is left empty, so its destructor does not end an exchange that now belongs to the new
// object.
CHidEndpoint::ExchangeTurn::ExchangeTurn(ExchangeTurn&& other) noexcept
    : share_(std::move(other.share_)) {}

CHidEndpoint::ExchangeTurn& CHidEndpoint::ExchangeTurn::operator=(ExchangeTurn&& other) noexcept {
    if (this != &other) {
        if (share_) {
            share_->EndExchange();
        }
        share_ = std::move(other.share_);
    }
    return *this;
}

CHidEndpoint::ExchangeTurn CHidEndpoint::WaitExchangeTurn() {
    std::shared_ptr<CHidPathShare> share = BeginUse();
    if (!share) {
        return {};
    }
    // A user while it waits, so a close wakes it and waits for it to leave.
    const bool turn = share->BeginExchange(stopEvent_);
    // The use ends here but the turn goes on: Close does not wait for the turn's holder, who keeps
    // the share alive through the turn and can ask HoldsTurn whether it still belongs to this
    // endpoint.
    EndUse();
    return turn ? ExchangeTurn(std::move(share)) : ExchangeTurn();
}

// False once this endpoint is closing or has another share, even though the turn still holds the
// old one.
bool CHidEndpoint::HoldsTurn(const ExchangeTurn& turn) const {
    std::lock_guard<std::mutex> guard(handleLock_);
    return turn.share_ && turn.share_ == share_ && closing_ == 0;
}

int CHidEndpoint::ExchangesWaiting() const {
    std::lock_guard<std::mutex> guard(handleLock_);
    return share_ ? share_->WaitingExchanges() : 0;
}

HidUsageRecord* CHidEndpoint::Records(HidReportType type) {
    return groups_[static_cast<int>(type)].records.data();
}

uint32_t CHidEndpoint::RecordCount(HidReportType type) const {
    return static_cast<uint32_t>(groups_[static_cast<int>(type)].records.size());
}

// A timeout, a stop by Close, an error and a null buffer all return 0. The byte count is stored
// even after a failed read, whereas WriteReport stores one only on success.
int CHidEndpoint::ReadReport(uint8_t* buffer, uint32_t length, uint32_t* bytes, int timeoutMs) {
    if (bytes) {
        *bytes = 0;
    }
    std::shared_ptr<CHidPathShare> share = BeginUse();
    if (!share) {
        return 0;
    }
    size_t read = 0;
    HidTransferStatus status = HidTransferStatus::Closed;
    if (buffer) {
        status = share->Device()->Read(std::span<uint8_t>(buffer, length), read, timeoutMs,
                                       &stopEvent_);
    }
    EndUse();
    if (bytes) {
        *bytes = static_cast<uint32_t>(read);
    }
    return status == HidTransferStatus::Success ? 1 : 0;
}

int CHidEndpoint::WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* bytes,
                              int timeoutMs) {
    if (bytes) {
        *bytes = 0;
    }
    std::shared_ptr<CHidPathShare> share = BeginUse();
    if (!share) {
        return 0;
    }
    HidTransferStatus status = HidTransferStatus::Closed;
    if (buffer) {
        status = share->Device()->Write(std::span<const uint8_t>(buffer, length), timeoutMs,
                                        &stopEvent_);
    }
    EndUse();
    if (bytes && status == HidTransferStatus::Success) {
        *bytes = length;
    }
    return status == HidTransferStatus::Success ? 1 : 0;
}

// Updates the records whose report ID equals the report's first byte and leaves the others as they
// were. If a value cannot be read it returns false at once: matching records before it are already
// updated, those after it are not.
bool CHidEndpoint::DecodeInputUsages(const uint8_t* report, uint16_t reportLength,
                                     HidReportType reportType, HidUsageRecord* records,
                                     uint32_t recordCount,
                                     const platform::hid::HidPreparsedData* preparsed) {
    if (!report || reportLength == 0 || !preparsed || (!records && recordCount != 0)) {
        return false;
    }
    const std::span<const uint8_t> bytes(report, reportLength);
    bool matched = false;
    for (uint32_t i = 0; i < recordCount; ++i) {
        HidUsageRecord& record = records[i];
        if ((record.reportId & 0xFF) != report[0]) {
            continue;
        }
        matched = true;
        if (record.isButton) {
            // The list may be shorter than the length the record claims when a caller has
            // changed it; never write past what it holds.
            uint32_t length = std::min<uint32_t>(record.listLength,
                                                 static_cast<uint32_t>(record.usageList.size()));
            // GetUsages can change length, so the capacity is kept apart to cap the count it
            // returns.
            const uint32_t room = length;
            const HidPStatus status = preparsed->GetUsages(reportType, record.usagePage, 0,
                                                           record.usageList.data(), length, bytes);
            record.status = static_cast<uint32_t>(status);
            const uint32_t returned =
                status == HidPStatus::Success || status == HidPStatus::BufferTooSmall
                    ? std::min(length, room)
                    : 0;
            // The call asks by usage page, so usages outside this record's range are squeezed out
            // in place. With a range of 1 to 3, a returned 2, 5, 3 becomes 2, 3 and a terminating
            // 0.
            uint32_t kept = 0;
            for (uint32_t k = 0; k < returned; ++k) {
                const uint16_t usage = record.usageList[k];
                if (usage >= static_cast<uint16_t>(record.usageMin) &&
                    usage <= static_cast<uint16_t>(record.usageMax)) {
                    record.usageList[kept++] = usage;
                }
            }
            // A full list gets no terminating zero, so a reader must also stop at the list's
            // length. After a failed call kept is 0 and the list reads as empty.
            if (kept < room) {
                record.usageList[kept] = 0;
            }
        } else {
            uint32_t raw = 0;
            const HidPStatus status =
                preparsed->GetUsageValue(reportType, record.usagePage, 0,
                                         static_cast<uint16_t>(record.usageMin), raw, bytes);
            if (status != HidPStatus::Success) {
                record.status = static_cast<uint32_t>(status);
                return false;
            }
            // A value record reuses the button fields: usageMax holds the raw value, and
            // listLength the scaled one as unsigned bits, so -5 is stored as 0xFFFFFFFB.
            record.usageMax = raw;
            int32_t scaled = 0;
            const HidPStatus scaledStatus = preparsed->GetScaledUsageValue(
                reportType, record.usagePage, 0, static_cast<uint16_t>(record.usageMin), scaled,
                bytes);
            record.status = static_cast<uint32_t>(scaledStatus);
            // A failed scaling does not end the decoding: the raw value is new, listLength keeps
            // what it held before, and status tells the reader.
            if (scaledStatus == HidPStatus::Success) {
                record.listLength = static_cast<uint32_t>(scaled);
            }
        }
        record.decoded = 1;
    }
    // A report no record describes decoded nothing: the records still hold an earlier report's
    // usages, and a caller that went on would act on that report a second time.
    return matched;
}
