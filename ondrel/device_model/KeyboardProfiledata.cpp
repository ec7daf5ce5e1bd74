#include "ondrel/device_model/KeyboardProfiledata.h"

#include <string>

#include "ondrel/device_model/ProfileMember.h"
#include "platform/base/DebugOutput.h"

using namespace profile_member;

namespace {

bool IsGroup(int group) {
    return group >= 0 && group <= CKeyboardProfiledata::kMaxCustomLightGroup;
}

void WriteColor(Json::Value& item, const CustomLightColor& color) {
    WritableMember(item, "Red") = color.red;
    WritableMember(item, "Green") = color.green;
    WritableMember(item, "Blue") = color.blue;
    WritableMember(item, "Alpha") = color.alpha;
}

}  // namespace

KeyboardSystemSettings CKeyboardProfiledata::GetSystemStages() {
    platform::ScopedLock lock(SectionLock());
    KeyboardSystemSettings settings{};
    const Json::Value& system = Member(CurrentSection(), "SystemStages");
    if (system.isObject()) {
        settings.repeat = Low16(Member(system, "Repeat"));
        settings.repeatDelay = Low16(Member(system, "RepeatDelay"));
        settings.key6Flag = Low16(Member(system, "Key6Flag"));
        settings.pollingRate = Low16(Member(system, "PollingRate"));
        settings.wFlag = Low16(Member(system, "WFlag"));
        settings.winFlag = Low16(Member(system, "WinFlag"));
    }
    m_SystemSettings = settings;
    return settings;
}

void CKeyboardProfiledata::SetSystemStages(KeyboardSystemSettings settings) {
    platform::ScopedLock lock(SectionLock());
    m_SystemSettings = settings;
    Json::Value& system = WritableMember(CurrentSection(), "SystemStages");
    WritableMember(system, "Repeat") = settings.repeat;
    WritableMember(system, "RepeatDelay") = settings.repeatDelay;
    WritableMember(system, "Key6Flag") = settings.key6Flag;
    WritableMember(system, "PollingRate") = settings.pollingRate;
    WritableMember(system, "WFlag") = settings.wFlag;
    WritableMember(system, "WinFlag") = settings.winFlag;
}

std::vector<CustomLightColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count) {
    platform::ScopedLock lock(SectionLock());
    std::vector<CustomLightColor> colors;
    if (!IsGroup(group) || count < 0 || count > kMaxCustomLightColors) {
        platform::DebugOutput("custom light colours: group " + std::to_string(group) + " with " +
                              std::to_string(count) + " colours refused\n");
        m_CustomColors = colors;
        return colors;
    }
    const Json::Value& stored =
        Element(Member(Member(CurrentSection(), "CustomLightMode"), "LightColorInfo"), group);
    for (int i = 0; i < count; ++i) {
        const Json::Value& item = Element(stored, i);
        if (item.isObject()) {
            colors.push_back({LowByte(Member(item, "Red")), LowByte(Member(item, "Green")),
                              LowByte(Member(item, "Blue")), LowByte(Member(item, "Alpha"))});
            continue;
        }
        // A colour never saved: zeros, also in the section so the next save stores them.
        Json::Value& groupItems = WritableElement(
            WritableMember(WritableMember(CurrentSection(), "CustomLightMode"), "LightColorInfo"),
            static_cast<Json::ArrayIndex>(group));
        WriteColor(WritableElement(groupItems, static_cast<Json::ArrayIndex>(i)),
                   CustomLightColor{});
        colors.push_back(CustomLightColor{});
    }
    m_CustomColors = colors;
    return colors;
}

void CKeyboardProfiledata::SetCustomLightColors(std::vector<CustomLightColor> colors, int group) {
    platform::ScopedLock lock(SectionLock());
    if (!IsGroup(group) || colors.size() > static_cast<size_t>(kMaxCustomLightColors)) {
        platform::DebugOutput("custom light colours: group " + std::to_string(group) +
                              " not written\n");
        return;
    }
    m_CustomColors = std::move(colors);
    Json::Value& groupItems = WritableElement(
        WritableMember(WritableMember(CurrentSection(), "CustomLightMode"), "LightColorInfo"),
        static_cast<Json::ArrayIndex>(group));
    for (size_t i = 0; i < m_CustomColors.size(); ++i) {
        WriteColor(WritableElement(groupItems, static_cast<Json::ArrayIndex>(i)),
                   m_CustomColors[i]);
    }
}

int CKeyboardProfiledata::GetCustomLightGroup() {
    platform::ScopedLock lock(SectionLock());
    const auto group = ReadInteger(
        Member(Member(CurrentSection(), "CustomLightMode"), "CustomLightModeGroupIndex"));
    m_CustomGroup =
        (group && *group >= 0 && *group <= kMaxCustomLightGroup) ? static_cast<int>(*group) : 0;
    return m_CustomGroup;
}

void CKeyboardProfiledata::SetCustomLightGroup(int group) {
    platform::ScopedLock lock(SectionLock());
    m_CustomGroup = group;
    WritableMember(WritableMember(CurrentSection(), "CustomLightMode"),
                   "CustomLightModeGroupIndex") = group;
}
