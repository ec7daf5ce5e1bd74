/*
 * Turns one frame of packed LED colours into the reports that carry it. Each colour is first
 * scaled by its level into three planes, then each plane is cut into a low and a high LED range
 * and written out once per group.
 */
#include "ondrel/keyboard_headset/HeadsetLightReport.h"

#include <algorithm>

namespace headset_light {

namespace {

constexpr uint8_t kGroups[2] = {0x22, 0x44};
constexpr uint8_t kLowRed = 0xAA;   // +1 green, +2 blue; LEDs 0-6
constexpr uint8_t kHighRed = 0xAD;  // +1 green, +2 blue; LEDs 7-12
constexpr int kLowLeds = 7;
constexpr size_t kFirstValue = 4;

}  // namespace

// 255 at level 255 gives 65025 >> 8 = 254, which is capped to 247; 128 at level 128 gives 64.
uint8_t PlaneValue(uint8_t component, uint8_t level) {
    const unsigned value = (static_cast<unsigned>(component) * level) >> 8;
    return static_cast<uint8_t>(std::min<unsigned>(value, kMaxPlaneValue));
}

std::array<Report, 12> BuildFrameReports(const std::vector<uint32_t>& frame) {
    // planes[colour][led]
    uint8_t planes[3][kLedCount] = {};
    // A longer frame is cut at 13 entries; a shorter one leaves the remaining plane values at 0.
    const size_t leds = std::min<size_t>(frame.size(), kLedCount);
    for (size_t i = 0; i < leds; ++i) {
        const uint32_t entry = frame[i];
        const uint8_t level = static_cast<uint8_t>(entry >> 24);
        for (int colour = 0; colour < 3; ++colour) {
            // The shift of 0, 8 or 16 picks red, green or blue, and the cast drops the bits above
            // it.
            planes[colour][i] = PlaneValue(static_cast<uint8_t>(entry >> (8 * colour)), level);
        }
    }
    std::array<Report, 12> reports{};
    size_t at = 0;
    for (int colour = 0; colour < 3; ++colour) {
        for (uint8_t group : kGroups) {
            for (bool high : {false, true}) {
                Report& report = reports[at++];
                report[0] = kReportId;
                report[1] = group;
                report[2] = static_cast<uint8_t>((high ? kHighRed : kLowRed) + colour);
                const int first = high ? kLowLeds : 0;
                const int last = high ? kLedCount : kLowLeds;
                for (int led = first; led < last; ++led) {
                    // Each range starts again at byte 4: LED 7 goes to byte 4 and LED 12 to byte
                    // 9.
                    report[kFirstValue + static_cast<size_t>(led - first)] = planes[colour][led];
                }
            }
        }
    }
    return reports;
}

}  // namespace headset_light
