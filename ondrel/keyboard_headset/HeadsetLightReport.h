#pragma once
// The headset's LED output report (id 0xFF, 17 bytes): one colour plane of one LED group.
//   byte 0  0xFF
//   byte 1  LED group: 0x22 or 0x44 (both carry the same values)
//   byte 2  plane and LEDs: 0xAA red, 0xAB green, 0xAC blue of LEDs 0-6 (bytes 4-10);
//           0xAD red, 0xAE green, 0xAF blue of LEDs 7-12 (bytes 4-9)
//   byte 3  0; the rest 0
// A plane value is (component x level) >> 8, at most 247.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace headset_light {

constexpr int kLedCount = 13;
constexpr std::size_t kReportBytes = 17;
constexpr uint8_t kReportId = 0xFF;
constexpr uint8_t kMaxPlaneValue = 247;

using Report = std::array<uint8_t, kReportBytes>;

// The twelve reports of one frame (one 32-bit entry per LED: red | green << 8 | blue << 16 |
// level << 24), in the order they are sent: red planes of both groups, then green, then blue,
// LEDs 0-6 before 7-12 within a group. LEDs past the frame count as dark.
std::array<Report, 12> BuildFrameReports(const std::vector<uint32_t>& frame);

// One component at its level, as a plane holds it.
uint8_t PlaneValue(uint8_t component, uint8_t level);

}  // namespace headset_light
