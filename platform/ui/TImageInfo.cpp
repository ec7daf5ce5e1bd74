/*
 * Finds the pixel size of an image from its leading bytes, without decoding it. ReadImageSize
 * recognises the format by its signature and reads the two sides at fixed offsets, except for
 * JPEG, where JpegSize walks the segments. The byte readers do no bounds checks, so each caller
 * tests the length first. Every size passes through Checked.
 */
#include "platform/ui/TImageInfo.h"

#include <algorithm>

namespace platform::ui {

namespace {

uint32_t Be32(std::span<const uint8_t> b, size_t at) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}
uint16_t Be16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
uint16_t Le16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
int32_t Le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<int32_t>(uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) |
                                (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24));
}

constexpr int kMaxSide = 1 << 16;

// Takes 64-bit sides so that a full unsigned PNG value arrives unchanged; sides from 1 to 65536
// pass.
std::optional<SIZE> Checked(int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        return std::nullopt;
    }
    return SIZE{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<SIZE> JpegSize(std::span<const uint8_t> b) {
    size_t at = 2;
    // Keeps the furthest byte read below, at + 8, inside the span.
    while (at + 9 < b.size()) {
        if (b[at] != 0xFF) {
            return std::nullopt;
        }
        const uint8_t marker = b[at + 1];
        const size_t length = Be16(b, at + 2);
        // SOF0..SOF15 carry the frame size, except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return Checked(Be16(b, at + 7), Be16(b, at + 5));
        }
        if (length < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the two marker bytes: a segment at 2 with
        // length 16 puts the next one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SIZE> ReadImageSize(std::span<const uint8_t> b) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin())) {
        return Checked(Be32(b, 16), Be32(b, 20));
    }
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        const int64_t h = Le32(b, 22);
        // A negative BMP height marks rows stored top-down; negating it in 64 bits also works for
        // the lowest 32-bit value.
        return Checked(Le32(b, 18), h < 0 ? -h : h);
    }
    if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        return Checked(Le16(b, 6), Le16(b, 8));
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        return JpegSize(b);
    }
    return std::nullopt;
}

}  // namespace platform::ui
