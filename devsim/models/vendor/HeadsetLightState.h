#pragma once
// The headset's LEDs as its output report 0xFF sets them: two LED groups (0x22, 0x44), each with
// a red, green and blue plane for LEDs 0-6 (codes 0xAA-0xAC) and 7-12 (0xAD-0xAF). A plane value
// above 247 is not something the host sends; the model keeps what arrives.

#include <array>
#include <cstdint>
#include <span>

namespace devsim {

class HeadsetLightState {
public:
    // Takes one 17-byte report (id 0xFF first). False, and nothing changed, for any other id,
    // a short report, or an unknown group or plane code.
    bool Accept(std::span<const uint8_t> report);

    // Component 0 red, 1 green, 2 blue of LED 0..12 in group 0 (0x22) or 1 (0x44).
    uint8_t Component(int group, int led, int component) const;
    int ReportsAccepted() const { return accepted_; }

private:
    std::array<std::array<std::array<uint8_t, 3>, 13>, 2> leds_{};
    int accepted_ = 0;
};

}  // namespace devsim
