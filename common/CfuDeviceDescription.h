#pragma once
// The device description the update library fills from the device's firmware version report.

#include <cstddef>
#include <cstdint>

constexpr int kCfuMaxComponents = 7;

#pragma pack(push, 1)
struct CfuComponentDescription {
    // The decoded version fields, stored in the order A, B, D, C.
    int32_t versionA;
    int32_t versionB;
    int32_t versionD;
    int32_t versionC;
    // As received. First byte: bits 0-1 current bank, bits 2-3 role; second byte: component id.
    uint8_t properties[4];
};

struct CfuDeviceDescription {
    uint8_t notWritten;
    uint8_t header[4];  // the version report's header; header[0] is the component count
    CfuComponentDescription components[kCfuMaxComponents];
};
#pragma pack(pop)

static_assert(sizeof(CfuComponentDescription) == 20, "a component entry is 20 packed bytes");
static_assert(sizeof(CfuDeviceDescription) == 145, "CfuDeviceDescription is 145 packed bytes");
static_assert(offsetof(CfuDeviceDescription, components) == 5);
