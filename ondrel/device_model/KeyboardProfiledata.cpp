/*
 * Copies the keyboard's system settings and custom key colours between plain records and the JSON
 * of the current profile section. Each field table pairs JSON member names with record offsets and
 * serves both the read and the write of its record. The public methods take SectionLock before
 * they touch the section, and they keep the last value in a member as well.
 */
#include "ondrel/device_model/KeyboardProfiledata.h"

#include <cstddef>
#include <string>

#include "ondrel/device_model/ProfileMember.h"
#include "platform/base/DebugOutput.h"

using namespace profile_member;

namespace {

// FieldKind has to match the width of the record's member: the shared helpers receive the member
// only as an offset, so the compiler cannot check the pair.
constexpr RecordField kSystemFields[] = {
    {"Repeat", offsetof(KeyboardSystemSettings, repeat), FieldKind::Bits16},
    {"RepeatDelay", offsetof(KeyboardSystemSettings, repeatDelay), FieldKind::Bits16},
    {"Key6Flag", offsetof(KeyboardSystemSettings, key6Flag), FieldKind::Bits16},
    {"PollingRate", offsetof(KeyboardSystemSettings, pollingRate), FieldKind::Bits16},
    {"WFlag", offsetof(KeyboardSystemSettings, wFlag), FieldKind::Bits16},
    {"WinFlag", offsetof(KeyboardSystemSettings, winFlag), FieldKind::Bits16},
};

constexpr RecordField kColorFields[] = {
    {"Red", offsetof(CustomLightColor, red), FieldKind::Byte},
    {"Green", offsetof(CustomLightColor, green), FieldKind::Byte},
    {"Blue", offsetof(CustomLightColor, blue), FieldKind::Byte},
    {"Alpha", offsetof(CustomLightColor, alpha), FieldKind::Byte},
};

// Both ends count, so 255 passes and 256 does not. Callers test this before the cast to
// Json::ArrayIndex, which is unsigned and would turn -1 into a huge index.
bool IsGroup(int group) {
    return group >= 0 && group <= CKeyboardProfiledata::kMaxCustomLightGroup;
}

}  // namespace

KeyboardSystemSettings CKeyboardProfiledata::GetSystemStages() {
    platform::ScopedLock lock(SectionLock());
    KeyboardSystemSettings settings{};
    ReadFields(Member(CurrentSection(), "SystemStages"), kSystemFields, settings);
    m_SystemSettings = settings;
    return settings;
}

void CKeyboardProfiledata::SetSystemStages(KeyboardSystemSettings settings) {
    platform::ScopedLock lock(SectionLock());
    m_SystemSettings = settings;
    WriteFields(WritableMember(CurrentSection(), "SystemStages"), kSystemFields, settings);
}

// Fills the list position by position under one lock, and may change the section although it is a
// getter. With count 3 and only position 0 stored, the result is that colour and two zero colours,
// and the section gains entries 1 and 2.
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
        // Anything but an object, a plain number for instance, counts as not saved.
        if (item.isObject()) {
            CustomLightColor color{};
            ReadFields(item, kColorFields, color);
            colors.push_back(color);
            continue;
        }
        // A colour never saved: zeros, also in the section so the next save stores them.
        Json::Value& groupItems = WritableElement(
            WritableMember(WritableMember(CurrentSection(), "CustomLightMode"), "LightColorInfo"),
            static_cast<Json::ArrayIndex>(group));
        WriteFields(WritableElement(groupItems, static_cast<Json::ArrayIndex>(i)), kColorFields,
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
    // Only positions inside the list are written; colours stored beyond its end stay in the
    // section.
    for (size_t i = 0; i < m_CustomColors.size(); ++i) {
        WriteFields(WritableElement(groupItems, static_cast<Json::ArrayIndex>(i)), kColorFields,
                    m_CustomColors[i]);
    }
}

int CKeyboardProfiledata::GetCustomLightGroup() {
    platform::ScopedLock lock(SectionLock());
    const auto group = ReadInteger(
        Member(Member(CurrentSection(), "CustomLightMode"), "CustomLightModeGroupIndex"));
    // The range test comes before the cast, so a stored number too wide for int cannot be narrowed
    // into a valid-looking group.
    m_CustomGroup =
        (group && *group >= 0 && *group <= kMaxCustomLightGroup) ? static_cast<int>(*group) : 0;
    return m_CustomGroup;
}

// Stores the index as given. The range is applied on reading, so 300 set here comes back as 0 from
// GetCustomLightGroup.
void CKeyboardProfiledata::SetCustomLightGroup(int group) {
    platform::ScopedLock lock(SectionLock());
    m_CustomGroup = group;
    WritableMember(WritableMember(CurrentSection(), "CustomLightMode"),
                   "CustomLightModeGroupIndex") = group;
}
