#include "selvrin/FirmwareVersion.h"

namespace {

int Bits(uint32_t value, int first, int last) {
    const int width = last - first + 1;
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return static_cast<int>((value >> first) & mask);
}

}  // namespace

FirmwareVersionFields DecodeFirmwareVersion(uint32_t version, int cfuMode) {
    FirmwareVersionFields fields;
    if (cfuMode == 0 || cfuMode == 1) {
        fields.a = Bits(version, 0, 3);
        fields.b = Bits(version, 4, 11);
        fields.c = Bits(version, 12, 26);
        fields.d = Bits(version, 27, 31);
    } else if (cfuMode == 2) {
        fields.a = Bits(version, 0, 3);
        fields.b = Bits(version, 4, 11);
        fields.c = Bits(version, 12, 20);
        fields.d = Bits(version, 21, 31);
    } else {
        fields.a = Bits(version, 24, 31);
        fields.b = Bits(version, 16, 23);
        fields.c = Bits(version, 8, 15);
        fields.d = Bits(version, 0, 7);
    }
    return fields;
}
