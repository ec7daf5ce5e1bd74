#pragma once
// The 64-byte report of every vendor command, requests and replies alike (report id 4). The
// builders fill it, the channel moves it; a reply repeats the command byte of its request.

#include <cstddef>
#include <cstdint>

constexpr size_t kVendorReportBytes = 64;
constexpr size_t kVendorPayloadBytes = 56;
constexpr uint8_t kVendorReportId = 4;

// Byte positions inside the frame.
constexpr size_t kVendorReportIdByte = 0;
constexpr size_t kVendorChecksumLowByte = 1;
constexpr size_t kVendorChecksumHighByte = 2;
constexpr size_t kVendorCommandByte = 3;
constexpr size_t kVendorLengthByte = 4;
constexpr size_t kVendorOffsetLowByte = 5;
constexpr size_t kVendorOffsetHighByte = 6;
constexpr size_t kVendorStatusByte = 7;
constexpr size_t kVendorPayloadByte = 8;

// Statuses a device answers in byte 7; everything else counts as good.
constexpr uint8_t kVendorStatusOk = 0x00;
constexpr uint8_t kVendorStatusFailFF = 0xFF;
constexpr uint8_t kVendorStatusFailFE = 0xFE;

#pragma pack(push, 1)
struct VendorReport {
    uint8_t reportId;
    uint8_t checksumLow;
    uint8_t checksumHigh;
    uint8_t command;
    uint8_t length;  // payload length of this packet, or a one-byte parameter
    uint8_t offsetLow;
    uint8_t offsetHigh;
    uint8_t status;  // 0 in a request
    uint8_t payload[kVendorPayloadBytes];
};
#pragma pack(pop)
static_assert(sizeof(VendorReport) == kVendorReportBytes, "VendorReport is one 64-byte report");

// Text of a status byte for the debug sink ("ok", "failed (0xFF)", ...).
const char* VendorStatusText(uint8_t status);
