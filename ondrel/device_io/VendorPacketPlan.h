#pragma once
// How a multi-packet command splits its data: packets of the chunk size (24 bytes through the
// receiver, 56 wired) except the last, each addressed at base offset + its position.

#include <cstdint>
#include <vector>

struct VendorPacket {
    uint32_t position;  // where the packet's bytes sit in the caller's buffer
    uint8_t length;     // byte 4 of the frame
    uint16_t offset;    // bytes 5-6 of the frame: base offset + position, low 16 bits
};

// Zero total bytes give no packet. chunkBytes must be 1..56.
std::vector<VendorPacket> PlanVendorPackets(uint32_t totalBytes, uint32_t chunkBytes,
                                            uint32_t baseOffset);
