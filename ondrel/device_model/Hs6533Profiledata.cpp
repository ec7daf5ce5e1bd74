/*
 * Reads and writes a headset's system settings, equaliser curves and custom equaliser names in the
 * current section of the profile document. Each public method takes the section lock and then
 * works on the JSON through the profile_member helpers; nothing here saves the document to disk.
 * Preset and custom curves are kept under two separate keys but share ReadBands and WriteBands,
 * which differ only in the key and element they are given. The public methods first turn an
 * equaliser type or a custom position into a valid element, because the two band helpers do not
 * check it.
 */
#include "ondrel/device_model/Hs6533Profiledata.h"

#include <cstddef>

#include "ondrel/device_model/ProfileMember.h"
#include "ondrel/device_model/TextConversions.h"
#include "platform/base/DebugOutput.h"

using namespace profile_member;

namespace {

// One table serves both reading and writing, so a field cannot be stored under one key and looked
// up under another. The keys are spelled as the profiles store them; correcting a spelling here
// would lose the values already saved.
constexpr RecordField kSystemFields[] = {
    {"MagicEnable", offsetof(HeadsetSystemSettings, magicEnable), FieldKind::Bits32},
    {"MagicType", offsetof(HeadsetSystemSettings, magicType), FieldKind::Bits32},
    {"EqType", offsetof(HeadsetSystemSettings, eqType), FieldKind::Bits32},
    {"CustomEqSeletIndex", offsetof(HeadsetSystemSettings, customEqSelectIndex), FieldKind::Bits32},
    {"MicInSelect", offsetof(HeadsetSystemSettings, micInSelect), FieldKind::Bits32},
    {"MicInValue", offsetof(HeadsetSystemSettings, micInValue), FieldKind::Bits32},
    {"MicMoniterSelect", offsetof(HeadsetSystemSettings, micMonitorSelect), FieldKind::Bits32},
    {"MicMoniterValue", offsetof(HeadsetSystemSettings, micMonitorValue), FieldKind::Bits32},
};

// The element of "EQHzValueInfo" a type addresses; -1 for the custom type.
int CurveElement(int eqType) {
    // The cast turns a negative type into a very large one, so -1 takes the same path as a type
    // above the custom one and gives element 1. Type 0 gives element 1 too, and the types below
    // the custom one are their own index, so element 0 is never addressed.
    const auto type = static_cast<unsigned>(eqType);
    if (type == CHs6533Profiledata::kCustomEqType) {
        return -1;
    }
    return (type == 0 || type > CHs6533Profiledata::kCustomEqType) ? 1 : static_cast<int>(type);
}

bool IsCustomPosition(int position) {
    return position >= 0 && position < CHs6533Profiledata::kMaxCustomEqs;
}

}  // namespace

HeadsetSystemSettings CHs6533Profiledata::GetSystemSetStages() {
    platform::ScopedLock lock(SectionLock());
    HeadsetSystemSettings settings{};
    ReadFields(Member(CurrentSection(), "SystemSetStages"), kSystemFields, settings);
    // The copy in m_SystemSettings is replaced on every read and every write, under the lock, so
    // it matches the last settings that passed through this class.
    m_SystemSettings = settings;
    return settings;
}

void CHs6533Profiledata::SetSystemSetStages(std::int32_t magicEnable, std::int32_t magicType,
                                            std::int32_t eqType, std::int32_t customEqSelectIndex,
                                            std::int32_t micInSelect, std::int32_t micInValue,
                                            std::int32_t micMonitorSelect,
                                            std::int32_t micMonitorValue) {
    platform::ScopedLock lock(SectionLock());
    // The values are matched by position and all have the same type, so a swapped pair would still
    // compile and be stored under the wrong keys.
    const HeadsetSystemSettings settings{magicEnable,         magicType,      eqType,
                                         customEqSelectIndex, micInSelect,    micInValue,
                                         micMonitorSelect,    micMonitorValue};
    WriteFields(WritableMember(CurrentSection(), "SystemSetStages"), kSystemFields, settings);
    m_SystemSettings = settings;
}

// Gives kBandCount values for one curve. The caller holds the section lock and passes an element
// that is not negative, since it is cast to an unsigned array index. Reading can change the
// document: a missing curve is created there.
std::vector<int> CHs6533Profiledata::ReadBands(const char* key, int element) {
    std::vector<int> values;
    const Json::Value& curve = Element(Member(CurrentSection(), key), element);
    if (!curve.isArray()) {
        // A curve never saved: zeros, also in the section so the next save stores them.
        Json::Value& stored = WritableElement(WritableMember(CurrentSection(), key),
                                              static_cast<Json::ArrayIndex>(element));
        for (int band = 0; band < kBandCount; ++band) {
            // A band is an object with a "value" member, not a bare number, the same shape that
            // WriteBands stores and the loop below reads.
            Json::Value zero(Json::objectValue);
            zero["value"] = 0;
            WritableElement(stored, static_cast<Json::ArrayIndex>(band)) = zero;
            values.push_back(0);
        }
        return values;
    }
    for (int band = 0; band < kBandCount; ++band) {
        values.push_back(Low32(Member(Element(curve, band), "value")));
    }
    return values;
}

void CHs6533Profiledata::WriteBands(const char* key, int element, const std::vector<int>& values) {
    // Tested before any writable access, so a list that is too short leaves the document untouched
    // instead of creating or half filling a curve. Values beyond kBandCount are ignored.
    if (values.size() < static_cast<size_t>(kBandCount)) {
        platform::DebugOutput(std::string("equaliser ") + key + ": " +
                              std::to_string(values.size()) + " band values, not written\n");
        return;
    }
    Json::Value& curve = WritableElement(WritableMember(CurrentSection(), key),
                                         static_cast<Json::ArrayIndex>(element));
    for (int band = 0; band < kBandCount; ++band) {
        WritableMember(WritableElement(curve, static_cast<Json::ArrayIndex>(band)), "value") =
            values[static_cast<size_t>(band)];
    }
}

std::vector<int> CHs6533Profiledata::GetEQPresetValues(int eqType) {
    platform::ScopedLock lock(SectionLock());
    const int element = CurveElement(eqType);
    // The custom type has no preset curve, so the result is empty rather than zeros; callers must
    // check the size before indexing bands. Custom curves are read by position with
    // GetCustomEQValues.
    if (element < 0) {
        return {};
    }
    return ReadBands("EQHzValueInfo", element);
}

void CHs6533Profiledata::SetEQPresetValues(int eqType, std::vector<int> values) {
    platform::ScopedLock lock(SectionLock());
    const int element = CurveElement(eqType);
    // Uses the same mapping as the getter, so type 0 writes the curve that type 0 reads, element
    // 1. For the custom type nothing is written.
    if (element >= 0) {
        WriteBands("EQHzValueInfo", element, values);
    }
}

std::vector<std::wstring> CHs6533Profiledata::GetCustomEQNames() {
    platform::ScopedLock lock(SectionLock());
    std::vector<std::wstring> names;
    const Json::Value& items = Member(CurrentSection(), "CustomEQNameInfo");
    if (!items.isArray()) {
        return names;
    }
    for (Json::ArrayIndex i = 0; i < items.size() && i < kMaxCustomEqs; ++i) {
        const Json::Value& name = Member(items[i], "Name");
        // An entry without a text name gives an empty string instead of being skipped, so every
        // name keeps its index from the stored list.
        names.push_back(name.isString() ? Utf8ToUi(name.asString()) : std::wstring());
    }
    return names;
}

void CHs6533Profiledata::SetCustomEQNames(std::vector<std::wstring> names) {
    platform::ScopedLock lock(SectionLock());
    Json::Value& items = WritableMember(CurrentSection(), "CustomEQNameInfo");
    // Clearing to null first drops the old names, and the first append turns the null into an
    // array. With no names the member stays null, which GetCustomEQNames reads as an empty list.
    items = Json::Value();
    for (const auto& name : names) {
        Json::Value item(Json::objectValue);
        item["Name"] = WideToUtf8(name);
        items.append(item);
    }
}

std::vector<int> CHs6533Profiledata::GetCustomEQValues(int position) {
    platform::ScopedLock lock(SectionLock());
    if (!IsCustomPosition(position)) {
        platform::DebugOutput("custom equaliser " + std::to_string(position) +
                              " is not a custom equaliser, zeros taken\n");
        // A full set of zeros, so the caller can index every band; unlike a curve that was never
        // saved, nothing is added to the document.
        return std::vector<int>(kBandCount, 0);
    }
    return ReadBands("CustomEQHzValueInfo", position);
}

void CHs6533Profiledata::SetCustomEQValues(int position, std::vector<int> values) {
    platform::ScopedLock lock(SectionLock());
    // Positions run from 0 to kMaxCustomEqs - 1. Refusing the rest keeps a negative position from
    // becoming a huge array index in WriteBands.
    if (!IsCustomPosition(position)) {
        platform::DebugOutput("custom equaliser " + std::to_string(position) +
                              " is not a custom equaliser, not written\n");
        return;
    }
    WriteBands("CustomEQHzValueInfo", position, values);
}
