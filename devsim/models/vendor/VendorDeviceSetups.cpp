#include "devsim/models/vendor/VendorDeviceSetups.h"

#include <algorithm>

namespace devsim {

namespace {

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::array<uint8_t, 36> Info(uint8_t keys, uint8_t macroUnits, uint8_t wireless, uint16_t sensor,
                             uint16_t firmware) {
    std::array<uint8_t, 36> info{};
    info[0] = 0x36;  // record format tag
    info[5] = keys;
    info[6] = macroUnits;
    info[7] = wireless;
    info[9] = static_cast<uint8_t>(sensor);
    info[10] = static_cast<uint8_t>(sensor >> 8);
    info[18] = static_cast<uint8_t>(firmware);
    info[19] = static_cast<uint8_t>(firmware >> 8);
    return info;
}

// One 96-byte mouse record: breathing red at brightness 3, six DPI stages, a 180 s sleep.
void FillMouseRecord(std::vector<uint8_t>& profile, size_t base) {
    profile[base + 1] = 1;     // light mode code
    profile[base + 2] = 3;     // brightness
    profile[base + 3] = 2;     // 4 - speed
    profile[base + 6] = 0xFF;  // red
    profile[base + 11] = 6;    // stages in use
    profile[base + 12] = 1;    // active stage
    const uint8_t colours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                   {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (size_t i = 0; i < 6; ++i) {
        const size_t s = base + 14 + 9 * i;
        profile[s] = 1;  // stage on
        PutU16(profile, s + 2, static_cast<uint16_t>(400 * (i + 1)));
        PutU16(profile, s + 4, static_cast<uint16_t>(400 * (i + 1)));
        std::copy_n(colours[i], 3, profile.begin() + static_cast<long>(s + 6));
    }
    PutU16(profile, base + 68, 180);
    profile[base + 75] = 0xFF;
    const uint8_t fixed[15] = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                               0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    std::copy_n(fixed, 15, profile.begin() + static_cast<long>(base + 78));
    profile[base + 94] = 2;  // report rate through the receiver
    profile[base + 95] = 3;  // report rate on the cable
}

}  // namespace

VendorDeviceSetup MouseSetup(uint16_t pid, uint16_t firmwareVersion, uint8_t wirelessMode,
                             uint16_t sensor) {
    VendorDeviceSetup s;
    s.vid = 0x320F;
    s.pid = pid;
    s.deviceInfo = Info(12, 4, wirelessMode, sensor, firmwareVersion);
    s.profile.assign(1024, 0);
    for (size_t slot = 0; slot < 5; ++slot)
        FillMouseRecord(s.profile, slot * 96);
    s.profile[0] = 0;  // active profile
    s.profileRecordBytes = 96;
    // Factory functions: left, right, middle, back, forward, DPI up/down/cycle, then the
    // model's extra keys.
    const bool pelta = pid == 0x226D;
    const uint8_t keys[12][3] = {
        {0x10, 0x10, 0},
        {0x10, 0x01, 0},
        {0x10, 0x04, 0},
        {0x10, 0x02, 0},
        {0x10, 0x08, 0},
        {0x13, 0x01, 0},
        {0x13, 0x02, 0},
        {0x13, 0x03, 0},
        {static_cast<uint8_t>(pelta ? 0xA0 : 0x15), static_cast<uint8_t>(pelta ? 0x22 : 0x03), 0},
        {0xA0, 0x1B, 0},
        {0x16, 0x90, 1},
        {0x14, 0x78, 2}};
    for (const auto& k : keys)
        s.defaultKeys.insert(s.defaultKeys.end(), k, k + 3);
    // The recoil area spans the 16-bit offsets of command 0x17, so every block the host can
    // state (its length field is 16-bit too) fits.
    s.shootBytes = 0x10000;
    s.power = {85, 2, 0, 0, 0, 0};  // 85 %, not charging
    s.commands = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x15, 0x17, 0x1A, 0x1D};
    return s;
}

VendorDeviceSetup KeyboardSetup(uint16_t vid, uint16_t pid) {
    VendorDeviceSetup s;
    s.vid = vid;
    s.pid = pid;
    s.deviceInfo = Info(126, 4, 0, 0, 0x0105);
    s.profile.assign(512, 0);
    for (size_t p = 0; p < 4; ++p) {
        const size_t base = 1 + 33 * p;  // byte 0 is the active profile
        s.profile[base] = 0x01;          // light mode code
        s.profile[base + 1] = 4;         // brightness
        s.profile[base + 2] = 2;         // 4 - speed
        s.profile[base + 5] = 0xFF;      // red
    }
    for (const auto& k : kKeyboardFactoryKeys)
        s.defaultKeys.insert(s.defaultKeys.end(), k, k + 3);
    // Light positions: the LED chain runs in another order than the key scan.
    for (size_t k = 0; k < 126; ++k)
        s.keyCodes.push_back(static_cast<uint8_t>((k * 5) % 126));
    s.keyColourBytes = 8 * 512;
    s.lightFrameBytes = 512;
    s.power = {100, 2, 0, 0, 0, 0};
    s.commands = {0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x09, 0x0A,
                  0x0B, 0x12, 0x15, 0x1A, 0x1B, 0x1C, 0x27};
    return s;
}

VendorDeviceSetup MousePadSetup() {
    VendorDeviceSetup s;
    s.vid = 0x320F;
    s.pid = 0x1004;
    s.deviceInfo = Info(0, 0, 0, 0, 0x0102);
    s.profile.assign(512, 0);
    s.profile[1] = 0x01;            // light mode code
    s.profile[2] = 4;               // brightness
    s.profile[3] = 2;               // 4 - speed
    s.profile[6] = 0xFF;            // red
    s.power = {60, 1, 0, 0, 0, 1};  // charging, a phone of type 1 on the charger
    s.commands = {0x01, 0x02, 0x03, 0x05, 0x06, 0x1A};
    return s;
}

VendorDeviceSetup HeadsetSetup() {
    VendorDeviceSetup s;
    s.vid = 0x0C76;
    s.pid = 0x1630;
    s.deviceInfo = Info(0, 0, 0, 0, 0x0110);
    s.profile.assign(512, 0);
    s.profile[1] = 0x02;
    s.profile[2] = 4;
    s.power = {70, 2, 0, 0, 0, 0};
    s.commands = {0x01, 0x02, 0x03, 0x05, 0x06, 0x1A, 0x1C};
    return s;
}

}  // namespace devsim
