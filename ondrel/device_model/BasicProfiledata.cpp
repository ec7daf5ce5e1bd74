/*
 * Moves one device's settings between profile files, a section held in memory and the typed
 * records that callers work with. Loading picks the section at the device index, getters decode it
 * through the field tables, setters encode back into it, and saving puts it into a freshly read
 * document. A second section, loaded from another file, goes through the same helpers. Paths and
 * device index must be set before the loads and saves that use them, and the custom light steps
 * also depend on the light record read or set last.
 */
#include "ondrel/device_model/BasicProfiledata.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "ondrel/device_model/ProfileMember.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"

using namespace profile_member;

namespace {

// "LightInfo": bytes 8 to 10 of the record are not stored.
constexpr RecordField kLightFields[] = {
    {"SelectItem", offsetof(LightInfo, mode), FieldKind::Byte},
    {"Light", offsetof(LightInfo, brightness), FieldKind::Byte},
    {"Speed", offsetof(LightInfo, speed), FieldKind::Byte},
    {"Fx", offsetof(LightInfo, direction), FieldKind::Byte},
    {"MultiColor", offsetof(LightInfo, multiColor), FieldKind::Flag},
    {"Red", offsetof(LightInfo, red), FieldKind::Byte},
    {"Green", offsetof(LightInfo, green), FieldKind::Byte},
    {"Blue", offsetof(LightInfo, blue), FieldKind::Byte},
    {"ZZCCLedMode", offsetof(LightInfo, zzccMode), FieldKind::Byte},
    {"CustomGroup", offsetof(LightInfo, customGroup), FieldKind::Byte},
    {"OldLedmode", offsetof(LightInfo, previousMode), FieldKind::Byte},
};

constexpr RecordField kAudioLightFields[] = {
    {"AudioMode", offsetof(AudioLightInfo, audioMode), FieldKind::Byte},
    {"BkColorR", offsetof(AudioLightInfo, bkRed), FieldKind::Byte},
    {"BkColorG", offsetof(AudioLightInfo, bkGreen), FieldKind::Byte},
    {"BkColorB", offsetof(AudioLightInfo, bkBlue), FieldKind::Byte},
    {"FgColorR", offsetof(AudioLightInfo, fgRed), FieldKind::Byte},
    {"FgColorG", offsetof(AudioLightInfo, fgGreen), FieldKind::Byte},
    {"FgColorB", offsetof(AudioLightInfo, fgBlue), FieldKind::Byte},
    {"7ColorFlags", offsetof(AudioLightInfo, multiColor), FieldKind::Flag},
    {"ColorTypeFlags", offsetof(AudioLightInfo, colorType), FieldKind::Flag},
};

// An item of "LEDEffectList"; the eight bytes after blue stay 0.
constexpr RecordField kLedEffectFields[] = {
    {"LEDREGMode", offsetof(LedEffect, mode), FieldKind::Byte},
    {"LEDBrightness", offsetof(LedEffect, brightness), FieldKind::Byte},
    {"LEDSpeed", offsetof(LedEffect, speed), FieldKind::Byte},
    {"LEDDirection", offsetof(LedEffect, direction), FieldKind::Byte},
    {"LEDMultiColor", offsetof(LedEffect, multiColor), FieldKind::Byte},
    {"red", offsetof(LedEffect, red), FieldKind::Byte},
    {"green", offsetof(LedEffect, green), FieldKind::Byte},
    {"blue", offsetof(LedEffect, blue), FieldKind::Byte},
    {"Time", offsetof(LedEffect, time), FieldKind::Bits32},
    {"Cyle", offsetof(LedEffect, cycle), FieldKind::Bits32},
};

// Puts a section at the device index of a profile document (null for a new file), making
// "Device" an array when the file holds something else there.
void PutSection(Json::Value& document, int deviceIndex, const Json::Value& section) {
    // The assignment replaces the whole element: a member the old section had and the new one
    // lacks is gone afterwards.
    WritableElement(WritableMember(document, "Device"),
                    static_cast<Json::ArrayIndex>(deviceIndex)) = section;
}

// A file that is there, not empty, and still gave no profile document (unreadable, not JSON,
// or a root that is not an object) holds something we cannot read but the user may still
// want: it is never replaced by a document of our own. A missing or empty file is a new one.
bool IsForeignFile(const std::wstring& path, const Json::Value& document) {
    if (document.isObject()) {
        return false;
    }
    const auto file = platform::PathFromWide(path);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    // Tested before error is looked at, because a missing path may set error as well. In the other
    // order a new file would count as foreign and never be created.
    if (status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    // A folder, or a path whose status cannot be read, counts as foreign, so the callers do not
    // write there.
    if (error || !std::filesystem::is_regular_file(status)) {
        return true;
    }
    const auto size = std::filesystem::file_size(file, error);
    // A size that cannot be read counts as content; only a confirmed 0 bytes makes the file a new
    // one.
    return error || size != 0;
}

}  // namespace

// Loads nothing: the load methods get their path as an argument, and SaveProfile picks this one up
// later.
void CBasicProfiledata::SetProfilePath(std::wstring path) {
    platform::ScopedLock lock(m_Lock);
    if (!path.empty()) {
        m_ProfilePath = std::move(path);
    }
}

std::wstring CBasicProfiledata::GetProfilePath() const {
    platform::ScopedLock lock(m_Lock);
    return m_ProfilePath;
}

void CBasicProfiledata::SetDefaultProfilePath(std::wstring path) {
    platform::ScopedLock lock(m_Lock);
    if (!path.empty()) {
        m_DefaultProfilePath = std::move(path);
    }
}

// GetCustomLightEffects looks for its files beside this path. LoadConfig does not set it, so a
// caller needs both calls.
void CBasicProfiledata::SetConfigPath(std::wstring path) {
    platform::ScopedLock lock(m_Lock);
    m_ConfigPath = std::move(path);
}

std::wstring CBasicProfiledata::GetConfigPath() const {
    platform::ScopedLock lock(m_Lock);
    return m_ConfigPath;
}

// Loads and saves use the index that is set when they run. Set it before loading and keep it until
// the section is saved, or the section goes into another device's element.
void CBasicProfiledata::SetDeviceIndex(int deviceIndex) {
    platform::ScopedLock lock(m_Lock);
    if (deviceIndex < 0 || deviceIndex > kMaxDeviceIndex) {
        platform::DebugOutput("set device index: " + std::to_string(deviceIndex) +
                              " is outside the profile's device list, kept " +
                              std::to_string(m_DeviceIndex) + "\n");
        return;
    }
    m_DeviceIndex = deviceIndex;
}

// Expects the caller to hold m_Lock. It returns a copy of the section and leaves it to the caller
// to keep it as the current or the other one.
Json::Value CBasicProfiledata::LoadSection(const std::wstring& profilePath) {
    Json::Value document = m_JsonFile.ReadJsonFile(profilePath);
    const Json::Value& stored = Element(Member(document, "Device"), m_DeviceIndex);
    if (stored.isObject()) {
        return stored;
    }
    // No usable section for this device: take the factory one and store it in the file.
    const Json::Value defaults = m_JsonFile.ReadJsonFile(m_DefaultProfilePath);
    Json::Value section = Element(Member(defaults, "Device"), m_DeviceIndex);
    // Without a usable factory section the result is null. Such a section has no "KeyList", so
    // SaveDeviceSection refuses it.
    if (!section.isObject()) {
        section = Json::Value();
    }
    // Has to come before PutSection, which would turn the unreadable document into one of our own.
    if (IsForeignFile(profilePath, document)) {
        platform::DebugOutputW(L"load profile section: " + profilePath +
                               L" is not a profile document, the default section is not stored\n");
        return section;
    }
    PutSection(document, m_DeviceIndex, section);
    // A failed write is only reported; the caller still gets the factory section to work with.
    if (m_JsonFile.WriteJsonFile(profilePath, document) != 0) {
        platform::DebugOutputW(L"load profile section: storing the default section in " +
                               profilePath + L" failed\n");
    }
    return section;
}

Json::Value CBasicProfiledata::LoadDeviceSection(std::wstring profilePath) {
    platform::ScopedLock lock(m_Lock);
    // Replaces the section together with any changes not saved yet. The decoded records, such as
    // m_LightInfo, stay old until their getters run again.
    m_CurrentSection = LoadSection(profilePath);
    return m_CurrentSection;
}

Json::Value CBasicProfiledata::LoadOtherSection(std::wstring profilePath) {
    platform::ScopedLock lock(m_Lock);
    // The same device index is used here, so this is the same device's section in another profile.
    m_OtherSection = LoadSection(profilePath);
    return m_OtherSection;
}

Json::Value CBasicProfiledata::LoadConfig(std::wstring path) {
    platform::ScopedLock lock(m_Lock);
    m_LightConfig = m_JsonFile.ReadJsonFile(path);
    return m_LightConfig;
}

LightInfo CBasicProfiledata::GetLightInfo() {
    platform::ScopedLock lock(m_Lock);
    LightInfo info{};
    ReadFields(Member(m_CurrentSection, "LightInfo"), kLightFields, info);
    // Kept because GetCustomLightEffects takes the light mode from this member and not from the
    // section. Call this after loading a section and before asking for the effects.
    m_LightInfo = info;
    return info;
}

void CBasicProfiledata::SetLightInfo(LightInfo info) {
    platform::ScopedLock lock(m_Lock);
    // The mode set here also decides which item GetCustomLightEffects opens next, with no
    // GetLightInfo in between.
    m_LightInfo = info;
    // A new object: members other than the record's do not survive.
    Json::Value light(Json::objectValue);
    WriteFields(light, kLightFields, info);
    WritableMember(m_CurrentSection, "LightInfo") = light;
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo() {
    platform::ScopedLock lock(m_Lock);
    AudioLightInfo info{};
    ReadFields(Member(m_CurrentSection, "AudioLightInfo"), kAudioLightFields, info);
    m_AudioLightInfo = info;
    return info;
}

void CBasicProfiledata::SetAudioLightInfo(AudioLightInfo info) {
    platform::ScopedLock lock(m_Lock);
    m_AudioLightInfo = info;
    // As with the light record, a fresh object replaces the old one, so members outside
    // kAudioLightFields are dropped.
    Json::Value audio(Json::objectValue);
    WriteFields(audio, kAudioLightFields, info);
    WritableMember(m_CurrentSection, "AudioLightInfo") = audio;
}

std::vector<LightInfo> CBasicProfiledata::GetLightList() {
    platform::ScopedLock lock(m_Lock);
    std::vector<LightInfo> list;
    const Json::Value& items = Member(m_CurrentSection, "LightList");
    if (items.isArray()) {
        // The limit is applied while the size is still unsigned, before the cast to int. An array
        // of 200 items gives 170 records, one of 20 gives 20.
        const int count = static_cast<int>(std::min<Json::ArrayIndex>(items.size(), kMaxLedCount));
        // The records must exist before the call below, which is handed the list together with its
        // count.
        list.assign(static_cast<size_t>(count), LightInfo{});
        (void)ReadLedEffectList(items, list, count);
    }
    m_LightList = list;
    return list;
}

// Needs LoadConfig, SetConfigPath and a light record from GetLightInfo or SetLightInfo first. The
// mode picks the item, the item's "Guid" names the file and the file holds the steps; a break in
// this chain gives an empty list.
std::vector<LedEffect> CBasicProfiledata::GetCustomLightEffects() {
    platform::ScopedLock lock(m_Lock);
    std::vector<LedEffect> effects;
    if (!m_LightConfig.isNull()) {
        // The selected item: the light mode is used directly as the position in the
        // configuration's list (no built-in items are counted before the user's).
        const Json::Value& item =
            Element(Element(Member(m_LightConfig, "LightInfo"), m_DeviceIndex), m_LightInfo.mode);
        const Json::Value& guid = Member(item, "Guid");
        const std::string name = guid.isString() ? guid.asString() : std::string();
        // The shape is checked before the name becomes part of a path.
        if (!IsTimeIdShape(name) || m_ConfigPath.empty()) {
            // A mode without an item in the configuration passes silently; only an item that
            // exists and is not opened gets a debug line.
            if (!item.isNull()) {
                platform::DebugOutput("custom light effects: item " +
                                      std::to_string(m_LightInfo.mode) +
                                      " has no time-id Guid, not opened\n");
            }
        } else {
            // With the configuration at D:\set\light.json, an item whose Guid is the time id T
            // opens D:\set\T.light.
            const auto folder = platform::PathFromWide(m_ConfigPath).parent_path();
            const auto file = platform::WideFromPath(folder / (name + ".light"));
            const Json::Value document = m_JsonFile.ReadJsonFile(file);
            const Json::Value& list = Member(document, "LEDEffectList");
            if (list.isArray()) {
                // One record per item, value-initialised first, so fields that the table does not
                // name keep their starting value.
                effects.resize(list.size());
                for (Json::ArrayIndex k = 0; k < list.size(); ++k) {
                    ReadFields(list[k], kLedEffectFields, effects[k]);
                }
            }
        }
    }
    m_CustomLightEffects = effects;
    return effects;
}

// The array index of an item is its key position, so the order of "KeyList" carries meaning. The
// caller holds the lock.
std::vector<KeyListEntry> CBasicProfiledata::DecodeKeyList(const Json::Value& section) const {
    std::vector<KeyListEntry> list;
    const Json::Value& items = Member(section, "KeyList");
    if (!items.isArray()) {
        return list;
    }
    const auto count = std::min<Json::ArrayIndex>(items.size(), kMaxKeyPositions);
    list.reserve(count);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        // At most 170 items are read, so the narrowing cast loses nothing.
        const auto position = static_cast<std::uint16_t>(i);
        KeyListEntry entry;
        // A value that is missing or not an integer is unpacked as 0, and the entry is kept so
        // that later positions do not shift.
        entry.current = UnpackAssignment(IntegerOrZero(Member(items[i], "Assignment")), position);
        entry.defaults =
            UnpackAssignment(IntegerOrZero(Member(items[i], "DefaultAssignment")), position);
        list.push_back(entry);
    }
    return list;
}

void CBasicProfiledata::EncodeKeyList(Json::Value& section, const std::vector<KeyListEntry>& list) {
    // Only "Assignment" is written: the factory "DefaultAssignment" comes with the default
    // profile, and items beyond the list stay as they are.
    Json::Value& items = WritableMember(section, "KeyList");
    // The list must be in position order, as DecodeKeyList gives it. A list of 100 entries changes
    // items 0 to 99 of a section with 170 and leaves 100 to 169 alone.
    for (size_t i = 0; i < list.size(); ++i) {
        WritableMember(WritableElement(items, static_cast<Json::ArrayIndex>(i)), "Assignment") =
            PackAssignment(list[i].current);
    }
}

std::vector<KeyListEntry> CBasicProfiledata::GetKeyList() {
    platform::ScopedLock lock(m_Lock);
    m_KeyList = DecodeKeyList(m_CurrentSection);
    return m_KeyList;
}

void CBasicProfiledata::SetKeyList(std::vector<KeyListEntry> list) {
    platform::ScopedLock lock(m_Lock);
    m_KeyList = std::move(list);
    // Encodes from the member, because the argument has been moved from.
    EncodeKeyList(m_CurrentSection, m_KeyList);
}

std::vector<KeyListEntry> CBasicProfiledata::GetOtherKeyList() {
    platform::ScopedLock lock(m_Lock);
    m_OtherKeyList = DecodeKeyList(m_OtherSection);
    return m_OtherKeyList;
}

void CBasicProfiledata::SetOtherKeyList(std::vector<KeyListEntry> list) {
    platform::ScopedLock lock(m_Lock);
    m_OtherKeyList = std::move(list);
    // Changes only the other section in memory; SaveOtherSection is what stores it.
    EncodeKeyList(m_OtherSection, m_OtherKeyList);
}

void CBasicProfiledata::SetDeviceKeyTable(const std::uint8_t* table) {
    if (table == nullptr) {
        return;
    }
    platform::ScopedLock lock(m_Lock);
    // Copies the full 512 bytes whatever the device's key count, so the caller's buffer must be at
    // least that long.
    std::memcpy(m_DeviceKeyTable.data(), table, m_DeviceKeyTable.size());
}

std::map<int, int> CBasicProfiledata::SetKeyIndexMap(std::map<int, int> keyIndexMap) {
    platform::ScopedLock lock(m_Lock);
    m_KeyIndexMap = std::move(keyIndexMap);
    return m_KeyIndexMap;
}

// Overlays the device's assignments on a fresh copy of the profile's list. The section itself does
// not change; a caller who wants to keep the result passes it to SetKeyList.
std::vector<KeyListEntry> CBasicProfiledata::GetDeviceKeyList() {
    platform::ScopedLock lock(m_Lock);
    std::vector<KeyListEntry> list = DecodeKeyList(m_CurrentSection);
    const size_t positions = m_KeyIndexMap.size();
    for (size_t i = 0; i < positions && i < list.size(); ++i) {
        // find, unlike operator[], adds no entry, so the map stays as it was set. A position
        // without an entry uses row 0.
        const auto found = m_KeyIndexMap.find(static_cast<int>(i));
        const int row = found == m_KeyIndexMap.end() ? 0 : found->second;
        // 512 bytes hold 170 whole rows. The last one, 169, covers bytes 507 to 509, and a higher
        // row would read past the table.
        if (row < 0 || row >= kDeviceKeyTableRows) {
            continue;  // a position the device has no key for (or a bad map entry)
        }
        KeyAssignment& current = list[i].current;
        // Row 4 is read from bytes 12, 13 and 14. The key code keeps the position it got from
        // DecodeKeyList.
        current.type = m_DeviceKeyTable[3 * row];
        current.value1 = m_DeviceKeyTable[3 * row + 1];
        current.value2 = m_DeviceKeyTable[3 * row + 2];
    }
    m_DeviceKeyList = list;
    return list;
}

bool CBasicProfiledata::SaveProfile() {
    Json::Value section;
    std::wstring path;
    {
        // Section and path are copied under one lock, so they belong together even if a setter
        // runs before the save takes the lock again.
        platform::ScopedLock lock(m_Lock);
        section = m_CurrentSection;
        path = m_ProfilePath;
    }
    return SaveDeviceSection(section, path);
}

// Holds the lock from reading the document to writing it, so calls on this object cannot change
// the index or save in between.
bool CBasicProfiledata::SaveDeviceSection(Json::Value section, std::wstring path) {
    platform::ScopedLock lock(m_Lock);
    // A section without a key list is not a device's section yet (a page that never loaded
    // one); writing it would replace the device's element with a fragment.
    if (Member(section, "KeyList").isNull()) {
        platform::DebugOutputW(L"save profile: the section has no KeyList, " + path +
                               L" left unchanged\n");
        return false;
    }
    Json::Value document = m_JsonFile.ReadJsonFile(path);
    // A missing or empty file passes this test with a document that is not an object, and
    // PutSection then builds a new one from it.
    if (IsForeignFile(path, document)) {
        platform::DebugOutputW(L"save profile: " + path +
                               L" is not a profile document, left unchanged\n");
        return false;
    }
    PutSection(document, m_DeviceIndex, section);
    if (m_JsonFile.WriteJsonFile(path, document) != 0) {
        platform::DebugOutputW(L"save profile: writing " + path + L" failed\n");
        return false;
    }
    return true;
}

bool CBasicProfiledata::SaveOtherSection(std::wstring path) {
    Json::Value section;
    {
        platform::ScopedLock lock(m_Lock);
        // Goes out through SaveDeviceSection, so the same checks apply and the section lands at
        // this device's index in the given file.
        section = m_OtherSection;
    }
    return SaveDeviceSection(section, path);
}

int CBasicProfiledata::WriteJson(Json::Value document, std::wstring path) {
    // Writes the document as given, without the checks of SaveDeviceSection, and takes no lock
    // because it touches no section.
    return m_JsonFile.WriteJsonFile(path, document);
}
