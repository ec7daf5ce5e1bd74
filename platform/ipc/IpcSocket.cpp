/*
 * Moves whole records over a Unix stream socket within real-time limits. Connect makes the calling
 * end and checks who listens; the listening side wraps an accepted descriptor and asks PeerUid
 * itself. ReadRecord builds on ReadAll, and ReadAll, WriteAll and WaitPeerTakes all wait in
 * WaitFor, which watches the socket and the optional wake descriptor against an absolute deadline.
 * The object owns fd_ and closes it, but never closes wakeFd_.
 */
#include "platform/ipc/IpcSocket.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"

namespace platform::ipc {

IpcSocket::~IpcSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

IpcSocket::IpcSocket(IpcSocket&& other) noexcept : fd_(other.fd_), wakeFd_(other.wakeFd_) {
    // The source gives up its descriptor, or both destructors would close the same number. wakeFd_
    // is merely copied, as it is not owned.
    other.fd_ = -1;
}

IpcSocket& IpcSocket::operator=(IpcSocket&& other) noexcept {
    // Without this test a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        wakeFd_ = other.wakeFd_;
        other.fd_ = -1;
    }
    return *this;
}

IpcSocket IpcSocket::Connect(const std::filesystem::path& path, bool* refused, int timeoutMs) {
    if (refused) {
        *refused = false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // *refused is already false here, so a path that is too long is not reported as a stale socket
    // file.
    if (text.size() >= sizeof(address.sun_path)) {
        return IpcSocket();
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    IpcSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid()) {
        return IpcSocket();
    }
    // A connect to a listener whose queue of connections is full waits until it takes one.
    // A stopped or hung process never does, and a blocking connect would hang every caller
    // with it; the send time-out of the socket bounds that wait (EAGAIN at its end), and the
    // wait still ends early as soon as the listener takes a connection.
    const uint64_t deadline =
        GetRealClock().NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    while (true) {
        const uint64_t now = GetRealClock().NowMs();
        const uint64_t left = deadline > now ? deadline - now : 0;
        // A zero time-out means "wait for ever" to the kernel: the shortest bound is 1 ms.
        const uint64_t boundMs = std::max<uint64_t>(left, 1);
        // Splits the bound into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
        timeval bound{static_cast<time_t>(boundMs / 1000),
                      static_cast<suseconds_t>((boundMs % 1000) * 1000)};
        if (::setsockopt(socket.fd_, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound)) != 0) {
            return IpcSocket();
        }
        if (::connect(socket.fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            break;
        }
        const int error = errno;
        // An interrupted connect tries again with what is left: of 500 ms, a signal after 200 ms
        // leaves a bound of 300 ms. With nothing left it falls through and gives up.
        if (error == EINTR && left > 0) {
            continue;
        }
        if (error == EAGAIN) {
            DebugOutput("ipc connect " + text + ": the peer takes no connections, passed over\n");
        }
        if (refused) {
            // Only a socket file nobody listens on is stale; a busy peer's file stays.
            *refused = error == ECONNREFUSED;
        }
        return IpcSocket();
    }
    // At the connecting end the kernel reports the credentials the listener had when it called
    // listen. The send time-out set above stays on the socket, but WriteAll sends with
    // MSG_DONTWAIT and is not governed by it.
    const std::optional<uid_t> uid = socket.PeerUid();
    if (!uid || *uid != ::geteuid()) {
        DebugOutput("ipc connect " + text + ": peer of another user refused\n");
        return IpcSocket();
    }
    return socket;
}

std::optional<uid_t> IpcSocket::PeerUid() const {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.uid;
}

std::optional<pid_t> IpcSocket::PeerPid() const {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return credentials.pid;
}

// True when the socket is ready or has an error or hang-up, which poll reports unasked; the send
// or recv that follows then finds out which. False on time-out, on a poll failure and on a wake,
// which the caller cannot tell apart.
bool IpcSocket::WaitFor(short events, uint64_t deadlineMs, bool bounded) {
    while (true) {
        int timeout = -1;
        if (bounded) {
            // The remaining time is worked out anew in each round, so signals do not stretch the
            // wait. A deadline already reached fails without polling, so a time-out of 0 does not
            // pick up data that is ready.
            const uint64_t now = GetRealClock().NowMs();
            if (now >= deadlineMs) {
                return false;
            }
            timeout = static_cast<int>(deadlineMs - now);
        }
        pollfd descriptors[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(descriptors, wakeFd_ >= 0 ? 2 : 1, timeout);
        if (ready > 0) {
            // The wake descriptor wins when both are ready, and an error on it counts as a wake
            // too.
            return wakeFd_ < 0 || descriptors[1].revents == 0;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool IpcSocket::WriteAll(std::span<const uint8_t> bytes, int timeoutMs) {
    const bool bounded = timeoutMs >= 0;
    // One deadline covers the whole transfer, however many partial sends it takes.
    const uint64_t deadline =
        GetRealClock().NowMs() + static_cast<uint64_t>(bounded ? timeoutMs : 0);
    size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(POLLOUT, deadline, bounded)) {
            return false;
        }
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end
        // the process. MSG_DONTWAIT keeps the waiting in WaitFor, where the deadline and the wake
        // descriptor apply; EAGAIN leads back there.
        const ssize_t sent =
            ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool IpcSocket::ReadAll(std::span<uint8_t> bytes, int timeoutMs) {
    const bool bounded = timeoutMs >= 0;
    const uint64_t deadline =
        GetRealClock().NowMs() + static_cast<uint64_t>(bounded ? timeoutMs : 0);
    size_t done = 0;
    // An empty span succeeds without any wait, which is how ReadRecord gets through a record
    // without payload.
    while (done < bytes.size()) {
        if (!WaitFor(POLLIN, deadline, bounded)) {
            return false;
        }
        const ssize_t got = ::recv(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT);
        // Zero means the peer closed its end before all the bytes came, so a partly filled buffer
        // is a failure.
        if (got == 0) {
            return false;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

bool IpcSocket::WaitPeerTakes(int timeoutMs) {
    const uint64_t deadline =
        GetRealClock().NowMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    // Only input ends this wait early with success. A peer that has read the request but not yet
    // answered is recognised after the full time, by the queue check at the end.
    if (WaitFor(POLLIN, deadline, true)) {
        return true;  // an answer (or the end of the connection, which the read then reports)
    }
    // WaitFor gives false for a time-out and for a wake alike; this poll without waiting tells
    // them apart.
    if (wakeFd_ >= 0) {
        pollfd wake{wakeFd_, POLLIN, 0};
        if (::poll(&wake, 1, 0) > 0) {
            return false;
        }
    }
    // What we wrote stays charged to our socket until the peer has read it.
    int unread = 0;
    return ::ioctl(fd_, SIOCOUTQ, &unread) == 0 && unread == 0;
}

std::optional<std::pair<IpcKind, std::vector<uint8_t>>> IpcSocket::ReadRecord(uint32_t maxPayload,
                                                                              int timeoutMs) {
    uint8_t headerBytes[sizeof(IpcHeader)];
    if (!ReadAll(headerBytes, timeoutMs)) {
        return std::nullopt;
    }
    uint32_t payloadBytes = 0;
    // The size is checked against maxPayload before the buffer is allocated, so a header cannot
    // make this process reserve more than the caller allows.
    const std::optional<IpcKind> kind = DecodeHeader(headerBytes, maxPayload, &payloadBytes);
    if (!kind) {
        return std::nullopt;
    }
    std::vector<uint8_t> payload(payloadBytes);
    if (!ReadAll(payload, timeoutMs)) {
        return std::nullopt;
    }
    return std::make_pair(*kind, std::move(payload));
}

}  // namespace platform::ipc
