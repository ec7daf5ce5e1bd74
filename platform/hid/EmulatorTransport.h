#pragma once
// One interface opened through devsim: a connection bound to it by an open request. A
// receiver thread takes every frame devsim sends: input reports go to the input sink, replies
// to the transfer waiting for them, "device gone" (or the end of the stream) to the gone sink
// and to every waiting transfer. Transfers wait on events, so the caller's time-out runs on
// the clock in force and its stop event wakes them at once.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Event.h"
#include "platform/hid/EmulatorProtocol.h"
#include "platform/hid/HidBackend.h"

namespace platform::hid {

class EmulatorTransport final : public IHidTransport {
public:
    // Takes a connected socket on which the open request succeeded.
    explicit EmulatorTransport(int fd);
    ~EmulatorTransport() override;

    // Starts the receiver thread; false when it cannot run.
    bool Start();

    bool StartInput(InputSink input, GoneSink gone) override;
    HidTransferStatus WriteOutput(std::span<const uint8_t> report, const HidWait& wait) override;
    HidTransferStatus SetFeature(std::span<const uint8_t> report, const HidWait& wait) override;
    HidTransferStatus GetFeature(uint8_t reportId, size_t length, std::vector<uint8_t>& report,
                                 const HidWait& wait) override;
    void Close() override;

private:
    struct Pending {
        Event done{Event::Reset::Manual};
        emulator::WireStatus status = emulator::WireStatus::Failed;
        std::vector<uint8_t> payload;
    };

    HidTransferStatus Request(emulator::FrameType type, std::span<const uint8_t> payload,
                              const HidWait& wait, std::vector<uint8_t>& reply);
    void Answer(const emulator::Frame& frame);
    void MarkGone();
    void ReceiveLoop();

    std::mutex closeLock_;
    int fd_;
    int wake_;
    std::thread receiver_;
    std::mutex sendLock_;
    std::mutex sinkLock_;
    InputSink input_;  // guarded by sinkLock_
    GoneSink gone_;    // guarded by sinkLock_
    std::mutex pendingLock_;
    uint32_t nextRequestId_ = 1;                            // guarded by pendingLock_
    std::map<uint32_t, std::shared_ptr<Pending>> pending_;  // guarded by pendingLock_
    bool isGone_ = false;                                   // guarded by pendingLock_
    Event goneEvent_{Event::Reset::Manual};
};

}  // namespace platform::hid
