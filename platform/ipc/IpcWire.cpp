/*
 * Turns window requests and replies into byte records and back. The Encode functions append a
 * packed struct and its variable bytes to a payload, and WithHeader puts the header in front. The
 * receiver first passes the 12 header bytes to DecodeHeader to learn kind and length, then gives
 * the payload alone to the Decode function of that kind. Decoding accepts a payload only when its
 * size matches exactly what its fields announce.
 */
#include "platform/ipc/IpcWire.h"

#include <cstring>

namespace platform::ipc {

namespace {

// Copies the object's bytes as they lie in memory, so T must be trivially copyable, and packed to
// leave no padding in the record.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& record) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &record, sizeof(T));
}

// payloadBytes leaves out the header itself: a find reply announces 8 and is 20 bytes long in all.
std::vector<uint8_t> WithHeader(IpcKind kind, const std::vector<uint8_t>& payload) {
    const IpcHeader header{kIpcMagic, kIpcVersion, static_cast<uint16_t>(kind),
                           static_cast<uint32_t>(payload.size())};
    std::vector<uint8_t> out(sizeof(IpcHeader) + payload.size());
    std::memcpy(out.data(), &header, sizeof(header));
    if (!payload.empty()) {
        std::memcpy(out.data() + sizeof(header), payload.data(), payload.size());
    }
    return out;
}

// Copies a record out of the bytes at offset; false when the bytes are too short.
template <typename T>
bool Read(std::span<const uint8_t> bytes, size_t offset, T& out) {
    // The offset is tested first because the subtraction is unsigned and would wrap round to a
    // huge size. The memcpy below also spares the bytes from having to be aligned for T.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

}  // namespace

const char* ToText(IpcKind kind) {
    switch (kind) {
        case IpcKind::Find:
            return "find";
        case IpcKind::FindReply:
            return "find reply";
        case IpcKind::Send:
            return "send";
        case IpcKind::SendReply:
            return "send reply";
        case IpcKind::Post:
            return "post";
        case IpcKind::Broadcast:
            return "broadcast";
    }
    // Reached for a value that is none of the enumerators, which a cast can produce.
    return "unknown";
}

std::vector<uint8_t> EncodeFind(const IpcFind& find) {
    // Cut to the limit above which DecodeFind refuses a text; this also keeps both lengths within
    // their 16-bit fields.
    const std::string cls = find.className.value_or("").substr(0, kMaxTextBytes);
    const std::string title = find.title.value_or("").substr(0, kMaxTextBytes);
    // The two flags keep an absent text apart from an empty one, as both have length 0. A class
    // "Main" without a title gives 1, 0, 4, 0, then 4 text bytes: a payload of 12.
    IpcFindRequest request{
        static_cast<uint8_t>(find.className ? 1 : 0), static_cast<uint8_t>(find.title ? 1 : 0),
        static_cast<uint16_t>(cls.size()), static_cast<uint16_t>(title.size()), 0};
    std::vector<uint8_t> payload;
    Append(payload, request);
    payload.insert(payload.end(), cls.begin(), cls.end());
    payload.insert(payload.end(), title.begin(), title.end());
    return WithHeader(IpcKind::Find, payload);
}

std::vector<uint8_t> EncodeFindReply(uint64_t windowId) {
    std::vector<uint8_t> payload;
    Append(payload, IpcFindReply{windowId});
    return WithHeader(IpcKind::FindReply, payload);
}

std::vector<uint8_t> EncodeMessage(IpcKind kind, const IpcMessage& message) {
    // Zeroed first so that the reserved field goes out as 0.
    IpcMessageRecord record{};
    record.windowId = message.windowId;
    record.message = message.message;
    record.flags = message.hasCopyData ? kIpcHasCopyData : 0;
    record.wParam = message.wParam;
    record.lParam = message.lParam;
    record.copyDwData = message.copyDwData;
    // Without the flag the count must be 0, or DecodeMessage refuses the record. With 10 bytes of
    // copy data the payload is 48 + 10 = 58 bytes and the whole record 70.
    record.copyBytes = message.hasCopyData ? static_cast<uint32_t>(message.copyData.size()) : 0;
    std::vector<uint8_t> payload;
    Append(payload, record);
    if (message.hasCopyData) {
        payload.insert(payload.end(), message.copyData.begin(), message.copyData.end());
    }
    return WithHeader(kind, payload);
}

std::vector<uint8_t> EncodeSendReply(bool handled, int64_t result) {
    std::vector<uint8_t> payload;
    Append(payload, IpcSendReply{result, handled ? 1u : 0u, 0});
    return WithHeader(IpcKind::SendReply, payload);
}

std::optional<IpcKind> DecodeHeader(std::span<const uint8_t> bytes, uint32_t maxPayload,
                                    uint32_t* payloadBytes) {
    IpcHeader header{};
    // A short input stops at Read, before any field is compared.
    if (!Read(bytes, 0, header) || header.magic != kIpcMagic || header.version != kIpcVersion ||
        header.payloadBytes > maxPayload) {
        return std::nullopt;
    }
    // Checked before the cast, so the result is always a named kind. The test relies on Find being
    // the lowest value and Broadcast the highest; a kind added after Broadcast needs the upper
    // bound moved.
    if (header.kind < static_cast<uint16_t>(IpcKind::Find) ||
        header.kind > static_cast<uint16_t>(IpcKind::Broadcast)) {
        return std::nullopt;
    }
    if (payloadBytes) {
        *payloadBytes = header.payloadBytes;
    }
    return static_cast<IpcKind>(header.kind);
}

std::optional<IpcFind> DecodeFind(std::span<const uint8_t> payload) {
    IpcFindRequest request{};
    // The limits hold the sum to at most 8 + 1024 + 1024 bytes, and the equality refuses both
    // missing and trailing bytes.
    if (!Read(payload, 0, request) || request.classBytes > kMaxTextBytes ||
        request.titleBytes > kMaxTextBytes ||
        payload.size() != sizeof(request) + request.classBytes + request.titleBytes) {
        return std::nullopt;
    }
    // The texts have no terminator, so the lengths alone separate them: the title starts
    // classBytes after the class.
    const auto* text = reinterpret_cast<const char*>(payload.data() + sizeof(request));
    IpcFind find;
    if (request.hasClass) {
        find.className = std::string(text, request.classBytes);
    }
    if (request.hasTitle) {
        find.title = std::string(text + request.classBytes, request.titleBytes);
    }
    return find;
}

std::optional<uint64_t> DecodeFindReply(std::span<const uint8_t> payload) {
    IpcFindReply reply{};
    if (payload.size() != sizeof(reply) || !Read(payload, 0, reply)) {
        return std::nullopt;
    }
    return reply.windowId;
}

std::optional<IpcMessage> DecodeMessage(std::span<const uint8_t> payload) {
    IpcMessageRecord record{};
    // copyBytes without the flag is a contradiction and refused. The flag with 0 bytes is
    // accepted: it means an empty block, not the absence of one.
    if (!Read(payload, 0, record) || record.copyBytes > kMaxCopyDataBytes ||
        payload.size() != sizeof(record) + record.copyBytes ||
        ((record.flags & kIpcHasCopyData) == 0 && record.copyBytes != 0)) {
        return std::nullopt;
    }
    IpcMessage message;
    message.windowId = record.windowId;
    message.message = record.message;
    message.wParam = record.wParam;
    message.lParam = record.lParam;
    message.hasCopyData = (record.flags & kIpcHasCopyData) != 0;
    message.copyDwData = record.copyDwData;
    // The size test above guarantees that what follows the record is exactly copyBytes long,
    // possibly nothing.
    message.copyData.assign(payload.begin() + sizeof(record), payload.end());
    return message;
}

std::optional<IpcSendReply> DecodeSendReply(std::span<const uint8_t> payload) {
    IpcSendReply reply{};
    // Checks the size alone; whether the window handled the message is left in the handled field
    // for the caller.
    if (payload.size() != sizeof(reply) || !Read(payload, 0, reply)) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace platform::ipc
