#pragma once
// The products the emulators stand in for, each with factory memory a real unit of that model
// would plausibly ship with. Scenarios change single bytes (firmware version, wireless mode,
// battery) on top of these.

#include <cstdint>

#include "devsim/models/vendor/VendorDevice.h"

namespace devsim {

// A mouse (0x320F:0x225A, 0x226D, 0x2271 or 0x2289): 12 keys, 512-byte macro area, five
// 96-byte profile records, a recoil area. wirelessMode is DeviceInfo byte 7 (the page kind it
// selects behind a receiver); sensor is DeviceInfo bytes 9-10.
VendorDeviceSetup MouseSetup(uint16_t pid, uint16_t firmwareVersion, uint8_t wirelessMode,
                             uint16_t sensor);
// The keyboard: 126 device keys in factory order, light positions, 8 colour groups.
VendorDeviceSetup KeyboardSetup(uint16_t vid, uint16_t pid);
// The lit mouse pad 0x320F:0x1004: settings block, power record with a phone-type byte.
VendorDeviceSetup MousePadSetup();
// The USB headset 0x0C76:0x1630.
VendorDeviceSetup HeadsetSetup();

// Factory key functions of the keyboard, one triple (type, value 1, value 2) per device key.
extern const uint8_t kKeyboardFactoryKeys[126][3];

}  // namespace devsim
