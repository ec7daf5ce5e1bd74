#pragma once
// The device side of the vendor report: frame constants and the two integrity codes as the
// firmware computes them. Kept apart from the configurator's code on purpose: the emulators are
// the other end of the wire, so a mistake on one side shows up as a failed exchange.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace devsim {

using VendorFrame = std::array<uint8_t, 64>;

constexpr uint8_t kVendorReportId = 4;
constexpr size_t kVendorFrameBytes = 64;
constexpr size_t kVendorPayloadBytes = 56;
constexpr uint8_t kStatusGood = 0x00;
constexpr uint8_t kStatusRejected = 0xFF;    // bad checksum or CRC, or a command it does not know
constexpr uint8_t kStatusOutOfRange = 0xFE;  // length or offset outside the memory addressed

// Byte positions.
constexpr size_t kSumLow = 1, kSumHigh = 2, kCommand = 3, kLength = 4, kOffsetLow = 5,
                 kOffsetHigh = 6, kStatus = 7, kPayload = 8;

// The command codes the devices know.
enum VendorOpcode : uint8_t {
    kOpBeginSession = 0x01,
    kOpEndSession = 0x02,
    kOpReadInfo = 0x03,
    kOpReadProfile = 0x05,
    kOpWriteProfile = 0x06,
    kOpReadDefaultKeys = 0x07,
    kOpReadKeys = 0x08,
    kOpWriteKeys = 0x09,
    kOpReadKeyColours = 0x0A,
    kOpWriteKeyColours = 0x0B,
    kOpWriteLightFrame = 0x12,
    kOpWriteMacros = 0x15,
    kOpWriteShoot = 0x17,
    kOpReadPower = 0x1A,
    kOpReadKeyCodes = 0x1B,
    kOpHostLighting = 0x1C,
    kOpReadActiveStage = 0x1D,
    kOpWriteKeys2 = 0x27,
    kOpReceiverStatus = 0xAA,
};

uint16_t WireSum(std::span<const uint8_t, 64> frame);  // sum of bytes 3..63, low 16 bits
uint16_t WireCrc(std::span<const uint8_t, 64> frame);  // CRC-16/MODBUS of bytes 3..31
void SealSum(std::span<uint8_t, 64> frame);
void SealCrc(std::span<uint8_t, 64> frame);
bool HasGoodSum(std::span<const uint8_t, 64> frame);
bool HasGoodCrc(std::span<const uint8_t, 64> frame);

inline uint16_t FrameOffset(const VendorFrame& f) {
    return static_cast<uint16_t>(f[kOffsetLow] | (f[kOffsetHigh] << 8));
}

}  // namespace devsim
