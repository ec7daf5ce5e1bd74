#pragma once
// One opened top-level collection: what our device code does with a HID handle. Reads give
// only this collection's input reports, padded to its input report length; writes, feature
// reports and flushes go to its interface. Every transfer is bounded by a time-out (-1: none,
// on the clock in force) and by an optional stop event that wakes it at once.
//
// Close wakes every waiting transfer and returns only once none still uses the handle, so a
// handle is never released under a transfer. Any thread may call any method; serialising
// the traffic of one vendor protocol is the caller's business.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Event.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/HidPreparsedData.h"
#include "platform/hid/HidTypes.h"

namespace platform::hid {

// Time-out of the control transfers (feature reports, output reports by control) when the
// caller gives none; the kernel bounds real ones in the same way.
constexpr int kDefaultControlTimeoutMs = 5000;

class HidDevice {
public:
    // Opens the collection a listed path names. With HidAccess::None only attributes and
    // capabilities are available (and success means the path is present). Null when the path
    // is malformed or too long, gone, or refused; LastHidOpenFailure then tells which.
    [[nodiscard]] static std::shared_ptr<HidDevice> Open(std::string_view path, HidAccess access);

    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    const std::string& Path() const { return path_; }
    const HidAttributes& Attributes() const { return attributes_; }
    const HidCaps& Caps() const { return preparsed_->Caps(); }
    std::shared_ptr<const HidPreparsedData> PreparsedData() const { return preparsed_; }
    HidAccess Access() const { return access_; }

    // One input report of this collection into `buffer` (at least the input report length);
    // `bytesRead` gets that length. Reports already queued are returned first.
    [[nodiscard]] HidTransferStatus Read(std::span<uint8_t> buffer, size_t& bytesRead,
                                         int timeoutMs, Event* stop = nullptr);
    // An output report: byte 0 is its report id (0 without ids); a shorter buffer is padded
    // with zeros to the report's length, a longer one than the output length is refused.
    [[nodiscard]] HidTransferStatus Write(std::span<const uint8_t> report, int timeoutMs,
                                          Event* stop = nullptr);
    // The same report by the control road, as the class services' set-output-report.
    [[nodiscard]] HidTransferStatus SetOutputReport(std::span<const uint8_t> report,
                                                    int timeoutMs = kDefaultControlTimeoutMs,
                                                    Event* stop = nullptr);
    [[nodiscard]] HidTransferStatus SetFeature(std::span<const uint8_t> report,
                                               int timeoutMs = kDefaultControlTimeoutMs,
                                               Event* stop = nullptr);
    // `buffer[0]` names the report id; the buffer must hold that report's length, which is
    // filled (zero-padded when the device sent less).
    [[nodiscard]] HidTransferStatus GetFeature(std::span<uint8_t> buffer,
                                               int timeoutMs = kDefaultControlTimeoutMs,
                                               Event* stop = nullptr);
    // Drops the input reports queued for this handle.
    void FlushQueue();

    // Wakes waiting transfers with Closed, waits until none uses the handle, then releases
    // the interface. Idempotent; also done by the destructor.
    void Close();
    bool IsOpen() const;

    // Input reports kept for a reader that is not reading (older ones are dropped first).
    static constexpr size_t kInputQueueReports = 64;

private:
    HidDevice() = default;

    class TransferScope;
    void OnInput(std::span<const uint8_t> report);
    void OnGone();
    HidTransferStatus SendReport(HidReportType type, std::span<const uint8_t> report, int timeoutMs,
                                 Event* stop);

    std::string path_;
    HidAttributes attributes_;
    HidAccess access_ = HidAccess::None;
    std::shared_ptr<const HidPreparsedData> preparsed_;
    std::shared_ptr<IHidBackend> backend_;
    std::unique_ptr<IHidTransport> transport_;

    mutable std::mutex stateLock_;
    std::condition_variable idle_;
    int activeTransfers_ = 0;  // guarded by stateLock_
    bool closing_ = false;     // guarded by stateLock_
    Event closingEvent_{Event::Reset::Manual};

    std::mutex queueLock_;
    std::deque<std::vector<uint8_t>> queue_;  // guarded by queueLock_
    bool gone_ = false;                       // guarded by queueLock_
    Event inputReady_{Event::Reset::Manual};  // set while the queue holds a report or gone_
};

// True when a listed path still names a present connection (an open without
// access rights).
bool IsHidPathPresent(std::string_view path);

// Why the last HidDevice::Open on this thread returned null; None after one that succeeded.
HidOpenFailure LastHidOpenFailure();

}  // namespace platform::hid
