#pragma once
// Report descriptors that models share: small standard ones and the vendor collection of the
// brand's devices. Models may build their interfaces from these or write their own bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace devsim {

// A boot mouse: 3 buttons, 5 bits of padding, X, Y and wheel as signed bytes; no report ids.
std::vector<uint8_t> BootMouseDescriptor();
// A boot keyboard: 8 modifier bits, a reserved byte, six key array bytes; 5 LED output bits
// padded to a byte; no report ids.
std::vector<uint8_t> BootKeyboardDescriptor();
// A consumer-control application collection (page 0x0C, usage 1): one 16-bit array field
// naming usages 0..0x3FF, under `reportId`.
std::vector<uint8_t> ConsumerControlDescriptor(uint8_t reportId);
// The vendor collection (page 0xFF1C, usage 0x92): 64-byte input and output reports, id 4.
std::vector<uint8_t> VendorCollectionDescriptor(uint8_t reportId = 4);

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

// Bytes written as hexadecimal pairs, separated by blanks or not ("05 01 09 02"); false on
// anything else.
bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& out);

}  // namespace devsim
