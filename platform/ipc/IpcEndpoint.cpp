/*
 * Serves window requests from other processes on a Unix stream socket named after the process id.
 * Start binds the socket and launches AcceptLoop, which polls the listener together with the read
 * end of a wake pipe and hands each accepted descriptor to Handle on a new thread. Handle reads
 * one record, passes it to the handler and writes a reply for finds and sends. The accept thread
 * and Stop share connections_ under lock_. Stop joins the accept thread before the connection
 * threads, and closes the descriptors after both.
 */
#include "platform/ipc/IpcEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/DebugOutput.h"
#include "platform/ipc/IpcSocket.h"

namespace platform::ipc {

namespace {
// Bounds the writing of a reply, so a caller that stopped reading cannot hold the connection
// thread, and Stop which joins it, beyond 2 seconds here.
constexpr int kReplyTimeoutMs = 2000;
}  // namespace

std::string IpcEndpoint::SocketName(pid_t pid) {
    return "w-" + std::to_string(pid) + ".sock";
}

IpcEndpoint::~IpcEndpoint() {
    Stop();
}

bool IpcEndpoint::Start(IIpcHandler* handler, const std::filesystem::path& folder) {
    // A null handler is turned away here because Handle calls it without a check of its own. A
    // second Start fails until Stop has set listenFd_ back to -1.
    if (IsRunning() || !handler || folder.empty()) {
        return false;
    }
    socketPath_ = folder / SocketName(::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socketPath_.string();
    // The copy below includes the terminating zero, so a text as long as sun_path is already too
    // long: with the 108 bytes of Linux, 107 is the longest path.
    if (text.size() >= sizeof(address.sun_path)) {
        DebugOutput("ipc endpoint: socket path too long\n");
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ::unlink(text.c_str());  // a file left by an earlier process with our pid
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 16) != 0 || ::pipe2(wakePipe_, O_CLOEXEC) != 0) {
        DebugOutput("ipc endpoint: cannot listen on " + text + ": " + std::strerror(errno) + "\n");
        ::close(fd);
        return false;
    }
    handler_ = handler;
    listenFd_ = fd;
    // The event is manual-reset and stays set after a Stop; without this a restarted AcceptLoop
    // would leave at its first check. The fields above are also set before the thread that reads
    // them exists.
    stop_.ResetEvent();
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void IpcEndpoint::Stop() {
    if (!IsRunning()) {
        return;
    }
    // Set before the joins, because a handler blocked in Deliver learns of the end through this
    // event. The byte in the pipe is for AcceptLoop, whose poll has no time-out.
    stop_.Set();
    const char wake = 1;
    (void)!::write(wakePipe_[1], &wake, 1);
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    // The accept thread has ended, so no connection can be added after the swap. The joins run
    // without lock_.
    std::vector<Connection> connections;
    {
        std::lock_guard<std::mutex> guard(lock_);
        connections.swap(connections_);
    }
    for (Connection& connection : connections) {
        connection.thread.join();
    }
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    listenFd_ = -1;
    wakePipe_[0] = wakePipe_[1] = -1;
    ::unlink(socketPath_.c_str());
}

void IpcEndpoint::AcceptLoop() {
    while (!stop_.IsSet()) {
        pollfd descriptors[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(descriptors, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            DebugOutput("ipc endpoint: poll failed\n");
            return;
        }
        // Looked at before the listener, so connections still queued when Stop is called are not
        // taken.
        if ((descriptors[1].revents & POLLIN) != 0) {
            return;
        }
        if ((descriptors[0].revents & POLLIN) == 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Finished threads stay joinable until the next connection or Stop collects them, so they
        // do not pile up while requests keep coming.
        ReapFinished();
        // The flag is shared rather than a plain member because Connection objects move when the
        // vector grows or erases, while the thread still has to reach it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard<std::mutex> guard(lock_);
        connections_.push_back(Connection{std::thread([this, fd, done] {
                                              Handle(fd);
                                              done->store(true);
                                          }),
                                          done});
    }
}

void IpcEndpoint::ReapFinished() {
    std::vector<Connection> finished;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            // The flag is the last thing a connection thread sets, so the joins below wait only
            // for its exit.
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Connection& connection : finished) {
        connection.thread.join();
    }
}

void IpcEndpoint::Handle(int fd) {
    // Takes ownership of the descriptor, so each return below closes the connection.
    IpcSocket socket(fd);
    const std::optional<uid_t> uid = socket.PeerUid();
    if (!uid || *uid != ::geteuid()) {
        ++refused_;
        DebugOutput("ipc endpoint: peer of another user refused\n");
        return;
    }
    auto request =
        socket.ReadRecord(sizeof(IpcMessageRecord) + kMaxCopyDataBytes, kRequestTimeoutMs);
    if (!request) {
        DebugOutput("ipc endpoint: malformed or late request dropped\n");
        return;
    }
    const auto& [kind, payload] = *request;
    switch (kind) {
        case IpcKind::Find: {
            const std::optional<IpcFind> find = DecodeFind(payload);
            // A malformed find is answered with 0, like a find without a match, so the caller
            // still gets its reply.
            const uint64_t id = find ? handler_->FindWindow(*find) : 0;
            (void)socket.WriteAll(EncodeFindReply(id), kReplyTimeoutMs);
            return;
        }
        case IpcKind::Send:
        case IpcKind::Post:
        case IpcKind::Broadcast: {
            const std::optional<IpcMessage> message = DecodeMessage(payload);
            if (!message) {
                DebugOutput(std::string("ipc endpoint: malformed ") + ToText(kind) + " dropped\n");
                // A malformed send is answered as not handled because its caller waits for a
                // reply; the other two kinds have none.
                if (kind == IpcKind::Send) {
                    (void)socket.WriteAll(EncodeSendReply(false, 0), kReplyTimeoutMs);
                }
                return;
            }
            if (kind == IpcKind::Broadcast) {
                handler_->DeliverBroadcast(*message);
                return;
            }
            // An empty result travels as handled 0 with result 0, which keeps it apart from a
            // window that really returned 0 (handled 1).
            const std::optional<int64_t> result =
                handler_->Deliver(*message, kind == IpcKind::Send, stop_);
            if (kind == IpcKind::Send) {
                (void)socket.WriteAll(EncodeSendReply(result.has_value(), result.value_or(0)),
                                      kReplyTimeoutMs);
            }
            return;
        }
        // FindReply and SendReply pass the header check but are not requests, so they end here.
        default:
            DebugOutput(std::string("ipc endpoint: unexpected ") + ToText(kind) + "\n");
            return;
    }
}

}  // namespace platform::ipc
