#pragma once
// The CFU reports this client builds and reads, as they travel in the HID reports (byte 0 is
// the report id). Multi-byte numbers are little-endian on the wire and kept as byte arrays, so
// the records read the same on any host; LittleEndian.h converts them.

#include <cstddef>
#include <cstdint>

#include "selvrin/CfuPayloadRecord.h"

constexpr size_t kCfuVersionComponents = 7;  // a 61-byte report has room for seven

#pragma pack(push, 1)
struct CfuVersionComponent {
    uint8_t version[4];  // u32
    // Byte 0: bits 0-1 the component's current bank, bits 2-3 its role; byte 1: component
    // id; bytes 2-3: the vendor's.
    uint8_t properties[4];
};
static_assert(sizeof(CfuVersionComponent) == 8);

// The firmware version feature report.
struct CfuVersionReport {
    uint8_t reportId;
    uint8_t componentCount;  // at most kCfuVersionComponents are read
    uint8_t headerRest[3];   // the rest of the CFU version header
    CfuVersionComponent components[kCfuVersionComponents];
};
static_assert(sizeof(CfuVersionReport) == 61);
static_assert(offsetof(CfuVersionReport, components) == 5);

// The offer command: the image's offer bytes as the file holds them.
struct CfuOfferPacket {
    uint8_t reportId;
    uint8_t offer[kCfuOfferBytes];
};
static_assert(sizeof(CfuOfferPacket) == 17);

// Offer byte 1: the device resets at once after the update; offer byte 1: the device takes the
// image whatever its version; offer byte 10: the flag the update configuration's third byte
// controls.
constexpr size_t kCfuOfferForceResetByte = 1;
constexpr uint8_t kCfuOfferForceResetBit = 0x80;
constexpr size_t kCfuOfferIgnoreVersionByte = 1;
constexpr uint8_t kCfuOfferIgnoreVersionBit = 0x40;
constexpr size_t kCfuOfferConfigByte10 = 10;
constexpr uint8_t kCfuOfferConfigByte10Bit = 0x04;

// One content command: one payload record.
struct CfuContentPacket {
    uint8_t reportId;
    uint8_t flags;        // CFU FLAG_FIRST_BLOCK 0x80, FLAG_LAST_BLOCK 0x40
    uint8_t length;       // the record's valid data bytes
    uint8_t sequence[2];  // u16
    uint8_t address[4];   // u32, relative to the image's first record
    uint8_t data[kCfuRecordDataBytes];
};
static_assert(sizeof(CfuContentPacket) == 61);
static_assert(offsetof(CfuContentPacket, sequence) == 3 && offsetof(CfuContentPacket, address) == 5 &&
              offsetof(CfuContentPacket, data) == 9);
#pragma pack(pop)

constexpr size_t kCfuVersionReportBytes = sizeof(CfuVersionReport);
constexpr size_t kCfuOfferPacketBytes = sizeof(CfuOfferPacket);
constexpr size_t kCfuContentPacketBytes = sizeof(CfuContentPacket);
