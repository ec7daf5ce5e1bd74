#pragma once
// Integrity bytes 1 and 2 of a VendorReport. Ordinary frames carry the low 16 bits of the sum of
// bytes 3..63; light frames through the 2.4 GHz receiver carry a CRC-16/MODBUS of bytes 3..31
// instead, because the receiver checks that CRC on the radio link.

#include <cstddef>
#include <cstdint>
#include <span>

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
uint16_t Crc16Modbus(std::span<const uint8_t> bytes);

// Sum of bytes 3..63 of a 64-byte frame, low 16 bits.
uint16_t VendorChecksum(std::span<const uint8_t, 64> frame);
// Writes VendorChecksum into bytes 1 (low) and 2 (high).
void SealVendorChecksum(std::span<uint8_t, 64> frame);
// True when bytes 1 and 2 hold the frame's checksum.
bool HasVendorChecksum(std::span<const uint8_t, 64> frame);

// Receiver light-frame layout: bytes 3..31 (command, length, offset, status and the first 24
// payload bytes, one receiver chunk) are covered by the CRC in bytes 1 (low) and 2 (high).
constexpr size_t kReceiverCrcFirstByte = 3;
constexpr size_t kReceiverCrcBytes = 29;
uint16_t ReceiverLightFrameCrc(std::span<const uint8_t, 64> frame);
void SealReceiverLightFrame(std::span<uint8_t, 64> frame);
// True only when both CRC bytes match; one wrong byte is a failed CRC too.
bool HasReceiverLightFrameCrc(std::span<const uint8_t, 64> frame);
