#pragma once
// Identity and presence of one supported HID interface: a row of SupportedDeviceTable and of the
// main window's slot vector; device objects keep a copy of theirs.

#include <cstdint>
#include <string>

struct DeviceSlot {
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t interfaceNumber = 0;  // the "&mi_" part of the device path
    uint16_t collection = 0;       // the "&col" part
    uint16_t kind = 0;             // DeviceKind
    uint16_t mode = 0;             // 0 command interface, 255 input interface
    uint16_t present = 0;          // 1 while the interface is claimed
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t pairFlagA = 0;
    uint16_t pairSlotA = 0;
    uint16_t pairFlagB = 0;
    uint16_t pairSlotB = 0;
    uint16_t pairFlagC = 0;
    uint16_t pairSlotC = 0;
    std::wstring devicePath;  // the interface path while claimed, empty when free

    // Identity only: presence, partner links and path are not compared.
    bool operator==(const DeviceSlot& other) const;
};
