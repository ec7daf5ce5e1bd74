#pragma once
// Splitting a CFU 32-bit firmware version into the four fields the library reports. Callers
// store the fields in the order A, B, D, C.

#include <cstdint>

struct FirmwareVersionFields {
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
};

// The split depends on the CFU mode: modes 0 and 1 use packed layout 1, mode 2 packed layout 2,
// any other mode one byte per field (A the highest byte).
FirmwareVersionFields DecodeFirmwareVersion(uint32_t version, int cfuMode);
