#pragma once
// The 36-byte information block every device gives when it connects (vendor command 0x03).
// Only a few bytes mean something to us; the rest are carried as the device sent them, so the
// block keeps its exact layout and is filled with memcpy from the reply.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#pragma pack(push, 1)

struct DeviceInfo {
    uint8_t reserved0[5];      // bytes 0-4: not interpreted
    uint8_t keyCount;          // byte 5: keys of the device; the key table is 3 bytes per key
    uint8_t macroCapacity;     // byte 6: macro block capacity in units of 128 bytes
    uint8_t wirelessMode;      // byte 7: mode of the mouse behind the receiver (0, 2, 3 or 4)
    uint8_t reserved8;         // byte 8: not interpreted
    uint8_t sensorSubIdLow;    // bytes 9-10: sensor sub-ID, little-endian (0x3950 or 0x3395)
    uint8_t sensorSubIdHigh;
    uint8_t reserved11[7];     // bytes 11-17: not interpreted
    uint8_t firmwareLow;       // bytes 18-19: firmware version, little-endian
    uint8_t firmwareHigh;
    uint8_t reserved20[16];    // bytes 20-35: not interpreted

    uint16_t SensorSubId() const { return static_cast<uint16_t>(sensorSubIdLow | (sensorSubIdHigh << 8)); }
    uint16_t FirmwareVersion() const { return static_cast<uint16_t>(firmwareLow | (firmwareHigh << 8)); }
    // The largest macro block the device takes, in bytes.
    uint32_t MacroCapacityBytes() const { return static_cast<uint32_t>(macroCapacity) * 128u; }

    std::span<uint8_t, 36> Bytes() { return std::span<uint8_t, 36>(reinterpret_cast<uint8_t*>(this), 36); }
    std::span<const uint8_t, 36> Bytes() const {
        return std::span<const uint8_t, 36>(reinterpret_cast<const uint8_t*>(this), 36);
    }
};

#pragma pack(pop)

static_assert(sizeof(DeviceInfo) == 36);
static_assert(offsetof(DeviceInfo, keyCount) == 5);
static_assert(offsetof(DeviceInfo, macroCapacity) == 6);
static_assert(offsetof(DeviceInfo, wirelessMode) == 7);
static_assert(offsetof(DeviceInfo, sensorSubIdLow) == 9);
static_assert(offsetof(DeviceInfo, firmwareLow) == 18);
static_assert(std::is_trivially_copyable_v<DeviceInfo>);
static_assert(std::is_standard_layout_v<DeviceInfo>);
