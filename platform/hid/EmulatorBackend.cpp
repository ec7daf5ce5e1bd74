#include "platform/hid/EmulatorBackend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/base/Folders.h"
#include "platform/hid/EmulatorProtocol.h"

namespace platform::hid {

namespace fs = std::filesystem;
using namespace emulator;

fs::path DefaultDevsimSocketPath() {
    if (const char* named = std::getenv("DEVSIM_SOCKET"); named && *named) {
        return named;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return fs::path(runtime) / "devsim.sock";
    }
    const fs::path temp = PrivateTempFolder();
    return temp.empty() ? fs::path() : temp / "devsim.sock";
}

namespace {

// A connection to devsim, refused when the peer is another user.
int Connect(const fs::path& socketPath) {
    const int fd = ConnectSocket(socketPath.string());
    if (fd < 0) {
        return -1;
    }
    if (!IsPeerOfThisUser(fd)) {
        DebugOutput("emulator: " + socketPath.string() + " belongs to another user\n");
        close(fd);
        return -1;
    }
    return fd;
}

// One request and its reply on a connection nobody else reads.
bool Exchange(int fd, FrameType type, std::span<const uint8_t> payload, FrameType replyType,
              Frame& reply) {
    if (!SendFrame(fd, type, 1, payload)) {
        return false;
    }
    if (ReceiveFrame(fd, reply, kRequestTimeoutMs) != ReceiveResult::Frame) {
        DebugOutput(std::string("emulator ") + std::string(ToText(type)) + ": no answer\n");
        return false;
    }
    return reply.type == replyType && reply.requestId == 1;
}

class EmulatorTransport final : public IHidTransport {
public:
    explicit EmulatorTransport(int fd) : fd_(fd), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~EmulatorTransport() override { Close(); }

    bool Start() {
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

    bool StartInput(InputSink input, GoneSink gone) override {
        std::lock_guard<std::mutex> guard(sinkLock_);
        input_ = std::move(input);
        gone_ = std::move(gone);
        if (isGone_ && gone_) {
            gone_();
        }
        return true;
    }

    HidTransferStatus WriteOutput(std::span<const uint8_t> report, const HidWait& wait) override {
        std::vector<uint8_t> reply;
        return Request(FrameType::OutputReport, report, wait, reply);
    }

    HidTransferStatus SetFeature(std::span<const uint8_t> report, const HidWait& wait) override {
        std::vector<uint8_t> reply;
        return Request(FrameType::SetFeature, report, wait, reply);
    }

    HidTransferStatus GetFeature(uint8_t reportId, size_t length, std::vector<uint8_t>& report,
                                 const HidWait& wait) override {
        FeatureRequest request{reportId, 0, static_cast<uint16_t>(length)};
        const auto* raw = reinterpret_cast<const uint8_t*>(&request);
        return Request(FrameType::GetFeature, std::span<const uint8_t>(raw, sizeof request), wait,
                       report);
    }

    void Close() override {
        std::lock_guard<std::mutex> guard(closeLock_);
        if (fd_ < 0) {
            return;
        }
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

private:
    struct Pending {
        Event done{Event::Reset::Manual};
        WireStatus status = WireStatus::Failed;
        std::vector<uint8_t> payload;
    };

    HidTransferStatus Request(FrameType type, std::span<const uint8_t> payload,
                              const HidWait& wait, std::vector<uint8_t>& reply) {
        auto pending = std::make_shared<Pending>();
        uint32_t id = 0;
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            if (isGone_) {
                return HidTransferStatus::Disconnected;
            }
            id = nextRequestId_++;
            if (nextRequestId_ == 0) {
                nextRequestId_ = 1;
            }
            pending_[id] = pending;
        }
        bool sent = false;
        {
            std::lock_guard<std::mutex> guard(sendLock_);
            sent = SendFrame(fd_, type, id, payload);
        }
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
            case 1: return HidTransferStatus::Closed;
            case 2: return HidTransferStatus::Stopped;
            case 3: return HidTransferStatus::Disconnected;
            default: return HidTransferStatus::TimedOut;
        }
    }

    void Answer(const Frame& frame) {
        std::shared_ptr<Pending> pending;
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            auto found = pending_.find(frame.requestId);
            if (found == pending_.end()) {
                return;  // its caller gave up waiting
            }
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
        pending->done.Set();
    }

    void MarkGone() {
        {
            std::lock_guard<std::mutex> guard(pendingLock_);
            if (isGone_) {
                return;
            }
            isGone_ = true;
        }
        goneEvent_.Set();
        std::lock_guard<std::mutex> guard(sinkLock_);
        if (gone_) {
            gone_();
        }
    }

    void ReceiveLoop() {
        for (;;) {
            Frame frame;
            const ReceiveResult result = ReceiveFrame(fd_, frame, -1, wake_);
            if (result != ReceiveResult::Frame) {
                // Our own Close ends quietly; devsim ending or garbling the stream is an unplug.
                uint64_t count = 0;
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
                case FrameType::DeviceGone: MarkGone(); break;
                case FrameType::StatusReply:
                case FrameType::FeatureReply: Answer(frame); break;
                default: break;  // nothing else is sent to a bound connection
            }
        }
    }

    std::mutex closeLock_;
    int fd_;
    int wake_;
    std::thread receiver_;
    std::mutex sendLock_;
    std::mutex sinkLock_;
    InputSink input_;            // guarded by sinkLock_
    GoneSink gone_;              // guarded by sinkLock_
    std::mutex pendingLock_;
    uint32_t nextRequestId_ = 1;                               // guarded by pendingLock_
    std::map<uint32_t, std::shared_ptr<Pending>> pending_;     // guarded by pendingLock_
    bool isGone_ = false;                                      // guarded by pendingLock_
    Event goneEvent_{Event::Reset::Manual};
};

}  // namespace

EmulatorBackend::EmulatorBackend() : socketPath_(DefaultDevsimSocketPath()) {}

EmulatorBackend::EmulatorBackend(fs::path socketPath) : socketPath_(std::move(socketPath)) {}

bool EmulatorBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    const int fd = Connect(socketPath_);
    if (fd < 0) {
        DebugOutput("emulator listing: no devsim at " + socketPath_.string() + "\n");
        return false;
    }
    Frame reply;
    const bool answered = Exchange(fd, FrameType::ListRequest, {}, FrameType::ListReply, reply);
    close(fd);
    if (!answered) {
        return false;
    }
    PayloadReader reader(reply.payload);
    uint32_t count = 0;
    if (!reader.Read(count)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        HidInterfaceRecord record;
        if (!reader.ReadInterfaceEntry(record)) {
            out.clear();
            DebugOutput("emulator listing: malformed reply\n");
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

bool EmulatorBackend::DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) {
    const int fd = Connect(socketPath_);
    if (fd < 0) {
        return false;
    }
    Frame reply;
    const std::span<const uint8_t> id(reinterpret_cast<const uint8_t*>(instanceId.data()),
                                      instanceId.size());
    const bool answered =
        Exchange(fd, FrameType::DescribeRequest, id, FrameType::DescribeReply, reply);
    close(fd);
    PayloadReader reader(reply.payload);
    uint8_t found = 0;
    return answered && reader.Read(found) && found == 1 && reader.ReadInterfaceEntry(out);
}

std::unique_ptr<IHidTransport> EmulatorBackend::OpenInterface(const HidInterfaceRecord& record,
                                                              HidAccess, bool) {
    const int fd = Connect(socketPath_);
    if (fd < 0) {
        return nullptr;
    }
    Frame reply;
    const std::span<const uint8_t> id(reinterpret_cast<const uint8_t*>(record.instanceId.data()),
                                      record.instanceId.size());
    uint8_t status = 0xFF;
    if (!Exchange(fd, FrameType::OpenRequest, id, FrameType::StatusReply, reply) ||
        !PayloadReader(reply.payload).Read(status) ||
        status != static_cast<uint8_t>(WireStatus::Success)) {
        close(fd);
        return nullptr;
    }
    auto transport = std::make_unique<EmulatorTransport>(fd);
    if (!transport->Start()) {
        return nullptr;
    }
    return transport;
}

}  // namespace platform::hid
