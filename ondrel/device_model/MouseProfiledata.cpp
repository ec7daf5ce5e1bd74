#include "ondrel/device_model/MouseProfiledata.h"

#include <string>

#include "ondrel/device_model/ProfileMember.h"
#include "platform/base/DebugOutput.h"

using namespace profile_member;

namespace {

// Keys of the mouse system settings by field; field 5 lives in "ReportStages" and field 7 is
// not stored.
constexpr const char* kSystemKeys[20] = {
    "DoubleClickTime",     "MouseSpeed",
    "PointerPrecision",    "ScorllPage",
    "WheelScorlllinse",    nullptr,
    "DormancyTime",        nullptr,
    "AntiShake",           "SilentAltitudeItem",
    "SensorLif",           "MotionSync",
    "LinearCalibration",   "KeyDelay",
    "DeepSleepOff",        "sleeptime",
    "sleeptimeH",          "ReportSelectItemUSB",
    "ReportSelectItem24K", "ReceiverPower",
};
constexpr int kReportStageField = 5;
constexpr int kSensorLifField = 10;
constexpr int kMotionSyncField = 11;

}  // namespace

std::vector<DpiStage> CMouseProfiledata::GetDPIStages() {
    platform::ScopedLock lock(SectionLock());
    std::vector<DpiStage> read;
    const Json::Value& dpi = Member(CurrentSection(), "DPIStages");
    if (dpi.isObject()) {
        const auto active = ReadInteger(Member(dpi, "StageActive")).value_or(0);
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
                const Json::Value& item = items[i];
                DpiStage stage{};
                stage.active = LowByte(Member(item, "StageActive"));
                stage.xyMode = LowByte(Member(item, "StageXY"));
                const std::uint16_t x = Low16(Member(item, "StageDPIX"));
                const std::uint16_t y = Low16(Member(item, "StageDPIY"));
                stage.dpiX[0] = static_cast<std::uint8_t>(x & 0xFF);
                stage.dpiX[1] = static_cast<std::uint8_t>(x >> 8);
                stage.dpiY[0] = static_cast<std::uint8_t>(y & 0xFF);
                stage.dpiY[1] = static_cast<std::uint8_t>(y >> 8);
                stage.red = LowByte(Member(item, "StageColorR"));
                stage.green = LowByte(Member(item, "StageColorG"));
                stage.blue = LowByte(Member(item, "StageColorB"));
                read.push_back(stage);
            }
        }
    }
    for (size_t i = 0; i < read.size(); ++i) {
        if (i < m_DpiStages.size()) {
            m_DpiStages[i] = read[i];
        } else {
            m_DpiStages.push_back(read[i]);
        }
    }
    return m_DpiStages;
}

void CMouseProfiledata::SetDPIStages(std::vector<DpiStage> stages) {
    platform::ScopedLock lock(SectionLock());
    m_DpiStages = std::move(stages);
    Json::Value& items = WritableMember(WritableMember(CurrentSection(), "DPIStages"), "StageDPIs");
    for (size_t i = 0; i < m_DpiStages.size(); ++i) {
        const DpiStage& stage = m_DpiStages[i];
        Json::Value& item = WritableElement(items, static_cast<Json::ArrayIndex>(i));
        WritableMember(item, "StageActive") = stage.active;
        WritableMember(item, "StageXY") = stage.xyMode;
        WritableMember(item, "StageDPIX") = stage.dpiX[0] + stage.dpiX[1] * 256;
        WritableMember(item, "StageDPIY") = stage.dpiY[0] + stage.dpiY[1] * 256;
        WritableMember(item, "StageColorR") = stage.red;
        WritableMember(item, "StageColorG") = stage.green;
        WritableMember(item, "StageColorB") = stage.blue;
    }
}

int CMouseProfiledata::GetActiveStage() const {
    platform::ScopedLock lock(SectionLock());
    return m_ActiveStage;
}

void CMouseProfiledata::SetActiveStage(int stage) {
    platform::ScopedLock lock(SectionLock());
    m_ActiveStage = stage;
    WritableMember(WritableMember(CurrentSection(), "DPIStages"), "StageActive") = stage;
}

MouseSystemSettings CMouseProfiledata::GetSystemStages() {
    platform::ScopedLock lock(SectionLock());
    MouseSystemSettings settings{};
    const Json::Value& system = Member(CurrentSection(), "SystemStages");
    if (system.isObject()) {
        for (int field = 0; field < 20; ++field) {
            if (kSystemKeys[field] == nullptr) {
                continue;
            }
            const Json::Value& value = Member(system, kSystemKeys[field]);
            settings.field[field] = (field == kSensorLifField || field == kMotionSyncField)
                                        ? ReadFlag(value)
                                        : Low16(value);
        }
        settings.field[kReportStageField] =
            Low16(Member(Member(CurrentSection(), "ReportStages"), "StageActive"));
    }
    m_SystemSettings = settings;
    return settings;
}

void CMouseProfiledata::SetSystemStages(MouseSystemSettings settings) {
    platform::ScopedLock lock(SectionLock());
    m_SystemSettings = settings;
    Json::Value& system = WritableMember(CurrentSection(), "SystemStages");
    for (int field = 0; field < 20; ++field) {
        if (kSystemKeys[field] != nullptr) {
            WritableMember(system, kSystemKeys[field]) = settings.field[field];
        }
    }
    WritableMember(WritableMember(CurrentSection(), "ReportStages"), "StageActive") =
        settings.field[kReportStageField];
}
