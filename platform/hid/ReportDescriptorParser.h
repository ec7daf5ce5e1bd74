#pragma once
// Parses a HID report descriptor (HID 1.11 section 6.2.2) into top-level collections with
// their reports and main items. The bytes come from a device, so every item is length-checked
// and every count bounded; a malformed descriptor is refused with a reason, never half-used.

#include <cstdint>
#include <span>
#include <string>

#include "platform/hid/HidReportDescriptor.h"

namespace platform::hid {

// Upper bounds that no real descriptor reaches (the kernel's own limit is 4096 bytes).
constexpr size_t kMaxReportDescriptorBytes = 4096;
constexpr uint32_t kMaxReportDataBytes = 4096;

// True with `out` filled; false with `error` saying which item was refused and why.
[[nodiscard]] bool ParseReportDescriptor(std::span<const uint8_t> bytes, HidReportDescriptor& out,
                                         std::string* error = nullptr);

}  // namespace platform::hid
