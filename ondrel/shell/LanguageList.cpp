#include "ondrel/shell/LanguageList.h"

#include "ondrel/device_model/TextConversions.h"
#include "platform/base/JsonText.h"

namespace {

const Json::Value& List(const Json::Value& config) {
    static const Json::Value empty(Json::arrayValue);
    if (!config.isObject()) {
        return empty;
    }
    const Json::Value& list = config["Language"];
    return list.isArray() ? list : empty;
}

std::wstring MemberText(const Json::Value& entry, const char* name) {
    const Json::Value& value = entry[name];
    return value.isString() ? Utf8ToUi(value.asString()) : std::wstring();
}

}  // namespace

int LanguageCount(const Json::Value& config) {
    return static_cast<int>(List(config).size());
}

LanguageEntry LanguageEntryAt(const Json::Value& config, int index) {
    const Json::Value& list = List(config);
    if (index < 0 || static_cast<Json::ArrayIndex>(index) >= list.size() ||
        !list[static_cast<Json::ArrayIndex>(index)].isObject()) {
        return {};
    }
    const Json::Value& entry = list[static_cast<Json::ArrayIndex>(index)];
    LanguageEntry language;
    language.name = MemberText(entry, "Language_name");
    language.file = MemberText(entry, "Language_file");
    // The id goes to the settings store as a 32-bit value: an id past that range (2^63, 1e19)
    // or of another type names no language rather than being cut down to another one.
    language.id = platform::JsonIntegerOf<uint32_t>(entry["Language_ID"]);
    return language;
}

int FindLanguageIndex(const Json::Value& config, uint32_t id) {
    const int count = LanguageCount(config);
    for (int index = 0; index < count; ++index) {
        if (LanguageEntryAt(config, index).id == id) {
            return index;
        }
    }
    return 0;
}
