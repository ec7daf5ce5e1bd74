/*
 * Converts a settings record between its page and device forms by copying it and rewriting only
 * the mode and speed bytes.
 */
#include "ondrel/device_model/PadSettingsRecord.h"

#include <algorithm>

PadSettingsRecord PadRecordToDevice(const PadSettingsRecord& page, const std::vector<int>& modeCodes) {
    PadSettingsRecord device = page;
    if (page[1] < modeCodes.size()) {
        device[1] = static_cast<uint8_t>(modeCodes[page[1]]);
    }
    // The same subtraction undoes itself: speed 1 goes out as 3 and comes back as 1.
    device[3] = static_cast<uint8_t>(4 - page[3]);
    return device;
}

PadSettingsRecord PadRecordFromDevice(const PadSettingsRecord& device, const std::vector<int>& modeCodes) {
    PadSettingsRecord page = device;
    // If two modes share a code, the first position is taken.
    const auto code = std::find(modeCodes.begin(), modeCodes.end(), device[1]);
    if (code != modeCodes.end()) {
        page[1] = static_cast<uint8_t>(code - modeCodes.begin());
    }
    page[3] = static_cast<uint8_t>(4 - device[3]);
    return page;
}
