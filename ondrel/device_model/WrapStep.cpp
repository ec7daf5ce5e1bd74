/*
 * Steps a byte-sized cyclic index up or down, and clears raw buffers.
 */
#include "ondrel/device_model/WrapStep.h"

#include <cstring>

std::uint8_t WrapStep(std::uint8_t up, std::uint8_t count, std::uint8_t current,
                      std::uint8_t step) {
    if (up != 0) {
        const auto next = static_cast<std::uint8_t>(current + step);
        return next < count ? next : 0;
    }
    // Going below 0 wraps the byte: 0 - 1 is 255, not below 192, so 191 results.
    const auto next = static_cast<std::uint8_t>(current - step);
    return next < count ? next : static_cast<std::uint8_t>(count - step);
}

void ZeroBytes(void* buffer, std::uint32_t length) {
    if (buffer != nullptr && length != 0) {
        std::memset(buffer, 0, length);
    }
}
