/*
 * Unpacks LED output reports into a table indexed by group, LED and colour component, checking the
 * whole header before the first write.
 */
#include "devsim/models/vendor/HeadsetLightState.h"

namespace devsim {

bool HeadsetLightState::Accept(std::span<const uint8_t> report) {
    if (report.size() < 17 || report[0] != 0xFF)
        return false;
    int group;
    if (report[1] == 0x22) {
        group = 0;
    } else if (report[1] == 0x44) {
        group = 1;
    } else {
        return false;
    }
    const uint8_t code = report[2];
    if (code < 0xAA || code > 0xAF)
        return false;
    // The three colour codes repeat for the second block of LEDs: 0xAE gives 4 % 3 = 1, green, for
    // LEDs 7 to 12.
    const int component = (code - 0xAA) % 3;
    const int firstLed = code <= 0xAC ? 0 : 7;
    const int ledCount = code <= 0xAC ? 7 : 6;
    // Byte 3 is reserved; the plane values start at byte 4.
    for (int i = 0; i < ledCount; ++i) {
        leds_[group][firstLed + i][component] = report[4 + i];
    }
    ++accepted_;
    return true;
}

uint8_t HeadsetLightState::Component(int group, int led, int component) const {
    if (group < 0 || group > 1 || led < 0 || led > 12 || component < 0 || component > 2)
        return 0;
    return leds_[group][led][component];
}

}  // namespace devsim
