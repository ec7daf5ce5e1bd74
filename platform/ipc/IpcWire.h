#pragma once
// The records of window messages between processes. One request and at most one reply per
// connection; every record starts with IpcHeader. Texts are UTF-8 without terminator; all
// numbers little-endian as the machine writes them (both ends are on this machine).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::ipc {

constexpr uint32_t kIpcMagic = 0x57444E4F;  // "ONDW"
constexpr uint16_t kIpcVersion = 1;
// A copy-data block larger than this is refused: our largest is 2000 bytes.
constexpr uint32_t kMaxCopyDataBytes = 1u << 20;
constexpr uint32_t kMaxTextBytes = 1024;
// A request arrives whole within this of its connection being taken; the endpoint drops a
// later one, so a client does not wait longer than this for a peer to take what it wrote.
constexpr int kRequestTimeoutMs = 2000;
// A peer whose queue of connections stays full this long (stopped, hung) is passed over.
constexpr int kConnectTimeoutMs = 500;

enum class IpcKind : uint16_t {
    Find = 1,       // IpcFindRequest + class and title texts
    FindReply = 2,  // IpcFindReply
    Send = 3,       // IpcMessageRecord (+ copy-data bytes); answered by SendReply
    SendReply = 4,  // IpcSendReply
    Post = 5,       // IpcMessageRecord (+ copy-data bytes); no reply
    Broadcast = 6,  // IpcMessageRecord posted to every top-level window; no reply
};
const char* ToText(IpcKind kind);

#pragma pack(push, 1)
struct IpcHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t kind;          // IpcKind
    uint32_t payloadBytes;  // bytes after the header
};
static_assert(sizeof(IpcHeader) == 12);

struct IpcFindRequest {
    uint8_t hasClass;
    uint8_t hasTitle;
    uint16_t classBytes;
    uint16_t titleBytes;
    uint16_t reserved;
};
static_assert(sizeof(IpcFindRequest) == 8);

struct IpcFindReply {
    uint64_t windowId;  // 0: no such window
};
static_assert(sizeof(IpcFindReply) == 8);

struct IpcMessageRecord {
    uint64_t windowId;
    uint32_t message;
    uint32_t flags;  // kIpcHasCopyData
    uint64_t wParam;
    int64_t lParam;
    uint64_t copyDwData;
    uint32_t copyBytes;  // bytes that follow the record
    uint32_t reserved;
};
static_assert(sizeof(IpcMessageRecord) == 48);
constexpr uint32_t kIpcHasCopyData = 1;

struct IpcSendReply {
    int64_t result;
    uint32_t handled;  // 0: no such window, refused, or abandoned
    uint32_t reserved;
};
static_assert(sizeof(IpcSendReply) == 16);
#pragma pack(pop)

struct IpcMessage {
    uint64_t windowId = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool hasCopyData = false;
    uint64_t copyDwData = 0;
    std::vector<uint8_t> copyData;
};

struct IpcFind {
    std::optional<std::string> className;
    std::optional<std::string> title;
};

std::vector<uint8_t> EncodeFind(const IpcFind& find);
std::vector<uint8_t> EncodeFindReply(uint64_t windowId);
std::vector<uint8_t> EncodeMessage(IpcKind kind, const IpcMessage& message);
std::vector<uint8_t> EncodeSendReply(bool handled, int64_t result);

// Checks a header; nullopt when it is not ours or announces a payload above maxPayload.
std::optional<IpcKind> DecodeHeader(std::span<const uint8_t> bytes, uint32_t maxPayload,
                                    uint32_t* payloadBytes);
std::optional<IpcFind> DecodeFind(std::span<const uint8_t> payload);
std::optional<uint64_t> DecodeFindReply(std::span<const uint8_t> payload);
std::optional<IpcMessage> DecodeMessage(std::span<const uint8_t> payload);
std::optional<IpcSendReply> DecodeSendReply(std::span<const uint8_t> payload);

}  // namespace platform::ipc
