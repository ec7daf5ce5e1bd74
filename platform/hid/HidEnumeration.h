#pragma once
// Listing of the present HID interfaces as one path per top-level collection, in a stable
// order (the backend's connection order, then the collection number). Two forms: records
// with their identity (what discovery and the device-listing services use) and the
// interface-list form, a UTF-16 multi-string ended by an empty string.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/hid/HidTypes.h"

namespace platform::hid {

struct HidInterfaceInfo {
    std::string path;
    HidAttributes attributes;
    int interfaceNumber = -1;  // -1: not a composite device
    int collectionNumber = 0;  // 0: the interface has one collection
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// Every collection of every present interface. False (with `out` emptied) when the backend's
// listing failed; an interface whose descriptor cannot be parsed is left out and logged.
[[nodiscard]] bool ListHidInterfaces(std::vector<HidInterfaceInfo>& out);
[[nodiscard]] bool ListHidInterfacePaths(std::vector<std::string>& out);

enum class HidListStatus { Success, ListFailed, BufferTooSmall };

// The interface-list form: each path, its terminator, and one more terminator at the end.
// `units` counts every char16_t of it. A device plugged in between the two calls can make the
// second one answer BufferTooSmall; callers then ask for the size again.
[[nodiscard]] HidListStatus GetHidInterfaceListSize(size_t& units);
[[nodiscard]] HidListStatus GetHidInterfaceList(std::span<char16_t> buffer);

}  // namespace platform::hid
