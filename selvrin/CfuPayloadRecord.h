#pragma once
// One record of a CFU payload file: the firmware as fixed-size address records, back to back.

#include <cstddef>
#include <cstdint>

constexpr size_t kCfuRecordDataBytes = 52;

#pragma pack(push, 1)
struct CfuPayloadRecord {
    uint32_t address;  // little-endian in the file; the device address of the data
    uint8_t length;    // valid data bytes, 1 to 52 (52 in a full record)
    uint8_t data[kCfuRecordDataBytes];
};
#pragma pack(pop)

static_assert(sizeof(CfuPayloadRecord) == 57, "CfuPayloadRecord is 57 packed bytes");

constexpr size_t kCfuOfferBytes = 16;
