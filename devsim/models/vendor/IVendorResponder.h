#pragma once
// Anything that answers vendor reports: a device on its cable, or a receiver with the device
// behind it.

#include <optional>
#include <span>

#include "devsim/models/vendor/VendorWire.h"

namespace devsim {

class IVendorResponder {
public:
    virtual ~IVendorResponder() = default;
    // One request as it came in (report id byte included). Returns the reply, or nothing for a
    // report that is not a vendor request (another report id, a short report).
    virtual std::optional<VendorFrame> Answer(std::span<const uint8_t> request) = 0;
};

}  // namespace devsim
