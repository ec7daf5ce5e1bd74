#pragma once
// The wire protocol between the emulator backend and devsim (described for people in
// devsim/PROTOCOL.md). Frames travel over a Unix-domain stream socket: a 12-byte header, then
// the payload. Both ends run on one machine, so numbers are in its (little-endian) order.
// Every frame from the other end is length-checked before use; a malformed one ends the
// connection.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/HidBackend.h"

namespace platform::hid::emulator {

// Frame types. Requests go from the client to devsim and are answered by the reply named
// beside them, carrying the same request id; events flow from devsim unasked (request id 0).
enum class FrameType : uint16_t {
    ListRequest = 0x01,      // no payload -> ListReply
    DescribeRequest = 0x02,  // instance id -> DescribeReply
    OpenRequest = 0x03,      // instance id -> StatusReply; binds the connection to it
    OutputReport = 0x04,     // report bytes -> StatusReply
    SetFeature = 0x05,       // report bytes -> StatusReply
    GetFeature = 0x06,       // FeatureRequest -> FeatureReply
    PlugRequest = 0x10,      // device name -> ControlReply
    UnplugRequest = 0x11,    // device name -> ControlReply
    DevicesRequest = 0x12,   // no payload -> ControlReply (a text line per scenario device)
    ReportRequest = 0x13,    // device name, a line feed, report text -> ControlReply
    WatchRequest = 0x14,     // no payload -> StatusReply; DevicesChanged events follow
    ListReply = 0x81,        // u32 count, then count interface entries
    DescribeReply = 0x82,    // u8 found, then one interface entry when found
    StatusReply = 0x84,      // u8 WireStatus
    FeatureReply = 0x86,     // u8 WireStatus, then the report bytes
    ControlReply = 0x8A,     // u8 WireStatus, then a text
    InputReport = 0x90,      // event: report bytes
    DeviceGone = 0x91,       // event: the bound interface's device was unplugged
    DevicesChanged = 0x92,   // event on a watching connection: u64 change count
};
std::string_view ToText(FrameType type);

// Transfer statuses on the wire.
enum class WireStatus : uint8_t {
    Success = 0,
    Failed = 1,
    Disconnected = 2,
    InvalidArgument = 3,
    NotBound = 4,  // traffic on a connection that opened no interface
};
std::string_view ToText(WireStatus status);
WireStatus ToWire(HidTransferStatus status);
HidTransferStatus FromWire(WireStatus status);

#pragma pack(push, 1)
struct FrameHeader {
    uint32_t payloadBytes;
    uint16_t type;
    uint16_t reserved;   // 0
    uint32_t requestId;  // 0 for events
};
static_assert(sizeof(FrameHeader) == 12);

// Followed by instanceIdBytes of instance id and descriptorBytes of report descriptor.
struct InterfaceEntry {
    uint16_t vendorId;
    uint16_t productId;
    uint16_t versionNumber;
    int16_t interfaceNumber;  // -1: not composite
    uint64_t sortKey;
    uint16_t instanceIdBytes;
    uint16_t descriptorBytes;
};
static_assert(sizeof(InterfaceEntry) == 20);

struct FeatureRequest {
    uint8_t reportId;
    uint8_t reserved;  // 0
    uint16_t length;   // bytes wanted, report id included
};
static_assert(sizeof(FeatureRequest) == 4);
#pragma pack(pop)

// Larger frames are refused: no descriptor or report comes near it.
constexpr uint32_t kMaxPayloadBytes = 1u << 20;
// How long a listing or an open waits for devsim to answer.
constexpr int kRequestTimeoutMs = 2000;

struct Frame {
    FrameType type = FrameType::ListRequest;
    uint32_t requestId = 0;
    std::vector<uint8_t> payload;
};

// Appends and reads interface entries. False (nothing appended) when the instance id or the
// descriptor is too long for its 16-bit length field.
[[nodiscard]] bool AppendInterfaceEntry(std::vector<uint8_t>& payload,
                                        const HidInterfaceRecord& record);
// A length-checked reader over a payload.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ReadBytes(size_t count, std::span<const uint8_t>& out);
    template <typename Record>
    bool Read(Record& out) {
        std::span<const uint8_t> raw;
        if (!ReadBytes(sizeof(Record), raw)) {
            return false;
        }
        std::memcpy(&out, raw.data(), sizeof(Record));
        return true;
    }
    bool ReadInterfaceEntry(HidInterfaceRecord& out);
    size_t Remaining() const { return bytes_.size() - used_; }

private:
    std::span<const uint8_t> bytes_;
    size_t used_ = 0;
};

// Socket helpers shared by both ends.
// Connects to a listening socket; -1 on failure (errno kept).
int ConnectSocket(const std::string& path);
// True when the peer runs as this user.
bool IsPeerOfThisUser(int fd);
// Sends one whole frame; false when the connection is broken. Callers serialise sends.
bool SendFrame(int fd, FrameType type, uint32_t requestId, std::span<const uint8_t> payload);

enum class ReceiveResult { Frame, TimedOut, Closed, Malformed };
// Receives one whole frame, header and payload, within timeoutMs (-1: no limit). `wakeFd`
// (-1: none) ends the wait with Closed when it becomes readable. After TimedOut part of a
// frame may have been consumed: the connection is out of step and must be closed.
ReceiveResult ReceiveFrame(int fd, Frame& out, int timeoutMs, int wakeFd = -1);

}  // namespace platform::hid::emulator
