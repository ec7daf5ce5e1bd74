/*
 * Builds records with the encoders and feeds them to the decoders, first intact, then each damaged
 * in one way. DecodeHeader gets the whole record, while the payload decoders get what follows the
 * IpcHeader. An empty result means the bytes were refused.
 */
#include <gtest/gtest.h>

#include "platform/ipc/IpcWire.h"

namespace platform::ipc {
namespace {

// Returns a view into the record, not a copy, so the record must outlive it and be at least
// sizeof(IpcHeader) bytes long.
std::span<const uint8_t> Payload(const std::vector<uint8_t>& record) {
    return std::span<const uint8_t>(record).subspan(sizeof(IpcHeader));
}

TEST(IpcWireTest, RecordsRoundTrip) {
    IpcMessage message;
    message.windowId = 0x40;
    message.message = 0xC123;
    message.wParam = 6;
    message.lParam = -3;
    message.hasCopyData = true;
    message.copyDwData = 2;
    message.copyData = {1, 2, 3};
    const std::vector<uint8_t> bytes = EncodeMessage(IpcKind::Send, message);
    uint32_t payloadBytes = 0;
    ASSERT_EQ(DecodeHeader(bytes, 1 << 20, &payloadBytes), IpcKind::Send);
    EXPECT_EQ(payloadBytes, sizeof(IpcMessageRecord) + 3);
    const std::optional<IpcMessage> back = DecodeMessage(Payload(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lParam, -3);
    EXPECT_EQ(back->copyData, message.copyData);

    IpcFind find{std::string("MainWnd"), std::nullopt};
    const std::optional<IpcFind> decoded = DecodeFind(Payload(EncodeFind(find)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->className, find.className);
    // An absent title must come back absent, not as an empty string, which would count as a value
    // here.
    EXPECT_FALSE(decoded->title);
}

TEST(IpcWireTest, MalformedRecordsAreRefused) {
    IpcMessage message;
    message.hasCopyData = true;
    message.copyData = {9, 9};
    std::vector<uint8_t> good = EncodeMessage(IpcKind::Post, message);

    std::vector<uint8_t> badMagic = good;
    badMagic[0] ^= 0xFF;
    EXPECT_FALSE(DecodeHeader(badMagic, 1 << 20, nullptr));
    std::vector<uint8_t> badKind = good;
    badKind[6] = 99;
    EXPECT_FALSE(DecodeHeader(badKind, 1 << 20, nullptr));
    EXPECT_FALSE(DecodeHeader(good, 10, nullptr)) << "payload above the limit";
    EXPECT_FALSE(DecodeHeader(std::span<const uint8_t>(good).first(5), 1 << 20, nullptr));

    const std::span<const uint8_t> payload = Payload(good);
    EXPECT_FALSE(DecodeMessage(payload.first(payload.size() - 1))) << "short copy data";
    std::vector<uint8_t> longer(payload.begin(), payload.end());
    longer.push_back(0);
    EXPECT_FALSE(DecodeMessage(longer)) << "bytes beyond the copy data";
    std::vector<uint8_t> hugeCount(payload.begin(), payload.end());
    // Bytes 40 to 43 become FF FF FF 7F, 2147483647 as a little-endian 32-bit count, while two
    // data bytes follow.
    hugeCount[40] = 0xFF;
    hugeCount[41] = 0xFF;
    hugeCount[42] = 0xFF;
    hugeCount[43] = 0x7F;
    EXPECT_FALSE(DecodeMessage(hugeCount));

    // Both strings together hold four characters, so a class length of 200 runs past the end.
    std::vector<uint8_t> find = EncodeFind(IpcFind{std::string("abc"), std::string("t")});
    std::vector<uint8_t> findPayload(find.begin() + sizeof(IpcHeader), find.end());
    findPayload[2] = 200;  // class length beyond the bytes
    EXPECT_FALSE(DecodeFind(findPayload));
    EXPECT_FALSE(DecodeSendReply(std::vector<uint8_t>(3)));
}

}  // namespace
}  // namespace platform::ipc
