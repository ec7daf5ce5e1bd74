#include "ondrel/device_io/HidCommandChannel.h"

#include <algorithm>
#include <array>

#include "ondrel/device_io/VendorChecksum.h"
#include "ondrel/device_io/VendorCommand.h"
#include "ondrel/device_io/VendorReport.h"
#include "ondrel/device_io/VendorResult.h"
#include "ondrel/device_io/VendorTrace.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kReceiverWriteTimeoutMs = 5000;
constexpr int kReceiverLightWriteTimeoutMs = 500;
constexpr int kWiredWriteTimeoutMs = 1000;
constexpr int kReceiverReadTimeoutMs = 500;
constexpr int kWiredReadTimeoutMs = 1000;
// Pause after each ordinary write: the firmware needs it before it can take the next report.
constexpr uint32_t kAfterWriteDelayMs = 20;
constexpr int kReadAttempts = 2;

// Counts a transaction in flight for as long as it runs.
class BusyScope {
public:
    explicit BusyScope(std::atomic<int>& busy) : busy_(busy) { ++busy_; }
    ~BusyScope() { --busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int>& busy_;
};

}  // namespace

CHidCommandChannel::CHidCommandChannel(Use use) {
    wired_.SetSharedPerPath(use == Use::Exchanges);
    receiver_.SetSharedPerPath(use == Use::Exchanges);
}

CHidCommandChannel::~CHidCommandChannel() {
    open_.store(0);
}

void CHidCommandChannel::SetLinkMode(int mode) {
    const bool receiver = mode == 2 || mode == 10;
    receiverMode_.store(receiver ? 1 : 0);
    chunkSize_.store(receiver ? 24 : 56);
}

int CHidCommandChannel::SetBlockSize(uint16_t size) {
    if (size > 512) {
        return 0;
    }
    blockSize_.store(size);
    return 1;
}

int CHidCommandChannel::Transact(std::span<const uint8_t> request, std::span<uint8_t> reply,
                                 uint32_t* bytesRead) {
    return Exchange(false, request, reply, bytesRead);
}

int CHidCommandChannel::TransactCrc(std::span<const uint8_t> request, std::span<uint8_t> reply,
                                    uint32_t* bytesRead) {
    return Exchange(true, request, reply, bytesRead);
}

int CHidCommandChannel::Exchange(bool withCrc, std::span<const uint8_t> request,
                                 std::span<uint8_t> reply, uint32_t* bytesRead) {
    BusyScope busy(busy_);
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (open_.load() == 0) {
        return kVendorResultNothingDone;
    }
    std::array<uint8_t, kVendorReportBytes> frame{};
    std::copy_n(request.begin(), std::min(request.size(), frame.size()), frame.begin());
    const bool receiverMode = receiverMode_.load() != 0;
    if (withCrc && receiverMode) {
        SealReceiverLightFrame(frame);
    }
    if (!withCrc) {
        TraceVendorRequest(frame);
    }
    CHidEndpoint& endpoint = receiverMode ? receiver_ : wired_;

    // Held until the reply has been read: no other exchange of this process, on any channel,
    // runs on the path meanwhile.
    const CHidEndpoint::ExchangeTurn turn = endpoint.WaitExchangeTurn();
    if (!turn) {
        return kVendorResultNothingDone;
    }
    int written = 0;
    {
        platform::ScopedLock transport(transportLock_);
        // The device manager may have closed or reopened the endpoint since our open test or
        // while we waited for the turn; only the handle the turn is for is ever written.
        if (open_.load() == 0 || !endpoint.HoldsTurn(turn)) {
            return kVendorResultNothingDone;
        }
        int writeTimeoutMs = kWiredWriteTimeoutMs;
        if (!withCrc) {
            // Stale replies of an earlier exchange (one that came after its time-out, or after
            // another command's replies) must not answer this one, on the cable as through the
            // receiver: a read of the same command would take the old reply's bytes as its own.
            if (auto handle = endpoint.Handle())
                handle->FlushQueue();
        }
        if (receiverMode) {
            writeTimeoutMs = withCrc ? kReceiverLightWriteTimeoutMs : kReceiverWriteTimeoutMs;
        }
        written = endpoint.WriteReport(frame.data(), static_cast<uint32_t>(frame.size()), nullptr,
                                       writeTimeoutMs);
        if (!withCrc) {
            platform::SleepMs(kAfterWriteDelayMs);
        }
    }
    if (written <= 0) {
        return kVendorResultWriteFailed;
    }

    int result = kVendorResultNothingDone;
    {
        platform::ScopedLock transport(transportLock_);
        const int readTimeoutMs = receiverMode ? kReceiverReadTimeoutMs : kWiredReadTimeoutMs;
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            if (!endpoint.HoldsTurn(turn)) {
                result = kVendorResultNothingDone;
                break;
            }
            result = endpoint.ReadReport(reply.data(), static_cast<uint32_t>(reply.size()),
                                         bytesRead, readTimeoutMs);
            if (result != kVendorResultSuccess || reply.size() < kVendorReportBytes) {
                continue;  // nothing (whole) was read: what the buffer holds is not a reply
            }
            const uint8_t replyCommand = reply[kVendorCommandByte];
            const bool crcReply = withCrc && receiverMode && replyCommand != CMD_RECEIVER_STATUS;
            if (!crcReply && !HasVendorChecksum(reply.first<kVendorReportBytes>())) {
                // Damaged on the way, or cut short and padded with zeros: nothing in it can be
                // trusted, its status included. It is not taken; the next read may bring the
                // real reply, and without one the exchange read nothing.
                TraceDamagedReply(reply.first<kVendorReportBytes>());
                result = kVendorResultNothingDone;
                continue;
            }
            if (crcReply && !HasReceiverLightFrameCrc(reply.first<kVendorReportBytes>())) {
                result = kVendorResultReceiverOnly;
            }
            if (replyCommand == frame[kVendorCommandByte]) {
                break;
            }
            if (receiverMode && replyCommand == CMD_RECEIVER_STATUS) {
                result = kVendorResultReceiverOnly;
                break;
            }
        }
    }
    if (!withCrc) {
        std::array<uint8_t, kVendorReportBytes> shown{};
        std::copy_n(reply.begin(), std::min(reply.size(), shown.size()), shown.begin());
        TraceVendorReply(shown);
    }
    return result;
}
