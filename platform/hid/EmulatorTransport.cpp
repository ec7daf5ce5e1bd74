/*
 * Runs request-and-reply transfers over one devsim connection while a receiver thread reads
 * everything that arrives. Request files a Pending under a fresh id, sends the frame and waits;
 * ReceiveLoop hands the reply to Answer, which finds that Pending by id and signals it. The end of
 * the device goes through MarkGone, which wakes the waiting transfers and refuses later ones.
 * Start must succeed before replies can arrive, and Close stops the thread before it releases the
 * descriptors.
 */
#include "platform/hid/EmulatorTransport.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::hid {

using namespace emulator;

EmulatorTransport::EmulatorTransport(int fd)
    : fd_(fd), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EmulatorTransport::~EmulatorTransport() {
    Close();
}

bool EmulatorTransport::Start() {
    // The constructor cannot report a failed eventfd, so it shows up here. Without it Close could
    // not wake the receiver out of its unlimited wait.
    if (wake_ < 0) {
        return false;
    }
    try {
        receiver_ = std::thread([this] { ReceiveLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool EmulatorTransport::StartInput(InputSink input, GoneSink gone) {
    std::lock_guard<std::mutex> guard(sinkLock_);
    input_ = std::move(input);
    gone_ = std::move(gone);
    bool alreadyGone = false;
    {
        // Taken inside sinkLock_; MarkGone lets go of pendingLock_ before it takes sinkLock_, so
        // the two cannot deadlock.
        std::lock_guard<std::mutex> pendingGuard(pendingLock_);
        alreadyGone = isGone_;
    }
    // The device went before anyone listened; the sink still hears of it (once more at worst).
    if (alreadyGone && gone_) {
        gone_();
    }
    return true;
}

HidTransferStatus EmulatorTransport::WriteOutput(std::span<const uint8_t> report,
                                                 const HidWait& wait) {
    std::vector<uint8_t> reply;
    return Request(FrameType::OutputReport, report, wait, reply);
}

HidTransferStatus EmulatorTransport::SetFeature(std::span<const uint8_t> report,
                                                const HidWait& wait) {
    std::vector<uint8_t> reply;
    return Request(FrameType::SetFeature, report, wait, reply);
}

HidTransferStatus EmulatorTransport::GetFeature(uint8_t reportId, size_t length,
                                                std::vector<uint8_t>& report, const HidWait& wait) {
    FeatureRequest request{reportId, 0, static_cast<uint16_t>(length)};
    const auto* raw = reinterpret_cast<const uint8_t*>(&request);
    return Request(FrameType::GetFeature, std::span<const uint8_t>(raw, sizeof request), wait,
                   report);
}

void EmulatorTransport::Close() {
    std::lock_guard<std::mutex> guard(closeLock_);
    if (fd_ < 0) {
        return;
    }
    // The receiver uses both descriptors until it has been joined, so they are closed last. Must
    // not be called from a sink: sinks can run on the receiver thread, which cannot join itself.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = write(wake_, &one, sizeof one);
    if (receiver_.joinable()) {
        receiver_.join();
    }
    close(fd_);
    close(wake_);
    fd_ = -1;
    wake_ = -1;
}

HidTransferStatus EmulatorTransport::Request(FrameType type, std::span<const uint8_t> payload,
                                             const HidWait& wait, std::vector<uint8_t>& reply) {
    auto pending = std::make_shared<Pending>();
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        if (isGone_) {
            return HidTransferStatus::Disconnected;
        }
        id = nextRequestId_++;
        // After id 0xFFFFFFFF the counter wraps to 0, which belongs to events, so it moves on to
        // 1.
        if (nextRequestId_ == 0) {
            nextRequestId_ = 1;
        }
        // Filed before the send, or a quick reply would find no entry and be dropped.
        pending_[id] = pending;
    }
    bool sent = false;
    {
        // A frame may take several send calls, and two threads' frames must not mix. The lock is
        // not held during the wait, so several transfers can be under way.
        std::lock_guard<std::mutex> guard(sendLock_);
        sent = SendFrame(fd_, type, id, payload);
    }
    // The cases below follow the order of this list; a failed send is treated as the gone event,
    // 3.
    int index = sent ? WaitForAnyEvent({&pending->done, wait.closing, wait.stop, &goneEvent_},
                                       wait.timeoutMs)
                     : 3;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        pending_.erase(id);
    }
    switch (index) {
        case 0:
            reply = std::move(pending->payload);
            return FromWire(pending->status);
        case 1:
            return HidTransferStatus::Closed;
        case 2:
            return HidTransferStatus::Stopped;
        case 3:
            return HidTransferStatus::Disconnected;
        default:
            return HidTransferStatus::TimedOut;
    }
}

void EmulatorTransport::Answer(const Frame& frame) {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        auto found = pending_.find(frame.requestId);
        if (found == pending_.end()) {
            return;  // its caller gave up waiting
        }
        // The shared pointer keeps the entry alive if Request gives up and erases it meanwhile.
        pending = found->second;
    }
    PayloadReader reader(frame.payload);
    uint8_t status = static_cast<uint8_t>(WireStatus::Failed);
    if (reader.Read(status)) {
        std::span<const uint8_t> rest;
        (void)reader.ReadBytes(reader.Remaining(), rest);
        pending->payload.assign(rest.begin(), rest.end());
    }
    pending->status = static_cast<WireStatus>(status);
    // Set last, because Request reads status and payload without a lock once it is signalled.
    pending->done.Set();
}

void EmulatorTransport::MarkGone() {
    {
        std::lock_guard<std::mutex> guard(pendingLock_);
        if (isGone_) {
            return;
        }
        // Set before the event: a request filed earlier is woken by the event, a later one sees
        // the flag.
        isGone_ = true;
    }
    goneEvent_.Set();
    std::lock_guard<std::mutex> guard(sinkLock_);
    if (gone_) {
        gone_();
    }
}

void EmulatorTransport::ReceiveLoop() {
    for (;;) {
        Frame frame;
        const ReceiveResult result = ReceiveFrame(fd_, frame, -1, wake_);
        if (result != ReceiveResult::Frame) {
            // Our own Close ends quietly; devsim ending or garbling the stream is an unplug.
            uint64_t count = 0;
            // The eventfd is non-blocking, so this read returns at once when the stream ended
            // without a Close.
            if (result == ReceiveResult::Closed && read(wake_, &count, sizeof count) > 0) {
                return;
            }
            MarkGone();
            return;
        }
        switch (frame.type) {
            case FrameType::InputReport: {
                std::lock_guard<std::mutex> guard(sinkLock_);
                if (input_ && !frame.payload.empty()) {
                    input_(frame.payload);
                }
                break;
            }
            case FrameType::DeviceGone:
                // The loop goes on until the stream ends; the second MarkGone then returns early.
                MarkGone();
                break;
            case FrameType::StatusReply:
            case FrameType::FeatureReply:
                Answer(frame);
                break;
            default:
                break;  // nothing else is sent to a bound connection
        }
    }
}

}  // namespace platform::hid
