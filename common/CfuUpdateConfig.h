#pragma once
// The process-wide update configuration of the update library, passed by value. Each byte is a
// switch: zero off, any other value on.

#include <cstdint>

#pragma pack(push, 1)
struct CfuUpdateConfig {
    uint8_t forceImmediateReset;  // sets bit 7 of offer byte 1 in the sent offer
    uint8_t forceIgnoreVersion;   // sets bit 6 of offer byte 1 in the sent offer
    uint8_t offerByte10Bit2;      // sets bit 2 of offer byte 10 in the sent offer
    uint8_t longResponseWait;     // waits 2000 ms for each response instead of 200 ms
};
#pragma pack(pop)

static_assert(sizeof(CfuUpdateConfig) == 4, "CfuUpdateConfig is 4 packed bytes");
