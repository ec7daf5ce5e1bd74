/*
 * Computes and checks the two integrity bytes of a 64-byte frame, either as a byte sum or as a
 * CRC. Both forms use bytes 1 and 2, so a frame carries one or the other, and the checker must
 * match the sealer. Sealing comes last: a covered byte changed afterwards makes the check fail.
 */
#include "ondrel/device_io/VendorChecksum.h"

#include "ondrel/device_io/VendorReport.h"

uint16_t Crc16Modbus(std::span<const uint8_t> bytes) {
    // Bit by bit with the two-entry table, as the receiver firmware computes it.
    static constexpr uint16_t kTable[2] = {0x0000, 0xA001};
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The low bit shifted out picks the table entry, so the polynomial is applied only
            // when that bit was 1.
            crc = static_cast<uint16_t>((crc >> 1) ^ kTable[crc & 1]);
        }
    }
    return crc;
}

uint16_t VendorChecksum(std::span<const uint8_t, 64> frame) {
    uint32_t sum = 0;
    // Starting at byte 3 leaves out the integrity bytes themselves, so sealing a frame twice gives
    // the same result. The largest sum is 61 * 255 = 15555, so the cast to 16 bits loses nothing.
    for (size_t i = kVendorCommandByte; i < kVendorReportBytes; ++i) {
        sum += frame[i];
    }
    return static_cast<uint16_t>(sum);
}

void SealVendorChecksum(std::span<uint8_t, 64> frame) {
    const uint16_t sum = VendorChecksum(frame);
    frame[kVendorChecksumLowByte] = static_cast<uint8_t>(sum);
    frame[kVendorChecksumHighByte] = static_cast<uint8_t>(sum >> 8);
}

bool HasVendorChecksum(std::span<const uint8_t, 64> frame) {
    const uint16_t sum = VendorChecksum(frame);
    return frame[kVendorChecksumLowByte] == static_cast<uint8_t>(sum) &&
           frame[kVendorChecksumHighByte] == static_cast<uint8_t>(sum >> 8);
}

uint16_t ReceiverLightFrameCrc(std::span<const uint8_t, 64> frame) {
    // Bytes 32 to 63 lie outside the CRC, so a change there goes unnoticed by the check.
    return Crc16Modbus(frame.subspan(kReceiverCrcFirstByte, kReceiverCrcBytes));
}

void SealReceiverLightFrame(std::span<uint8_t, 64> frame) {
    const uint16_t crc = ReceiverLightFrameCrc(frame);
    frame[kVendorChecksumLowByte] = static_cast<uint8_t>(crc);
    frame[kVendorChecksumHighByte] = static_cast<uint8_t>(crc >> 8);
}

bool HasReceiverLightFrameCrc(std::span<const uint8_t, 64> frame) {
    const uint16_t crc = ReceiverLightFrameCrc(frame);
    return frame[kVendorChecksumLowByte] == static_cast<uint8_t>(crc) &&
           frame[kVendorChecksumHighByte] == static_cast<uint8_t>(crc >> 8);
}
