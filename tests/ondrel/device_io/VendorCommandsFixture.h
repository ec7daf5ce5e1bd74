#pragma once
// A command channel on the in-process mouse or keyboard, wired or through the receiver (the
// test parameter), with helpers to make payloads and to read back what the device received.

#include <cstdint>
#include <utility>
#include <vector>

#include "ChannelFixture.h"

inline std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    return bytes;
}

// Length byte and offset of every packet of `command` the device received.
inline std::vector<std::pair<int, int>> Packets(const std::vector<devsim::VendorFrame>& sent,
                                                uint8_t command) {
    std::vector<std::pair<int, int>> packets;
    for (const auto& f : sent) {
        if (f[3] == command)
            packets.emplace_back(f[4], f[5] | (f[6] << 8));
    }
    return packets;
}

class VendorCommands : public ChannelFixture, public ::testing::WithParamInterface<bool> {
protected:
    bool Receiver() const { return GetParam(); }
    void AttachMouse() { Receiver() ? AttachReceiver() : AttachWiredMouse(); }
};
