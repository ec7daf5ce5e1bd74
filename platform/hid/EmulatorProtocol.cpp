/*
 * Turns statuses and interface records into their wire form and back, and moves whole frames over
 * a Unix-domain stream socket. A sender builds a payload and passes it to SendFrame; the other end
 * gets it from ReceiveFrame and takes it apart with a PayloadReader, which refuses to run past the
 * end. ReceiveFrame reads header and payload through ReadExactly, which waits in WaitReadable, and
 * one Deadline spans all of these waits. The free functions keep no state between calls; the
 * caller owns the descriptor.
 */
#include "platform/hid/EmulatorProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace platform::hid::emulator {

std::string_view ToText(FrameType type) {
    switch (type) {
        case FrameType::ListRequest:
            return "list request";
        case FrameType::DescribeRequest:
            return "describe request";
        case FrameType::OpenRequest:
            return "open request";
        case FrameType::OutputReport:
            return "output report";
        case FrameType::SetFeature:
            return "set feature";
        case FrameType::GetFeature:
            return "get feature";
        case FrameType::PlugRequest:
            return "plug request";
        case FrameType::UnplugRequest:
            return "unplug request";
        case FrameType::DevicesRequest:
            return "devices request";
        case FrameType::ReportRequest:
            return "report request";
        case FrameType::WatchRequest:
            return "watch request";
        case FrameType::ListReply:
            return "list reply";
        case FrameType::DescribeReply:
            return "describe reply";
        case FrameType::StatusReply:
            return "status reply";
        case FrameType::FeatureReply:
            return "feature reply";
        case FrameType::ControlReply:
            return "control reply";
        case FrameType::InputReport:
            return "input report";
        case FrameType::DeviceGone:
            return "device gone";
        case FrameType::DevicesChanged:
            return "devices changed";
    }
    // Reached for a number without an enumerator: ReceiveFrame casts the type field as it came off
    // the wire.
    return "unknown frame";
}

std::string_view ToText(WireStatus status) {
    switch (status) {
        case WireStatus::Success:
            return "success";
        case WireStatus::Failed:
            return "failed";
        case WireStatus::Disconnected:
            return "disconnected";
        case WireStatus::InvalidArgument:
            return "invalid argument";
        case WireStatus::NotBound:
            return "no interface opened";
    }
    return "unknown status";
}

WireStatus ToWire(HidTransferStatus status) {
    switch (status) {
        case HidTransferStatus::Success:
            return WireStatus::Success;
        case HidTransferStatus::Disconnected:
            return WireStatus::Disconnected;
        case HidTransferStatus::InvalidArgument:
            return WireStatus::InvalidArgument;
        // Closed, stopped and timed-out transfers have no wire value of their own and travel as
        // Failed, so a status may change on a round trip.
        default:
            return WireStatus::Failed;
    }
}

HidTransferStatus FromWire(WireStatus status) {
    switch (status) {
        case WireStatus::Success:
            return HidTransferStatus::Success;
        case WireStatus::Disconnected:
            return HidTransferStatus::Disconnected;
        case WireStatus::InvalidArgument:
            return HidTransferStatus::InvalidArgument;
        // Takes in NotBound and also a status byte that matches no enumerator.
        default:
            return HidTransferStatus::Failed;
    }
}

bool AppendInterfaceEntry(std::vector<uint8_t>& payload, const HidInterfaceRecord& record) {
    // Both sizes are checked before anything is inserted, so a refusal leaves the payload as it
    // was. 65535 still fits; 65536 would be cut to 0 in the 16-bit field and the reader would lose
    // its place.
    if (record.instanceId.size() > 0xFFFF || record.reportDescriptor.size() > 0xFFFF) {
        return false;
    }
    InterfaceEntry entry{};
    entry.vendorId = record.vendorId;
    entry.productId = record.productId;
    entry.versionNumber = record.versionNumber;
    entry.interfaceNumber = static_cast<int16_t>(record.interfaceNumber);
    entry.sortKey = record.sortKey;
    entry.instanceIdBytes = static_cast<uint16_t>(record.instanceId.size());
    entry.descriptorBytes = static_cast<uint16_t>(record.reportDescriptor.size());
    const auto* raw = reinterpret_cast<const uint8_t*>(&entry);
    // The reader finds the two variable parts by the lengths in the fixed part, so this order is
    // part of the format. A 10-byte id and a 50-byte descriptor add 20 + 10 + 50 = 80 bytes.
    payload.insert(payload.end(), raw, raw + sizeof entry);
    payload.insert(payload.end(), record.instanceId.begin(), record.instanceId.end());
    payload.insert(payload.end(), record.reportDescriptor.begin(), record.reportDescriptor.end());
    return true;
}

bool PayloadReader::ReadBytes(size_t count, std::span<const uint8_t>& out) {
    // Compares with what is left instead of adding count to used_, a sum that could overflow. A
    // refused read moves nothing; after a successful one the span points into the payload, which
    // must outlive it.
    if (count > Remaining()) {
        return false;
    }
    out = bytes_.subspan(used_, count);
    used_ += count;
    return true;
}

bool PayloadReader::ReadInterfaceEntry(HidInterfaceRecord& out) {
    InterfaceEntry entry{};
    std::span<const uint8_t> instance, descriptor;
    // All three reads must succeed before out is touched, so a truncated entry leaves the record
    // unchanged. The reader may already have moved past the fixed part by then.
    if (!Read(entry) || !ReadBytes(entry.instanceIdBytes, instance) ||
        !ReadBytes(entry.descriptorBytes, descriptor)) {
        return false;
    }
    out.vendorId = entry.vendorId;
    out.productId = entry.productId;
    out.versionNumber = entry.versionNumber;
    out.interfaceNumber = entry.interfaceNumber;
    out.sortKey = entry.sortKey;
    out.instanceId.assign(instance.begin(), instance.end());
    out.reportDescriptor.assign(descriptor.begin(), descriptor.end());
    return true;
}

int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the closing zero, so a path as long as the array is refused. So is
    // an empty one: Linux takes a leading zero byte as the start of an abstract name.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and the caller is to see why connect failed.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool IsPeerOfThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The credentials come from the kernel, not from the peer's messages; a failed query counts as
    // another user.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool SendFrame(int fd, FrameType type, uint32_t requestId, std::span<const uint8_t> payload) {
    if (payload.size() > kMaxPayloadBytes) {
        return false;
    }
    FrameHeader header{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(type), 0,
                       requestId};
    std::vector<uint8_t> frame(sizeof header + payload.size());
    std::memcpy(frame.data(), &header, sizeof header);
    if (!payload.empty()) {
        std::memcpy(frame.data() + sizeof header, payload.data(), payload.size());
    }
    size_t sent = 0;
    // send may take only part of the buffer. A 5-byte payload makes a 17-byte frame; if 10 bytes
    // go out, the next call starts at offset 10 with 7 left. MSG_NOSIGNAL turns a vanished peer
    // into an error return instead of a SIGPIPE.
    while (sent < frame.size()) {
        const ssize_t done = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<size_t>(done);
    }
    return true;
}

namespace {

// A wait's end: none (wait for ever) or a point on the monotonic clock. Socket waits are
// kernel waits, so they run on the machine's clock rather than the virtual one.
class Deadline {
public:
    explicit Deadline(int timeoutMs)
        : unlimited_(timeoutMs < 0),
          end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0))) {}
    // Milliseconds left for poll(): -1 without a limit, 0 once passed.
    int RemainingMs() const {
        if (unlimited_) {
            return -1;
        }
        // Rounded up: with 0.4 ms left, rounding down would give poll 0 and end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            end_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
    }

private:
    bool unlimited_;
    std::chrono::steady_clock::time_point end_;
};

// Waits until fd is readable: 1 ready, 0 timed out, -1 woken or failed.
int WaitReadable(int fd, const Deadline& deadline, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The time left is worked out anew on each pass, so a signal does not restart the full
        // wait.
        const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, deadline.RemainingMs());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return -1;
        }
        if (ready == 0) {
            return 0;
        }
        // Checked before the data, so a wake-up wins when both are ready. The descriptor is not
        // read here and stays readable, which lets the caller tell a wake-up from a closed stream.
        if (wakeFd >= 0 && fds[1].revents != 0) {
            return -1;
        }
        // Also returned for a hang-up or an error on fd; the recv that follows reports it.
        return 1;
    }
}

// Reads exactly `length` bytes before the deadline: 1 read, 0 timed out, -1 end of stream,
// failure or wake-up.
int ReadExactly(int fd, uint8_t* data, size_t length, const Deadline& deadline, int wakeFd) {
    size_t got = 0;
    while (got < length) {
        const int ready = WaitReadable(fd, deadline, wakeFd);
        if (ready != 1) {
            return ready;
        }
        const ssize_t done = recv(fd, data + got, length - got, 0);
        if (done < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (done <= 0) {
            return -1;
        }
        got += static_cast<size_t>(done);
    }
    return 1;
}

ReceiveResult FromRead(int read) {
    return read == 0 ? ReceiveResult::TimedOut : ReceiveResult::Closed;
}

}  // namespace

ReceiveResult ReceiveFrame(int fd, Frame& out, int timeoutMs, int wakeFd) {
    // The time-out covers the whole frame: a peer that sends a header and stalls must not
    // hold the caller longer than one that sends nothing.
    const Deadline deadline(timeoutMs);
    FrameHeader header{};
    const int headerRead =
        ReadExactly(fd, reinterpret_cast<uint8_t*>(&header), sizeof header, deadline, wakeFd);
    if (headerRead != 1) {
        return FromRead(headerRead);
    }
    // Checked before the resize, so a wrong length cannot claim up to 4 GiB of memory. The payload
    // stays unread, so the stream is out of step after Malformed.
    if (header.payloadBytes > kMaxPayloadBytes || header.reserved != 0) {
        return ReceiveResult::Malformed;
    }
    out.type = static_cast<FrameType>(header.type);
    out.requestId = header.requestId;
    out.payload.resize(header.payloadBytes);
    if (header.payloadBytes != 0) {
        const int payloadRead =
            ReadExactly(fd, out.payload.data(), out.payload.size(), deadline, wakeFd);
        if (payloadRead != 1) {
            return FromRead(payloadRead);
        }
    }
    return ReceiveResult::Frame;
}

}  // namespace platform::hid::emulator
