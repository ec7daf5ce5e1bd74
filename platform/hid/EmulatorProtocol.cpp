#include "platform/hid/EmulatorProtocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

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
    }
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
        default:
            return HidTransferStatus::Failed;
    }
}

bool AppendInterfaceEntry(std::vector<uint8_t>& payload, const HidInterfaceRecord& record) {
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
    payload.insert(payload.end(), raw, raw + sizeof entry);
    payload.insert(payload.end(), record.instanceId.begin(), record.instanceId.end());
    payload.insert(payload.end(), record.reportDescriptor.begin(), record.reportDescriptor.end());
    return true;
}

bool PayloadReader::ReadBytes(size_t count, std::span<const uint8_t>& out) {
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

// Waits until fd is readable: 1 ready, 0 timed out, -1 woken or failed.
int WaitReadable(int fd, int timeoutMs, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return -1;
        }
        if (ready == 0) {
            return 0;
        }
        if (wakeFd >= 0 && fds[1].revents != 0) {
            return -1;
        }
        return 1;
    }
}

// Reads exactly `length` bytes; false on end of stream, failure or wake-up.
bool ReadExactly(int fd, uint8_t* data, size_t length, int wakeFd) {
    size_t got = 0;
    while (got < length) {
        if (WaitReadable(fd, -1, wakeFd) != 1) {
            return false;
        }
        const ssize_t done = recv(fd, data + got, length - got, 0);
        if (done < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        got += static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

ReceiveResult ReceiveFrame(int fd, Frame& out, int timeoutMs, int wakeFd) {
    const int ready = WaitReadable(fd, timeoutMs, wakeFd);
    if (ready == 0) {
        return ReceiveResult::TimedOut;
    }
    if (ready < 0) {
        return ReceiveResult::Closed;
    }
    FrameHeader header{};
    if (!ReadExactly(fd, reinterpret_cast<uint8_t*>(&header), sizeof header, wakeFd)) {
        return ReceiveResult::Closed;
    }
    if (header.payloadBytes > kMaxPayloadBytes || header.reserved != 0) {
        return ReceiveResult::Malformed;
    }
    out.type = static_cast<FrameType>(header.type);
    out.requestId = header.requestId;
    out.payload.resize(header.payloadBytes);
    if (header.payloadBytes != 0 &&
        !ReadExactly(fd, out.payload.data(), out.payload.size(), wakeFd)) {
        return ReceiveResult::Closed;
    }
    return ReceiveResult::Frame;
}

}  // namespace platform::hid::emulator
