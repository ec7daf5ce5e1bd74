#pragma once
// The 21-byte settings record of the mouse pad and the headset: active profile, light mode,
// brightness 0-4, speed, an untouched byte, multicolour flag, red, green, blue, then bytes the
// page carries unchanged. The device keeps the mode as its code and the speed as 4 - speed;
// the page keeps the mode as a position in its light-mode list and the speed as the light
// panel shows it. Only bytes 1 and 3 differ between the two forms.

#include <array>
#include <cstdint>
#include <vector>

using PadSettingsRecord = std::array<uint8_t, 21>;

// The device form of a page record; a mode position without a code goes as it is.
PadSettingsRecord PadRecordToDevice(const PadSettingsRecord& page, const std::vector<int>& modeCodes);
// The page form of a device record; a code that is not in the list stays as it is.
PadSettingsRecord PadRecordFromDevice(const PadSettingsRecord& device, const std::vector<int>& modeCodes);
