/*
 * Computes the two integrity codes of a frame, writes either into bytes 1 and 2, low byte first,
 * and compares those bytes with a fresh result. Both codes skip the bytes they are stored in.
 */
#include "devsim/models/vendor/VendorWire.h"

namespace devsim {

// The cast loses nothing: 61 bytes of at most 255 add up to 15555.
uint16_t WireSum(std::span<const uint8_t, 64> frame) {
    uint32_t sum = 0;
    for (size_t i = kCommand; i < kVendorFrameBytes; ++i)
        sum += frame[i];
    return static_cast<uint16_t>(sum);
}

uint16_t WireCrc(std::span<const uint8_t, 64> frame) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 3; i <= 31; ++i) {
        crc ^= frame[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// Must come after the last change to bytes 3..63, or HasGoodSum will fail.
void SealSum(std::span<uint8_t, 64> frame) {
    const uint16_t v = WireSum(frame);
    frame[kSumLow] = static_cast<uint8_t>(v);
    frame[kSumHigh] = static_cast<uint8_t>(v >> 8);
}

void SealCrc(std::span<uint8_t, 64> frame) {
    const uint16_t v = WireCrc(frame);
    frame[kSumLow] = static_cast<uint8_t>(v);
    frame[kSumHigh] = static_cast<uint8_t>(v >> 8);
}

bool HasGoodSum(std::span<const uint8_t, 64> frame) {
    const uint16_t v = WireSum(frame);
    return frame[kSumLow] == (v & 0xFF) && frame[kSumHigh] == (v >> 8);
}

bool HasGoodCrc(std::span<const uint8_t, 64> frame) {
    const uint16_t v = WireCrc(frame);
    return frame[kSumLow] == (v & 0xFF) && frame[kSumHigh] == (v >> 8);
}

}  // namespace devsim
