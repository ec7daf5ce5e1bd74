/*
 * Opens one top-level collection of a HID interface and carries its reports both ways. Open
 * resolves the path through the backend, parses the report descriptor, picks the collection and,
 * unless access is None, opens a transport. Input arrives on a backend thread through OnInput, is
 * queued under queueLock_ and is taken out by Read; outgoing and feature reports go straight to
 * the transport after a length check. Each transfer holds a TransferScope, which Close relies on
 * to wait until the transport is unused. stateLock_ guards closing and the transfer count,
 * queueLock_ guards the queue and gone_.
 */
#include "platform/hid/HidDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/hid/HidDevicePath.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace platform::hid {

// Counts a transfer in for its whole duration, so Close can wait for the last one to leave.
class HidDevice::TransferScope {
public:
    // Testing closing_ and raising the count under one lock leaves no gap: a transfer is either
    // counted before Close starts waiting or turned away.
    explicit TransferScope(HidDevice& device) : device_(device) {
        std::lock_guard<std::mutex> guard(device_.stateLock_);
        entered_ = !device_.closing_;
        if (entered_) {
            ++device_.activeTransfers_;
        }
    }
    ~TransferScope() {
        if (!entered_) {
            return;
        }
        // Notifying under the lock keeps Close from returning, and the device from being
        // destroyed, while idle_ is still in use here.
        std::lock_guard<std::mutex> guard(device_.stateLock_);
        if (--device_.activeTransfers_ == 0) {
            device_.idle_.notify_all();
        }
    }
    bool Entered() const { return entered_; }

private:
    HidDevice& device_;
    bool entered_ = false;
};

namespace {

// The reason of the last failed open on this thread, as the system's last-error value.
thread_local HidOpenFailure t_lastOpenFailure = HidOpenFailure::None;

std::shared_ptr<HidDevice> OpenFailed(HidOpenFailure failure) {
    t_lastOpenFailure = failure;
    return nullptr;
}

}  // namespace

void SetHidOpenFailure(HidOpenFailure failure) {
    t_lastOpenFailure = failure;
}

HidOpenFailure LastHidOpenFailure() {
    return t_lastOpenFailure;
}

std::shared_ptr<HidDevice> HidDevice::Open(std::string_view path, HidAccess access) {
    // Cleared first, so that a reason left by an earlier open on this thread is not taken below
    // for the backend's answer.
    t_lastOpenFailure = HidOpenFailure::None;
    HidPathParts parts;
    if (!ParseDevicePath(path, parts)) {
        return OpenFailed(HidOpenFailure::NotFound);
    }
    std::shared_ptr<IHidBackend> backend = CurrentHidBackend();
    HidInterfaceRecord record;
    if (!backend->DescribeInterface(parts.instanceId, record)) {
        return OpenFailed(HidOpenFailure::NotFound);
    }
    // The instance alone names the connection; the ids must still agree, so a path edited
    // by hand cannot open another device.
    if (record.vendorId != parts.vendorId || record.productId != parts.productId ||
        record.interfaceNumber != parts.interfaceNumber) {
        return OpenFailed(HidOpenFailure::NotFound);
    }
    HidReportDescriptor descriptor;
    std::string error;
    if (!ParseReportDescriptor(record.reportDescriptor, descriptor, &error)) {
        DebugOutput("hid open " + std::string(path) + ": " + error + "\n");
        return OpenFailed(HidOpenFailure::Failed);
    }
    const size_t count = descriptor.collections.size();
    size_t index = 0;
    // A path without a collection part fits only an interface with exactly one collection; a
    // numbered one needs at least two. With four collections, number 4 gives index 3, while 5 or
    // no number is NotFound.
    if (parts.collectionNumber == 0) {
        if (count != 1) {
            return OpenFailed(HidOpenFailure::NotFound);
        }
    } else {
        if (count < 2 || static_cast<size_t>(parts.collectionNumber) > count) {
            return OpenFailed(HidOpenFailure::NotFound);
        }
        index = static_cast<size_t>(parts.collectionNumber) - 1;
    }

    std::shared_ptr<HidDevice> device(new HidDevice());
    device->path_ = std::string(path);
    device->attributes_ = {record.vendorId, record.productId, record.versionNumber};
    device->access_ = access;
    device->preparsed_ = std::make_shared<HidPreparsedData>(
        std::move(descriptor.collections[index]), descriptor.usesReportIds);
    // Shared ownership keeps the backend alive for this handle even after an override has been
    // replaced.
    device->backend_ = backend;
    // transport_ stays null here, so Read, the send methods and GetFeature answer InvalidArgument
    // on such a handle.
    if (access == HidAccess::None) {
        return device;
    }
    device->transport_ = backend->OpenInterface(record, access, descriptor.usesReportIds);
    if (!device->transport_) {
        // A backend that told no reason leaves None, which would read as success, so it becomes
        // Failed.
        return OpenFailed(t_lastOpenFailure == HidOpenFailure::None ? HidOpenFailure::Failed
                                                                    : t_lastOpenFailure);
    }
    if (HasAccess(access, HidAccess::Read)) {
        // The sinks point at this device; Close stops the transport before it is destroyed.
        HidDevice* self = device.get();
        if (!device->transport_->StartInput(
                [self](std::span<const uint8_t> report) { self->OnInput(report); },
                [self]() { self->OnGone(); })) {
            device->transport_->Close();
            return OpenFailed(HidOpenFailure::Failed);
        }
    }
    return device;
}

// Close stops the transport while the queue, locks and events its sinks use still exist.
HidDevice::~HidDevice() {
    Close();
}

bool HidDevice::IsOpen() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return !closing_;
}

void HidDevice::Close() {
    std::unique_ptr<IHidTransport> transport;
    {
        std::unique_lock<std::mutex> lock(stateLock_);
        if (closing_) {
            return;
        }
        // The flag refuses new transfers and the event wakes the waiting ones. Waiting on idle_
        // releases stateLock_, which the leaving transfers need to count themselves out.
        closing_ = true;
        closingEvent_.Set();
        idle_.wait(lock, [this] { return activeTransfers_ == 0; });
        transport = std::move(transport_);
    }
    if (transport) {
        // Called after stateLock_ is released, so IsOpen on another thread does not wait for the
        // transport to stop.
        transport->Close();
    }
}

void HidDevice::OnInput(std::span<const uint8_t> report) {
    if (report.empty() || !preparsed_->HasReport(HidReportType::Input, report[0])) {
        return;  // another collection's report, or one this descriptor does not declare
    }
    // Every queued report gets the same full length, which Read copies without looking at the
    // size. With a length of 9, a 5-byte report gains four zeros; a longer one is cut to 9.
    std::vector<uint8_t> padded(preparsed_->Caps().inputReportByteLength, 0);
    std::memcpy(padded.data(), report.data(), std::min(report.size(), padded.size()));
    std::lock_guard<std::mutex> guard(queueLock_);
    // When 64 reports are waiting, the next one pushes out the oldest, so a slow reader loses old
    // input rather than new.
    if (queue_.size() >= kInputQueueReports) {
        queue_.pop_front();
    }
    queue_.push_back(std::move(padded));
    inputReady_.Set();
}

// Once gone_ is set, inputReady_ is not reset any more, so each later Read wakes and sees the
// disconnection.
void HidDevice::OnGone() {
    std::lock_guard<std::mutex> guard(queueLock_);
    gone_ = true;
    inputReady_.Set();
}

// Takes the oldest queued report or waits for one. Reports queued before a disconnection are still
// handed out; Disconnected comes only when the queue is empty.
HidTransferStatus HidDevice::Read(std::span<uint8_t> buffer, size_t& bytesRead, int timeoutMs,
                                  Event* stop) {
    bytesRead = 0;
    TransferScope scope(*this);
    if (!scope.Entered()) {
        return HidTransferStatus::Closed;
    }
    const size_t length = preparsed_->Caps().inputReportByteLength;
    if (!transport_ || !HasAccess(access_, HidAccess::Read) || length == 0 ||
        buffer.size() < length) {
        return HidTransferStatus::InvalidArgument;
    }
    IClock& clock = GetClock();
    // A fixed deadline keeps repeated wake-ups from stretching the time-out. With 50 ms starting
    // at 1000 the deadline is 1050; if another reader takes the report and this one wakes at 1030,
    // it waits only 20 ms more.
    const uint64_t deadline = timeoutMs >= 0 ? clock.NowMs() + static_cast<uint64_t>(timeoutMs) : 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            if (!queue_.empty()) {
                std::memcpy(buffer.data(), queue_.front().data(), length);
                queue_.pop_front();
                // Reset under queueLock_, so a report arriving at the same time cannot have its
                // signal wiped out.
                if (queue_.empty() && !gone_) {
                    inputReady_.ResetEvent();
                }
                bytesRead = length;
                return HidTransferStatus::Success;
            }
            if (gone_) {
                return HidTransferStatus::Disconnected;
            }
        }
        int waitMs = kInfinite;
        if (timeoutMs >= 0) {
            const uint64_t now = clock.NowMs();
            // A time-out of 0 skips this return and still checks the events once with a zero wait,
            // so a poll can notice stop or closing.
            if (now >= deadline && timeoutMs != 0) {
                return HidTransferStatus::TimedOut;
            }
            waitMs = static_cast<int>(deadline > now ? deadline - now : 0);
        }
        // The order fixes the meaning of the index: 0 is stop, 1 is closing, 2 is input. Index 2
        // loops back to the queue, since another reader may have emptied it first.
        const int index = WaitForAnyEvent({stop, &closingEvent_, &inputReady_}, waitMs);
        if (index == 0) {
            return HidTransferStatus::Stopped;
        }
        if (index == 1) {
            return HidTransferStatus::Closed;
        }
        if (index < 0) {
            return HidTransferStatus::TimedOut;
        }
    }
}

HidTransferStatus HidDevice::SendReport(HidReportType type, std::span<const uint8_t> report,
                                        int timeoutMs, Event* stop) {
    TransferScope scope(*this);
    if (!scope.Entered()) {
        return HidTransferStatus::Closed;
    }
    if (!transport_ || !HasAccess(access_, HidAccess::Write) || report.empty() ||
        report.size() > preparsed_->ReportByteLength(type)) {
        return HidTransferStatus::InvalidArgument;
    }
    // The first check used the length for the whole type, this one is for the report id in byte 0.
    // If that id's length is 8, a 3-byte report gains five zeros, and a 10-byte one that passed
    // the first check is cut to 8.
    const uint16_t length = preparsed_->ReportByteLength(type, report[0]);
    if (length == 0) {
        return HidTransferStatus::InvalidArgument;
    }
    std::vector<uint8_t> padded(length, 0);
    std::memcpy(padded.data(), report.data(), std::min<size_t>(report.size(), length));
    const HidWait wait{timeoutMs, stop, &closingEvent_};
    return type == HidReportType::Feature ? transport_->SetFeature(padded, wait)
                                          : transport_->WriteOutput(padded, wait);
}

HidTransferStatus HidDevice::Write(std::span<const uint8_t> report, int timeoutMs, Event* stop) {
    return SendReport(HidReportType::Output, report, timeoutMs, stop);
}

HidTransferStatus HidDevice::SetOutputReport(std::span<const uint8_t> report, int timeoutMs,
                                             Event* stop) {
    return SendReport(HidReportType::Output, report, timeoutMs, stop);
}

HidTransferStatus HidDevice::SetFeature(std::span<const uint8_t> report, int timeoutMs,
                                        Event* stop) {
    return SendReport(HidReportType::Feature, report, timeoutMs, stop);
}

HidTransferStatus HidDevice::GetFeature(std::span<uint8_t> buffer, int timeoutMs, Event* stop) {
    TransferScope scope(*this);
    if (!scope.Entered()) {
        return HidTransferStatus::Closed;
    }
    if (!transport_ || !HasAccess(access_, HidAccess::Read) || buffer.empty()) {
        return HidTransferStatus::InvalidArgument;
    }
    // The id is read before the buffer is overwritten, since the same byte is both request and
    // result.
    const uint8_t reportId = buffer[0];
    const uint16_t length = preparsed_->ReportByteLength(HidReportType::Feature, reportId);
    if (length == 0 || buffer.size() < length) {
        return HidTransferStatus::InvalidArgument;
    }
    std::vector<uint8_t> report;
    const HidWait wait{timeoutMs, stop, &closingEvent_};
    const HidTransferStatus status = transport_->GetFeature(reportId, length, report, wait);
    if (status != HidTransferStatus::Success) {
        return status;
    }
    // Reached only on success, so a failed transfer leaves the caller's buffer as it was. Bytes
    // beyond the report's length are not touched.
    std::memset(buffer.data(), 0, length);
    std::memcpy(buffer.data(), report.data(), std::min<size_t>(report.size(), length));
    buffer[0] = reportId;
    return HidTransferStatus::Success;
}

void HidDevice::FlushQueue() {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.clear();
    // After a disconnection the event must stay set, or a waiting Read would not learn that the
    // device is gone.
    if (!gone_) {
        inputReady_.ResetEvent();
    }
}

// Opens no transport, but like any open it replaces this thread's LastHidOpenFailure.
bool IsHidPathPresent(std::string_view path) {
    return HidDevice::Open(path, HidAccess::None) != nullptr;
}

}  // namespace platform::hid
