/*
 * Splits a transfer into consecutive packets; a chunk size outside 1 to 56 gives an empty plan,
 * the same answer as zero bytes.
 */
#include "ondrel/device_io/VendorPacketPlan.h"

#include "ondrel/device_io/VendorReport.h"

std::vector<VendorPacket> PlanVendorPackets(uint32_t totalBytes, uint32_t chunkBytes,
                                            uint32_t baseOffset) {
    std::vector<VendorPacket> packets;
    if (chunkBytes == 0 || chunkBytes > kVendorPayloadBytes) {
        return packets;
    }
    packets.reserve(totalBytes / chunkBytes + 1);
    for (uint32_t position = 0; position < totalBytes; position += chunkBytes) {
        // The last packet takes the remainder: 130 bytes in chunks of 56 give lengths 56, 56 and
        // 18.
        const uint32_t length =
            position + chunkBytes < totalBytes ? chunkBytes : totalBytes - position;
        packets.push_back(
            {position, static_cast<uint8_t>(length), static_cast<uint16_t>(baseOffset + position)});
    }
    return packets;
}
