/*
 * Refills a page's name lists from three JSON files: macros and user lights from the user data
 * folder, default and area lights from the default data folder. Each source is checked for shape
 * before its list is cleared, apart from the macro names. Entries are added one for one, so a
 * position in a list is also the position in the file.
 */
#include "ondrel/device_model/PageLists.h"

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TextConversions.h"
#include "platform/base/JsonText.h"

void LoadPageLists(CTessaronUSBDevice& page, const std::wstring& macroConfig) {
    CJsonFile json;
    const int device = page.GetDeviceIndex();
    const Json::Value macros = json.ReadJsonFile(page.GetUserDataDir() + macroConfig);
    // Cleared before the check, so a missing or malformed file leaves no macro names from an
    // earlier load.
    page.macroNames.clear();
    if (macros.isObject() && macros["MacroInfo"].isArray()) {
        for (const Json::Value& entry : macros["MacroInfo"]) {
            if (entry.isObject() && entry["MacroName"].isString()) {
                page.macroNames.push_back(Utf8ToUi(entry["MacroName"].asString()));
            } else {
                // An entry without a usable name still gets an empty one, so later macros keep
                // their positions.
                page.macroNames.emplace_back();
            }
        }
    }
    const Json::Value defaults = json.ReadJsonFile(page.GetDefaultDataDir() + L"default_light.json");
    if (defaults.isObject()) {
        const Json::Value& lights = defaults["DefaultLightName"];
        // The index is checked against both ends before it is used, so a negative device index
        // leaves the lists alone.
        if (lights.isArray() && device >= 0 && device < static_cast<int>(lights.size()) &&
            lights[device].isArray()) {
            // These three lists are cleared and filled together because one position describes one
            // light mode in all of them.
            page.defaultLightNames.clear();
            page.lightModeCodes.clear();
            page.defaultLightVisible.clear();
            for (const Json::Value& entry : lights[device]) {
                const bool object = entry.isObject();
                page.defaultLightNames.push_back(object && entry["LightName"].isString()
                                                ? Utf8ToUi(entry["LightName"].asString())
                                                : std::wstring());
                // Only a JSON true makes the mode visible; a missing flag or the number 1 gives 0.
                page.defaultLightVisible.push_back(object && entry["visible"].isBool() && entry["visible"].asBool() ? 1 : 0);
                page.lightModeCodes.push_back(
                    object ? platform::JsonIntegerOf<int>(entry["value"]).value_or(0) : 0);
            }
        }
        // Checked apart from the default lights, so either list can be refilled when the other is
        // absent.
        const Json::Value& areas = defaults["AreaLightName"];
        if (areas.isArray() && device >= 0 && device < static_cast<int>(areas.size()) &&
            areas[device].isArray()) {
            page.areaLightNames.clear();
            for (const Json::Value& entry : areas[device]) {
                page.areaLightNames.push_back(entry.isObject() && entry["LightName"].isString()
                                             ? Utf8ToUi(entry["LightName"].asString())
                                             : std::wstring());
            }
        }
    }
    const Json::Value user = json.ReadJsonFile(page.GetUserDataDir() + L"ulmor_light.config");
    if (user.isObject() && user["LightInfo"].isArray() && device >= 0 &&
        device < static_cast<int>(user["LightInfo"].size()) && user["LightInfo"][device].isArray()) {
        page.userLightNames.clear();
        for (const Json::Value& entry : user["LightInfo"][device]) {
            page.userLightNames.push_back(entry.isObject() && entry["LightName"].isString()
                                         ? Utf8ToUi(entry["LightName"].asString())
                                         : std::wstring());
        }
    }
}

