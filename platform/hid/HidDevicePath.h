#pragma once
// Device paths of HID collections, in the form our path parsers read:
//   \\?\hid#vid_320f&pid_2289&mi_01&col04#<instance>
// "&mi_" appears when the device has more than one interface, "&col" when the interface has
// more than one top-level collection, as on Windows. The instance names one connection of
// one interface (hidraw node and kernel HID id, or an emulated connection serial), so a path
// dies with its connection and a replugged device gets a new one. Lower-case hexadecimal.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::hid {

// The longest path the system can keep (its device path holds 260 wide characters with the
// terminator); longer paths are refused, never cut.
constexpr size_t kMaxDevicePathChars = 259;

struct HidPathParts {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;  // -1: no "&mi_" part
    int collectionNumber = 0;  // 0: no "&col" part (the interface has one collection)
    std::string instanceId;    // [a-z0-9&_.]+
};

// The path of the parts; empty when the instance id has characters outside its set.
std::string BuildDevicePath(const HidPathParts& parts);

// Reads a path built by BuildDevicePath, without regard to case. False for anything else,
// including paths longer than kMaxDevicePathChars.
[[nodiscard]] bool ParseDevicePath(std::string_view path, HidPathParts& out);

}  // namespace platform::hid
