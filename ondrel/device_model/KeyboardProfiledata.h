#pragma once
// The keyboard's members of a profile section: system settings ("SystemStages") and the
// custom key colour groups ("CustomLightMode"). Works on the current section of the base in
// memory; the keyboard page saves with SaveProfile afterwards.

#include <vector>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/ProfileRecords.h"

class CKeyboardProfiledata : public CBasicProfiledata {
public:
    // A group index must fit the light settings' custom-group byte; a colour list holds at
    // most one colour per LED.
    static constexpr int kMaxCustomLightGroup = 255;
    static constexpr int kMaxCustomLightColors = kMaxLedCount;

    KeyboardSystemSettings GetSystemStages();
    void SetSystemStages(KeyboardSystemSettings settings);
    // count colours of the group; missing ones are created as zeros in the section (they
    // reach the file with the next save). A group or count outside the limits gives an empty
    // list and changes nothing.
    std::vector<CustomLightColor> GetCustomLightColors(int group, int count);
    void SetCustomLightColors(std::vector<CustomLightColor> colors, int group);
    // "CustomLightModeGroupIndex"; 0 when missing or outside 0 to kMaxCustomLightGroup.
    int GetCustomLightGroup();
    void SetCustomLightGroup(int group);

private:
    KeyboardSystemSettings m_SystemSettings{};
    std::vector<CustomLightColor> m_CustomColors;
    int m_CustomGroup = 0;
};
