/*
 * Moves the mouse's DPI stages and system settings between the current section's JSON and packed
 * records, with tables that pair each member name with a byte offset and a kind. GetDPIStages and
 * GetSystemStages reread the section and refresh the kept copies; the setters update the kept copy
 * and the section's JSON together. GetActiveStage returns only the kept number, so it follows the
 * section only once GetDPIStages has read it. The public methods hold the section lock for their
 * whole body, because the JSON and the kept members must change together.
 */
#include "ondrel/device_model/MouseProfiledata.h"

#include <cstddef>
#include <string>

#include "ondrel/device_model/ProfileMember.h"
#include "platform/base/DebugOutput.h"

using namespace profile_member;

namespace {

// Byte offset of a numbered setting: the fields are 16 bits wide, so field 5 starts at byte 10 of
// the record.
constexpr std::size_t Field(int number) {
    return offsetof(MouseSystemSettings, field) + 2 * static_cast<std::size_t>(number);
}

// The mouse system settings by field number; field 5 lives in "ReportStages" and field 7 is
// not stored.
constexpr RecordField kSystemFields[] = {
    {"DoubleClickTime", Field(0), FieldKind::Bits16},
    {"MouseSpeed", Field(1), FieldKind::Bits16},
    {"PointerPrecision", Field(2), FieldKind::Bits16},
    {"ScorllPage", Field(3), FieldKind::Bits16},
    {"WheelScorlllinse", Field(4), FieldKind::Bits16},
    {"DormancyTime", Field(6), FieldKind::Bits16},
    {"AntiShake", Field(8), FieldKind::Bits16},
    {"SilentAltitudeItem", Field(9), FieldKind::Bits16},
    {"SensorLif", Field(10), FieldKind::Flag16},
    {"MotionSync", Field(11), FieldKind::Flag16},
    {"LinearCalibration", Field(12), FieldKind::Bits16},
    {"KeyDelay", Field(13), FieldKind::Bits16},
    {"DeepSleepOff", Field(14), FieldKind::Bits16},
    {"sleeptime", Field(15), FieldKind::Bits16},
    {"sleeptimeH", Field(16), FieldKind::Bits16},
    {"ReportSelectItemUSB", Field(17), FieldKind::Bits16},
    {"ReportSelectItem24K", Field(18), FieldKind::Bits16},
    {"ReceiverPower", Field(19), FieldKind::Bits16},
};
// A table of its own because the member sits in another JSON object; it still fills the same
// record, so the two tables must not share an offset.
constexpr RecordField kReportFields[] = {{"StageActive", Field(5), FieldKind::Bits16}};

// An item of "StageDPIs"; the DPI values are little-endian in the record.
constexpr RecordField kStageFields[] = {
    {"StageActive", offsetof(DpiStage, active), FieldKind::Byte},
    {"StageXY", offsetof(DpiStage, xyMode), FieldKind::Byte},
    {"StageDPIX", offsetof(DpiStage, dpiX), FieldKind::Bits16},
    {"StageDPIY", offsetof(DpiStage, dpiY), FieldKind::Bits16},
    {"StageColorR", offsetof(DpiStage, red), FieldKind::Byte},
    {"StageColorG", offsetof(DpiStage, green), FieldKind::Byte},
    {"StageColorB", offsetof(DpiStage, blue), FieldKind::Byte},
};

}  // namespace

// If the section has no "DPIStages" object, both the kept list and the kept active stage are
// returned or left unchanged.
std::vector<DpiStage> CMouseProfiledata::GetDPIStages() {
    platform::ScopedLock lock(SectionLock());
    std::vector<DpiStage> read;
    const Json::Value& dpi = Member(CurrentSection(), "DPIStages");
    if (dpi.isObject()) {
        const auto active = ReadInteger(Member(dpi, "StageActive")).value_or(0);
        // The test runs on the 64-bit value before the cast to int, so a huge number cannot wrap
        // round into a valid stage.
        if (active < 0 || active >= kMaxDpiStages) {
            platform::DebugOutput("DPI stages: active stage " + std::to_string(active) +
                                  " is not a stage, 0 taken\n");
            m_ActiveStage = 0;
        } else {
            m_ActiveStage = static_cast<int>(active);
        }
        const Json::Value& items = Member(dpi, "StageDPIs");
        if (items.isArray()) {
            for (Json::ArrayIndex i = 0; i < items.size() && i < kMaxDpiStages; ++i) {
                // An item that is not an object gives an all-zero stage but still takes its
                // position, so the stages after it do not shift.
                DpiStage stage{};
                ReadFields(items[i], kStageFields, stage);
                read.push_back(stage);
            }
        }
    }
    // Merges by position: with six kept stages and four read, positions 0 to 3 are replaced and 4
    // and 5 stay.
    for (size_t i = 0; i < read.size(); ++i) {
        if (i < m_DpiStages.size()) {
            m_DpiStages[i] = read[i];
        } else {
            m_DpiStages.push_back(read[i]);
        }
    }
    return m_DpiStages;
}

// Replaces the kept list, but the JSON array is only overwritten from the front: items past the
// end of the new list stay in the section.
void CMouseProfiledata::SetDPIStages(std::vector<DpiStage> stages) {
    platform::ScopedLock lock(SectionLock());
    m_DpiStages = std::move(stages);
    Json::Value& items = WritableMember(WritableMember(CurrentSection(), "DPIStages"), "StageDPIs");
    for (size_t i = 0; i < m_DpiStages.size(); ++i) {
        WriteFields(WritableElement(items, static_cast<Json::ArrayIndex>(i)), kStageFields,
                    m_DpiStages[i]);
    }
}

int CMouseProfiledata::GetActiveStage() const {
    platform::ScopedLock lock(SectionLock());
    return m_ActiveStage;
}

// The stage is kept and written as given; the range test is made in GetDPIStages when the section
// is read again.
void CMouseProfiledata::SetActiveStage(int stage) {
    platform::ScopedLock lock(SectionLock());
    m_ActiveStage = stage;
    WritableMember(WritableMember(CurrentSection(), "DPIStages"), "StageActive") = stage;
}

MouseSystemSettings CMouseProfiledata::GetSystemStages() {
    platform::ScopedLock lock(SectionLock());
    // Starts from zeros, not from the kept settings, so field 7, which no table names, reads as 0.
    MouseSystemSettings settings{};
    const Json::Value& system = Member(CurrentSection(), "SystemStages");
    // Without a "SystemStages" object the report stage is not read either, and the whole result is
    // zero.
    if (system.isObject()) {
        ReadFields(system, kSystemFields, settings);
        ReadFields(Member(CurrentSection(), "ReportStages"), kReportFields, settings);
    }
    m_SystemSettings = settings;
    return settings;
}

void CMouseProfiledata::SetSystemStages(MouseSystemSettings settings) {
    platform::ScopedLock lock(SectionLock());
    m_SystemSettings = settings;
    WriteFields(WritableMember(CurrentSection(), "SystemStages"), kSystemFields, settings);
    WriteFields(WritableMember(CurrentSection(), "ReportStages"), kReportFields, settings);
}
