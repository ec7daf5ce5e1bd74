#pragma once
// The mouse's members of a profile section: DPI stages ("DPIStages"), system settings
// ("SystemStages") and the report stage ("ReportStages"). Works on the current section of the
// base in memory; the mouse page saves with SaveProfile afterwards.

#include <vector>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/ProfileRecords.h"

class CMouseProfiledata : public CBasicProfiledata {
public:
    // The device's profile record holds six stages; stages and the active stage beyond them
    // are not taken from a profile.
    static constexpr int kMaxDpiStages = 6;

    // The kept stage list after the section's stages were merged into it position by position
    // (kept stages beyond the section's count stay); also keeps "DPIStages"."StageActive".
    std::vector<DpiStage> GetDPIStages();
    void SetDPIStages(std::vector<DpiStage> stages);
    int GetActiveStage() const;
    void SetActiveStage(int stage);
    MouseSystemSettings GetSystemStages();
    void SetSystemStages(MouseSystemSettings settings);

private:
    std::vector<DpiStage> m_DpiStages;
    int m_ActiveStage = 0;
    MouseSystemSettings m_SystemSettings{};
};
