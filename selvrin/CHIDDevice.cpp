/*
 * Runs transfers on one HID interface and reads its input reports in the background. Open obtains
 * the device, and EnableRead starts a thread that holds its own reference to it and passes what it
 * reads through Deliver to the handler. Output and feature transfers run on the calling thread and
 * need an open device. handlerMutex_ covers only the handler, so device_ and reading_ rely on
 * their callers sharing one thread.
 */
#include "selvrin/CHIDDevice.h"

#include <algorithm>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"

namespace {

using platform::hid::HidReportType;
using platform::hid::HidTransferStatus;

// The read thread waits only on the device and its stop event, so it ends at once.
constexpr int kReadStopBoundMs = 1000;
// After a read error the thread waits before reading again, longer each time, so a broken
// interface costs no processor time; it ends after this many errors in a row.
constexpr int kFirstReadBackOffMs = 10;
constexpr int kLongestReadBackOffMs = 200;
// The waits run 10, 20, 40, 80, 160 and then 200 ms, so 50 errors in a row include 49 waits, about
// 9.1 seconds in all, before the thread ends.
constexpr int kReadErrorsBeforeEnd = 50;
// The largest input report the read thread takes (the system reads 255 bytes at a time).
constexpr size_t kReadBufferBytes = 255;

// Folds every failure into 2, the value the transfers also return for a missing device or an empty
// buffer, so callers can't tell these apart.
int ToResult(HidTransferStatus status) {
    return status == HidTransferStatus::Success ? 0 : 2;
}

}  // namespace

// Members are destroyed in reverse order, so handler_ and its mutex would go before readThread_;
// Close must stop the thread while both still exist.
CHIDDevice::~CHIDDevice() {
    Close();
}

// Stores the path even when opening fails; a failed open also leaves device_ null, dropping an
// earlier device.
int CHIDDevice::Open(const std::u16string& path) {
    path_ = path;
    device_ = platform::hid::HidDevice::Open(platform::Utf8FromUtf16(path),
                                             platform::hid::HidAccess::ReadWrite);
    return device_ ? 0 : 1;
}

bool CHIDDevice::IsOpen() const {
    return device_ != nullptr && device_->IsOpen();
}

// Returns 1 when nothing changes or no device is open. reading_ holds the requested state, not the
// thread's: after the thread ends on its own, EnableRead(false) must come before a new start.
int CHIDDevice::EnableRead(bool enable) {
    if (enable == reading_) {
        return 1;
    }
    if (enable) {
        if (!device_) {
            return 1;
        }
        reading_ = true;
        if (!readThread_.Start([this](platform::Event& stop) { ReadThreadProc(stop); })) {
            platform::DebugOutput("selvrin: read thread not started\n");
            reading_ = false;
        }
    } else {
        reading_ = false;
        readThread_.Stop(kReadStopBoundMs);
    }
    return 0;
}

int CHIDDevice::Close() {
    reading_ = false;
    readThread_.Stop(kReadStopBoundMs);
    if (device_) {
        device_->Close();
        device_.reset();
    }
    return 0;
}

// Refuses to replace an installed handler with 1; ClearReportHandler has to come first.
int CHIDDevice::SetReportHandler(ReportHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    if (handler_) {
        return 1;
    }
    handler_ = std::move(handler);
    return 0;
}

// Deliver holds the same mutex during the call, so this waits for a running handler, and the old
// one is not called after it returns.
void CHIDDevice::ClearReportHandler() {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    handler_ = nullptr;
}

int CHIDDevice::SetOutputReport(const uint8_t* bytes, uint16_t length) {
    if (!device_ || bytes == nullptr || length == 0) {
        return 2;
    }
    return ToResult(device_->SetOutputReport({bytes, length}));
}

int CHIDDevice::SetFeature(const uint8_t* bytes, uint16_t length) {
    if (!device_ || bytes == nullptr || length == 0) {
        return 2;
    }
    return ToResult(device_->SetFeature({bytes, length}));
}

int CHIDDevice::GetFeature(uint8_t* buffer, uint16_t length) {
    if (!device_ || buffer == nullptr || length == 0) {
        return 2;
    }
    return ToResult(device_->GetFeature({buffer, length}));
}

// Reads reportType and usage from the entry and fills in reportId and reportLength; on false the
// entry is unchanged.
bool CHIDDevice::GetReportInfo(ReportFilterEntry& entry) {
    if (!device_ || entry.reportType > kReportTypeFeature) {
        return false;
    }
    const auto preparsed = device_->PreparsedData();
    if (!preparsed) {
        return false;
    }
    const auto type = static_cast<HidReportType>(entry.reportType);
    std::vector<platform::hid::HidValueCaps> found;
    if (preparsed->GetSpecificValueCaps(type, 0, 0, entry.usage, found) !=
            platform::hid::HidPStatus::Success ||
        found.empty()) {
        return false;
    }
    const platform::hid::HidCaps& caps = preparsed->Caps();
    // The first capability found supplies the id, while the length is the interface's figure for
    // the whole report type, not for this one report.
    entry.reportId = found.front().reportId;
    entry.reportLength = entry.reportType == kReportTypeInput     ? caps.inputReportByteLength
                         : entry.reportType == kReportTypeFeature ? caps.featureReportByteLength
                                                                  : caps.outputReportByteLength;
    return true;
}

// The handler runs with the mutex held, so it must not set or clear the handler on this device:
// std::mutex is not recursive.
void CHIDDevice::Deliver(const uint8_t* bytes, uint16_t length) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    if (handler_) {
        handler_(bytes, length);
    }
}

void CHIDDevice::ReadThreadProc(platform::Event& stop) {
    // The thread's own reference keeps the device object alive even if device_ is reset meanwhile.
    const std::shared_ptr<platform::hid::HidDevice> device = device_;
    // At least 255 bytes, more when the device declares longer input reports: 1024 declared gives
    // 1024.
    std::vector<uint8_t> buffer(
        std::max<size_t>(kReadBufferBytes, device->Caps().inputReportByteLength));
    int errorsInRow = 0;
    int backOffMs = kFirstReadBackOffMs;
    while (!stop.IsSet()) {
        size_t bytesRead = 0;
        // Clears the previous report, so a shorter one is not followed by old bytes.
        std::fill(buffer.begin(), buffer.end(), 0);
        const HidTransferStatus status =
            device->Read(buffer, bytesRead, platform::kInfinite, &stop);
        switch (status) {
            case HidTransferStatus::Success:
                errorsInRow = 0;
                backOffMs = kFirstReadBackOffMs;
                Deliver(buffer.data(), static_cast<uint16_t>(std::min(bytesRead, buffer.size())));
                break;
            case HidTransferStatus::Disconnected:
                // The end of input: the handler learns it from a delivery without bytes.
                Deliver(nullptr, 0);
                return;
            case HidTransferStatus::Stopped:
            case HidTransferStatus::Closed:
                return;
            default:
                if (++errorsInRow >= kReadErrorsBeforeEnd) {
                    platform::DebugOutput("selvrin: read thread ends after repeated read errors\n");
                    return;
                }
                // Waiting on the stop event too lets a stop request cut the back-off short.
                if (platform::SleepMs(static_cast<uint32_t>(backOffMs), &stop)) {
                    return;
                }
                backOffMs = std::min(backOffMs * 2, kLongestReadBackOffMs);
                break;
        }
    }
}
