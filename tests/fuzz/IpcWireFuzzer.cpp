// The window-message records another process sends: a header, then the payload of its kind.
#include "FuzzSupport.h"
#include "platform/ipc/IpcWire.h"

using namespace platform::ipc;

// Each decoder runs on the raw payload. What decodes as a find request or a message is encoded and
// decoded again, and the compared fields must come back equal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    uint32_t payloadBytes = 0;
    // first() and subspan() below need a whole header. An input of exactly sizeof(IpcHeader) bytes
    // passes and gives every decoder an empty payload.
    if (size < sizeof(IpcHeader)) {
        return 0;
    }
    const std::optional<IpcKind> kind =
        DecodeHeader(bytes.first(sizeof(IpcHeader)), kMaxCopyDataBytes + 1024, &payloadBytes);
    const std::span<const uint8_t> payload = bytes.subspan(sizeof(IpcHeader));
    // Every decoder meets every payload, whatever the header says.
    if (const std::optional<IpcFind> find = DecodeFind(payload)) {
        // The encoded record starts with its header, which is skipped because DecodeFind takes the
        // payload alone.
        const std::vector<uint8_t> encoded = EncodeFind(*find);
        const std::optional<IpcFind> again =
            DecodeFind(std::span<const uint8_t>(encoded).subspan(sizeof(IpcHeader)));
        if (!again || again->title != find->title || again->className != find->className) {
            fuzz::Fail("a find request does not survive its encoding");
        }
    }
    (void)DecodeFindReply(payload);
    if (const std::optional<IpcMessage> message = DecodeMessage(payload)) {
        if (message->copyData.size() > kMaxCopyDataBytes) {
            fuzz::Fail("a message carries more copy data than allowed");
        }
        // Encoded as Send whatever kind the input's header named. Only copyData and message are
        // compared, so a change in another field would not show here.
        const std::vector<uint8_t> encoded = EncodeMessage(IpcKind::Send, *message);
        const std::optional<IpcMessage> again =
            DecodeMessage(std::span<const uint8_t>(encoded).subspan(sizeof(IpcHeader)));
        if (!again || again->copyData != message->copyData || again->message != message->message) {
            fuzz::Fail("a message does not survive its encoding");
        }
    }
    (void)DecodeSendReply(payload);
    (void)kind;
    return 0;
}
