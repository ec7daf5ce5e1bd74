// Profiles come from outside (imported files, hand edits, broken disks). Whatever a profile
// holds, loading it and running every operation of the profile data must not crash, must not
// read a file outside the device folder and must write nothing outside the profile's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "ProfileTestFolder.h"
#include "ondrel/device_model/Hs6533Profiledata.h"
#include "ondrel/device_model/KeyboardProfiledata.h"
#include "ondrel/device_model/MouseProfiledata.h"

namespace {

namespace fs = std::filesystem;

// Every member name the profile data reads, so a case can give all of them one bad value.
const char* const kSectionKeys[] = {"LightInfo",     "AudioLightInfo",   "LightList",
                                    "KeyList",       "DPIStages",        "SystemStages",
                                    "ReportStages",  "CustomLightMode",  "SystemSetStages",
                                    "EQHzValueInfo", "CustomEQNameInfo", "CustomEQHzValueInfo"};
const char* const kInnerKeys[] = {"SelectItem",     "Light",
                                  "Speed",          "Fx",
                                  "MultiColor",     "Red",
                                  "Green",          "Blue",
                                  "ZZCCLedMode",    "CustomGroup",
                                  "OldLedmode",     "AudioMode",
                                  "7ColorFlags",    "ColorTypeFlags",
                                  "StageActive",    "StageDPIs",
                                  "LightColorInfo", "CustomLightModeGroupIndex",
                                  "EqType",         "SensorLif",
                                  "Assignment",     "DefaultAssignment",
                                  "value",          "Name",
                                  "LEDREGMode",     "red"};

// A section whose members and their members all hold the given value.
Json::Value SectionOf(const Json::Value& bad) {
    Json::Value section(Json::objectValue);
    for (const char* key : kSectionKeys) {
        Json::Value inner(Json::objectValue);
        for (const char* innerKey : kInnerKeys) {
            inner[innerKey] = bad;
        }
        section[key] = inner;
    }
    return section;
}

std::string AsProfile(const Json::Value& section, int copies = 1) {
    Json::Value profile;
    profile["profilename"] = "Hostile";
    for (int i = 0; i < copies; ++i) {
        profile["Device"][i] = section;
    }
    Json::FastWriter writer;
    return writer.write(profile);
}

// The bad values the items of a long list take in turn, as JSON text: every list meets every
// kind of wrong member.
const char* const kBadItemValues[] = {
    "-7", "\"7\"", "18446744073709551615", "null", "[]", "true", "1e300", "{}"};

// A list of count items, each holding the given members; item i gives them bad value i in turn.
// Written as text from the few distinct items: building 70,000 JSON values and writing them
// took longer than the rest of the test.
std::string LongListText(std::initializer_list<const char*> keys, int count) {
    std::vector<std::string> items;
    for (const char* value : kBadItemValues) {
        std::string item;
        for (const char* key : keys) {
            item += (item.empty() ? "{\"" : ",\"") + std::string(key) + "\":" + value;
        }
        items.push_back(item + "}");
    }
    std::string text = "[";
    text.reserve(static_cast<size_t>(count) * (items[0].size() + 16));
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            text += ',';
        }
        text += items[static_cast<size_t>(i) % items.size()];
    }
    return text + "]";
}

// A profile whose section has every list the profile data reads count items long, and the
// other members as SectionOf gives them.
std::string LongListsProfile(int count) {
    const std::pair<const char*, std::string> lists[] = {
        {"LightList", LongListText({"LEDREGMode", "red"}, count)},
        {"KeyList", LongListText({"Assignment", "DefaultAssignment"}, count)},
        {"StageDPIs", LongListText({"StageDPIX", "StageActive"}, count)},
        {"LightColorInfo", "[" + LongListText({"Red", "Alpha"}, count) + "]"},
        {"EQHzValueInfo", "[null," + LongListText({"value"}, count) + "]"},
        {"CustomEQNameInfo", LongListText({"Name"}, count)},
        {"CustomEQHzValueInfo", "[" + LongListText({"value"}, count) + "]"},
    };
    Json::Value section = SectionOf(-7);
    section["LightList"] = "@LightList@";
    section["KeyList"] = "@KeyList@";
    section["DPIStages"]["StageDPIs"] = "@StageDPIs@";
    section["CustomLightMode"]["LightColorInfo"] = "@LightColorInfo@";
    section["EQHzValueInfo"] = "@EQHzValueInfo@";
    section["CustomEQNameInfo"] = "@CustomEQNameInfo@";
    section["CustomEQHzValueInfo"] = "@CustomEQHzValueInfo@";
    std::string text = AsProfile(section);
    for (const auto& [name, list] : lists) {
        const std::string placeholder = "\"@" + std::string(name) + "@\"";
        text.replace(text.find(placeholder), placeholder.size(), list);
    }
    return text;
}

std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

Json::Value NestedValue(int depth) {
    Json::Value value = 1;
    for (int i = 0; i < depth; ++i) {
        Json::Value outer(Json::arrayValue);
        outer.append(value);
        value = outer;
    }
    return value;
}

struct HostileCase {
    const char* name;
    std::function<std::string()> profileText;  // the file as it lies on disk
    bool large = false;                        // run once, not for every device index
};

const Json::Value kHuge = Json::Value(static_cast<Json::UInt64>(18446744073709551615ULL));

std::vector<HostileCase> Cases() {
    return {
        {"texts everywhere", [] { return AsProfile(SectionOf("x")); }},
        {"arrays everywhere", [] { return AsProfile(SectionOf(Json::Value(Json::arrayValue))); }},
        {"objects everywhere", [] { return AsProfile(SectionOf(Json::Value(Json::objectValue))); }},
        {"nulls everywhere", [] { return AsProfile(SectionOf(Json::Value())); }},
        {"booleans everywhere", [] { return AsProfile(SectionOf(true)); }},
        {"negative numbers", [] { return AsProfile(SectionOf(-2147483647 - 1)); }},
        {"huge numbers", [] { return AsProfile(SectionOf(kHuge)); }},
        {"huge doubles", [] { return AsProfile(SectionOf(1e300)); }},
        {"fractions", [] { return AsProfile(SectionOf(-3.75)); }},
        {"10000-item lists", [] { return LongListsProfile(10000); }, true},
        {"section is a number", [] { return AsProfile(Json::Value(5)); }},
        {"section is an array", [] { return AsProfile(Json::Value(Json::arrayValue)); }},
        {"Device is an object", [] { return std::string("{\"Device\": {\"0\": {}}}"); }},
        {"Device is a text", [] { return std::string("{\"Device\": \"x\"}"); }},
        {"root is an array", [] { return std::string("[1, 2, 3]"); }},
        {"root is a number", [] { return std::string("42"); }},
        {"deeply nested beyond the reader", [] { return Nested(5000); }},
        {"deeply nested members",
         [] {
             Json::Value section = SectionOf(1);
             section["LightInfo"]["Red"] = NestedValue(900);
             section["KeyList"] = NestedValue(900);
             return AsProfile(section);
         }},
        {"truncated", [] { return AsProfile(SectionOf(1)).substr(0, 40); }},
        {"empty", [] { return std::string(); }},
        {"zero bytes", [] { return std::string("\0\0\0{", 4); }},
    };
}

// Every file and folder below the root with its bytes; the profile, which may change, is only
// listed.
std::map<fs::path, std::string> FilesBelow(const fs::path& root, const fs::path& profile) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string& bytes = files[entry.path()];
        if (entry.is_regular_file() && entry.path() != profile) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

// Runs every operation of the three device-kind classes (and so of the base) on the profile.
// A light run loads, reads and sets without saving: large profiles make every save costly, so
// they are saved once, by the mouse class.
template <typename Data>
void Exercise(Data& data, const ProfileTestFolder& folder, int deviceIndex, bool full = true) {
    data.SetDefaultProfilePath(folder.Wide("DefaultData/default.Json"));
    data.SetDeviceIndex(deviceIndex);
    data.SetProfilePath(folder.Wide("device/p.Json"));
    data.SetConfigPath(folder.Wide("device/ulmor_light.config"));
    data.LoadDeviceSection(data.GetProfilePath());
    if (full) {
        data.LoadOtherSection(data.GetProfilePath());
    }
    data.LoadConfig(data.GetConfigPath());
    const LightInfo light = data.GetLightInfo();
    data.GetAudioLightInfo();
    EXPECT_LE(data.GetLightList().size(), static_cast<size_t>(CBasicProfiledata::kMaxLedCount));
    data.GetCustomLightEffects();
    const auto keys = data.GetKeyList();
    EXPECT_LE(keys.size(), static_cast<size_t>(CBasicProfiledata::kMaxKeyPositions));
    data.GetOtherKeyList();
    std::uint8_t table[CBasicProfiledata::kDeviceKeyTableBytes] = {};
    data.SetDeviceKeyTable(table);
    data.SetKeyIndexMap({{0, -1}, {1, 100000}, {2, 169}, {3, 170}});
    data.GetDeviceKeyList();
    data.SetLightInfo(light);
    data.SetKeyList(keys);
    data.SetOtherKeyList(keys);
    if (full) {
        (void)data.SaveProfile();
        (void)data.SaveOtherSection(data.GetProfilePath());
    }
}

class HostileProfileTest : public testing::TestWithParam<size_t> {};

TEST_P(HostileProfileTest, LoadsWithoutCrashOrOutsideWrite) {
    const HostileCase c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    ProfileTestFolder folder;
    folder.CopyDefault("mouse.Json", "DefaultData/default.Json");
    const std::string text = c.profileText();
    folder.WriteBytes("device/p.Json", text);
    // The light configuration is hostile too, naming files outside the device folder.
    Json::Value config;
    config["LightInfo"][0][0]["Guid"] = "../outside";
    config["LightInfo"][0][7]["Guid"] = "/etc/hostname";
    config["LightInfo"][0][255]["Guid"] = "..\\..\\outside";
    folder.WriteJson("device/ulmor_light.config", config);
    folder.WriteBytes("outside.light", "{\"LEDEffectList\": [{\"LEDREGMode\": 1}]}");
    const fs::path profile = folder.Root() / "device/p.Json";
    const auto before = FilesBelow(folder.Root(), profile);

    // Index 0 holds the hostile section; index 3 has none, so the default one is stored into
    // the hostile file. (A refused index keeps 0, so it would only repeat the first run.)
    const std::vector<int> deviceIndexes = c.large ? std::vector<int>{0} : std::vector<int>{0, 3};
    for (int deviceIndex : deviceIndexes) {
        CMouseProfiledata mouse;
        Exercise(mouse, folder, deviceIndex, !c.large);
        mouse.GetDPIStages();
        mouse.SetDPIStages(mouse.GetDPIStages());
        mouse.SetSystemStages(mouse.GetSystemStages());
        EXPECT_LT(mouse.GetActiveStage(), CMouseProfiledata::kMaxDpiStages);
        EXPECT_GE(mouse.GetActiveStage(), 0);
        EXPECT_TRUE(mouse.GetCustomLightEffects().empty());
        (void)mouse.SaveProfile();

        CKeyboardProfiledata keyboard;
        Exercise(keyboard, folder, deviceIndex, !c.large);
        keyboard.SetSystemStages(keyboard.GetSystemStages());
        const int group = keyboard.GetCustomLightGroup();
        EXPECT_GE(group, 0);
        EXPECT_LE(group, CKeyboardProfiledata::kMaxCustomLightGroup);
        keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);

        CHs6533Profiledata headset;
        Exercise(headset, folder, deviceIndex, !c.large);
        const HeadsetSystemSettings audio = headset.GetSystemSetStages();
        EXPECT_EQ(headset.GetEQPresetValues(audio.eqType).size(), audio.eqType == 13 ? 0u : 10u);
        EXPECT_EQ(headset.GetCustomEQValues(audio.customEqSelectIndex).size(), 10u);
        EXPECT_LE(headset.GetCustomEQNames().size(), 20u);
        if (!c.large) {
            (void)headset.SaveProfile();
        }
    }

    if (c.large) {
        // The mouse's save wrote the capped key list back: the items past the cap are kept.
        const Json::Value saved = folder.ReadJson("device/p.Json")["Device"][0];
        EXPECT_EQ(saved["KeyList"].size(), 10000u);
        EXPECT_EQ(saved["LightList"].size(), 10000u);
        EXPECT_EQ(saved["KeyList"][9993]["DefaultAssignment"], "7");  // bad value 9993 % 8 = 1
    }
    // Only the profile itself may have changed; nothing appeared, vanished or changed anywhere
    // else (the default profile, the light configuration, the file outside the device folder).
    EXPECT_EQ(FilesBelow(folder.Root(), profile), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileProfileTest, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = Cases()[info.param].name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
