#include "ondrel/device_io/HidEndpoint.h"

#include <algorithm>
#include <span>

#include "ondrel/device_io/DevicePath.h"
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
    std::shared_ptr<platform::hid::HidDevice> device = platform::hid::HidDevice::Open(
        platform::Utf8FromWide(devicePath_), static_cast<HidAccess>(access));
    if (!device) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(handleLock_);
        handle_ = std::move(device);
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

void CHidEndpoint::FreeReportBuffers() {
    for (ReportGroup& group : groups_) {
        group = ReportGroup{};
    }
    preparsed_.reset();
}

void CHidEndpoint::Close() {
    if (readPending_ || writePending_) {
        stopEvent_.Set();
    }
    std::shared_ptr<platform::hid::HidDevice> device;
    {
        std::lock_guard<std::mutex> guard(handleLock_);
        device = std::move(handle_);
    }
    // The handle's own close waits for the transfer the stop event woke, so the buffers are
    // released only once nothing writes into them.
    if (device) {
        device->Close();
    }
    FreeReportBuffers();
    // A stop meant for a transfer that had already ended must not end the next one.
    stopEvent_.ResetEvent();
}

std::shared_ptr<platform::hid::HidDevice> CHidEndpoint::Handle() const {
    std::lock_guard<std::mutex> guard(handleLock_);
    return handle_;
}

HidUsageRecord* CHidEndpoint::Records(HidReportType type) {
    return groups_[static_cast<int>(type)].records.data();
}

uint32_t CHidEndpoint::RecordCount(HidReportType type) const {
    return static_cast<uint32_t>(groups_[static_cast<int>(type)].records.size());
}

int CHidEndpoint::ReadReport(uint8_t* buffer, uint32_t length, uint32_t* bytes, int timeoutMs) {
    readPending_ = 1;
    if (bytes) {
        *bytes = 0;
    }
    std::shared_ptr<platform::hid::HidDevice> device = Handle();
    size_t read = 0;
    HidTransferStatus status = HidTransferStatus::Closed;
    if (device && buffer) {
        status = device->Read(std::span<uint8_t>(buffer, length), read, timeoutMs, &stopEvent_);
    }
    if (bytes) {
        *bytes = static_cast<uint32_t>(read);
    }
    readPending_ = 0;
    return status == HidTransferStatus::Success ? 1 : 0;
}

int CHidEndpoint::WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* bytes,
                              int timeoutMs) {
    writePending_ = 1;
    if (bytes) {
        *bytes = 0;
    }
    std::shared_ptr<platform::hid::HidDevice> device = Handle();
    HidTransferStatus status = HidTransferStatus::Closed;
    if (device && buffer) {
        status = device->Write(std::span<const uint8_t>(buffer, length), timeoutMs, &stopEvent_);
    }
    if (bytes && status == HidTransferStatus::Success) {
        *bytes = length;
    }
    writePending_ = 0;
    return status == HidTransferStatus::Success ? 1 : 0;
}

bool CHidEndpoint::DecodeInputUsages(const uint8_t* report, uint16_t reportLength,
                                     HidReportType reportType, HidUsageRecord* records,
                                     uint32_t recordCount,
                                     const platform::hid::HidPreparsedData* preparsed) {
    if (!report || reportLength == 0 || !preparsed || (!records && recordCount != 0)) {
        return false;
    }
    const std::span<const uint8_t> bytes(report, reportLength);
    for (uint32_t i = 0; i < recordCount; ++i) {
        HidUsageRecord& record = records[i];
        if ((record.reportId & 0xFF) != report[0]) {
            continue;
        }
        if (record.isButton) {
            // The list may be shorter than the length the record claims when a caller has
            // changed it; never write past what it holds.
            uint32_t length = std::min<uint32_t>(record.listLength,
                                                 static_cast<uint32_t>(record.usageList.size()));
            const uint32_t room = length;
            const HidPStatus status = preparsed->GetUsages(reportType, record.usagePage, 0,
                                                           record.usageList.data(), length, bytes);
            record.status = static_cast<uint32_t>(status);
            const uint32_t returned =
                status == HidPStatus::Success || status == HidPStatus::BufferTooSmall
                    ? std::min(length, room)
                    : 0;
            uint32_t kept = 0;
            for (uint32_t k = 0; k < returned; ++k) {
                const uint16_t usage = record.usageList[k];
                if (usage >= static_cast<uint16_t>(record.usageMin) &&
                    usage <= static_cast<uint16_t>(record.usageMax)) {
                    record.usageList[kept++] = usage;
                }
            }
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
            record.usageMax = raw;
            int32_t scaled = 0;
            const HidPStatus scaledStatus = preparsed->GetScaledUsageValue(
                reportType, record.usagePage, 0, static_cast<uint16_t>(record.usageMin), scaled,
                bytes);
            record.status = static_cast<uint32_t>(scaledStatus);
            if (scaledStatus == HidPStatus::Success) {
                record.listLength = static_cast<uint32_t>(scaled);
            }
        }
        record.decoded = 1;
    }
    return true;
}
