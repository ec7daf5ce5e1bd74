#pragma once
// Two small byte helpers of the light effects.

#include <cstdint>

// The next position of a cyclic index within 0 to count - 1, all arithmetic on 8 bits: up adds
// step and wraps to 0 at count; down subtracts step and, once below 0 (or otherwise outside),
// continues from count - step. WrapStep(1, 192, 191, 1) gives 0, WrapStep(0, 192, 0, 1) 191.
std::uint8_t WrapStep(std::uint8_t up, std::uint8_t count, std::uint8_t current, std::uint8_t step);

// Sets the first length bytes of the buffer to 0; a null buffer is left alone.
void ZeroBytes(void* buffer, std::uint32_t length);
