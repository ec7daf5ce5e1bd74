#include "platform/hid/EmulatorBackend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/hid/EmulatorProtocol.h"
#include "platform/hid/EmulatorTransport.h"

namespace platform::hid {

namespace fs = std::filesystem;
using namespace emulator;

fs::path DefaultDevsimSocketPath() {
    if (const char* named = std::getenv("DEVSIM_SOCKET"); named && *named) {
        return named;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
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

}  // namespace

EmulatorBackend::EmulatorBackend() = default;

EmulatorBackend::EmulatorBackend(fs::path socketPath) : socketPath_(std::move(socketPath)) {}

EmulatorBackend::~EmulatorBackend() {
    std::lock_guard<std::mutex> guard(watchLock_);
    StopWatching();
}

uint64_t EmulatorBackend::HotplugGeneration() {
    if (watching_) {
        return generation_.load();
    }
    if (watchRefused_) {
        // This devsim was asked once and does not watch: every call lists, with no new
        // connection and no new question until another devsim serves the socket.
        return ++generation_;
    }
    std::lock_guard<std::mutex> guard(watchLock_);
    if (!watching_) {
        StopWatching();  // the last watch ended: its thread is done or about to be
        StartWatching();
    }
    // Changes may have come while nobody watched: the caller looks again either way.
    return ++generation_;
}

void EmulatorBackend::StartWatching() {
    const int fd = Connect(SocketPath());
    if (fd < 0) {
        return;
    }
    Frame reply;
    uint8_t status = 0xFF;
    if (!Exchange(fd, FrameType::WatchRequest, {}, FrameType::StatusReply, reply) ||
        !PayloadReader(reply.payload).Read(status) ||
        status != static_cast<uint8_t>(WireStatus::Success)) {
        close(fd);
        DebugOutput("emulator: devsim does not watch plug changes; listing at every look\n");
        watchRefused_ = true;
        return;
    }
    const int wake = eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        close(fd);
        return;
    }
    watchFd_ = fd;
    watchWake_ = wake;
    watching_ = true;
    try {
        watcher_ = std::thread([this, fd, wake] { WatchLoop(fd, wake); });
    } catch (const std::system_error&) {
        watching_ = false;
        StopWatching();
    }
}

void EmulatorBackend::StopWatching() {
    if (watchWake_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(watchWake_, &one, sizeof one);
    }
    if (watcher_.joinable()) {
        watcher_.join();
    }
    if (watchFd_ >= 0) {
        close(watchFd_);
        watchFd_ = -1;
    }
    if (watchWake_ >= 0) {
        close(watchWake_);
        watchWake_ = -1;
    }
}

void EmulatorBackend::WatchLoop(int fd, int wakeFd) {
    for (;;) {
        Frame frame;
        if (ReceiveFrame(fd, frame, -1, wakeFd) != ReceiveResult::Frame) {
            break;
        }
        if (frame.type == FrameType::DevicesChanged) {
            ++generation_;
            changed_.Set();
        }
    }
    // devsim ended (or we are stopping): from now on every call lists, until a new watch.
    ++generation_;
    watching_ = false;
    changed_.Set();
}

bool EmulatorBackend::WaitForHotplugChange(platform::Event& stop, int pollMs) {
    if (!watching_) {
        return IHidBackend::WaitForHotplugChange(stop, pollMs);
    }
    // A change reported (or the watch ending) after the check above leaves changed_ set.
    return platform::WaitForAnyEvent({&stop, &changed_}, platform::kInfinite) != 0;
}

fs::path EmulatorBackend::SocketPath() const {
    return socketPath_.empty() ? DefaultDevsimSocketPath() : socketPath_;
}

bool EmulatorBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    const fs::path socketPath = SocketPath();
    const int fd = Connect(socketPath);
    if (fd < 0) {
        // No devsim running is a machine with nothing plugged in, not a broken listing: the
        // devices appear once devsim starts, as real ones do when plugged in.
        if (!reportedAbsence_.exchange(true)) {
            DebugOutput("emulator: no devsim at " + socketPath.string() + " yet\n");
        }
        watchRefused_ = false;  // the next devsim there is asked once more
        return true;
    }
    reportedAbsence_ = false;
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
    const int fd = Connect(SocketPath());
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
    const int fd = Connect(SocketPath());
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
