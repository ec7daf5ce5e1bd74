#pragma once
// The headset's members of a profile section: audio settings ("SystemSetStages"), the band
// values of the built-in equaliser curves ("EQHzValueInfo", by type 1 to 12) and the custom
// equalisers ("CustomEQNameInfo", "CustomEQHzValueInfo"). Works on the current section of the
// base in memory; the headset page saves with SaveProfile afterwards.

#include <string>
#include <vector>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/ProfileRecords.h"

class CHs6533Profiledata : public CBasicProfiledata {
public:
    static constexpr int kBandCount = 10;
    static constexpr int kCustomEqType = 13;
    static constexpr int kMaxCustomEqs = 20;

    HeadsetSystemSettings GetSystemSetStages();
    void SetSystemSetStages(std::int32_t magicEnable, std::int32_t magicType, std::int32_t eqType,
                            std::int32_t customEqSelectIndex, std::int32_t micInSelect,
                            std::int32_t micInValue, std::int32_t micMonitorSelect,
                            std::int32_t micMonitorValue);

    // Types 1 to 12 address their curve, 0 and every type above 13 curve 1, and 13 (the
    // custom equaliser) nothing: an empty list, and no write.
    std::vector<int> GetEQPresetValues(int eqType);
    // Needs kBandCount values; a shorter list is refused.
    void SetEQPresetValues(int eqType, std::vector<int> values);
    // At most kMaxCustomEqs names, in order; a name that is not text reads as empty.
    std::vector<std::wstring> GetCustomEQNames();
    void SetCustomEQNames(std::vector<std::wstring> names);
    // kBandCount values of the custom equaliser at that position (0 to kMaxCustomEqs - 1);
    // another position gives zeros and writes nothing.
    std::vector<int> GetCustomEQValues(int position);
    void SetCustomEQValues(int position, std::vector<int> values);

private:
    std::vector<int> ReadBands(const char* key, int element);
    void WriteBands(const char* key, int element, const std::vector<int>& values);

    HeadsetSystemSettings m_SystemSettings{};
};
