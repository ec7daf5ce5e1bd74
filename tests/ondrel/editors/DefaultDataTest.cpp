// The factory files installed in DefaultData must agree with the key tables and with each
// other: every profile parses, its key lists name functions the tables know, its light modes
// exist for its model, and every file is in the layout the program itself writes.

#include <json/json.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "ondrel/device_model/StyledJsonWriter.h"
#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyAssignment.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyFunctionType.h"
#include "ondrel/editors/KeyTableLookup.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/SystemKeyTable.h"

namespace {

// File names are appended to this text directly, so the build's definition has to end with a path
// separator.
const std::string kDefaultData = ONDREL_DEFAULT_DATA_DIR;

// Binary mode keeps the line ends exactly as stored, which the layout test depends on. A file that
// cannot be opened gives an empty string rather than an error.
std::string ReadBytes(const std::string& name) {
    std::ifstream in(kDefaultData + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A parse failure is recorded under the file's name but does not end the test, so the caller goes
// on with whatever the document then holds.
Json::Value Parse(const std::string& name) {
    Json::Value document;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(ReadBytes(name), document)) << name;
    return document;
}

// One default profile per model folder; the sections' device indexes into the light-mode lists
// of "default_light.json" (the device-type table's model rows), and the key count of a section.
struct ProfileCase {
    const char* file;
    int sections;
    int firstLightIndex;  // light-mode list of section 0; section i uses firstLightIndex + i
    unsigned keyCount;
};
// The sections take up the light-mode lists without gap or overlap: the four mouse sections use
// lists 0 to 3, then the other three files use 4, 5 and 6. Adding a section moves the later start
// indexes and changes the list count of 7 expected below.
const ProfileCase kProfiles[] = {
    {"mouse.Json", 4, 0, 11},
    {"keyboard.Json", 1, 4, 126},
    {"MousePad.Json", 1, 5, 0},
    {"HD.Json", 1, 6, 0},
};

bool IsInt(const Json::Value& value) {
    return value.isInt();
}

bool InRange(const Json::Value& value, int low, int high) {
    // The type is tested first because asInt throws for a value such as text or an array. Both
    // bounds are included, and a missing member reads as null and so fails.
    return value.isInt() && value.asInt() >= low && value.asInt() <= high;
}

// Does a stored assignment name something the tables know?
bool IsKnownAssignment(const KeyAssignment& a) {
    // The table lookups return a row index, and a negative result means that no row matches. The
    // type selects the table, so the same two values can be known under one type and unknown under
    // another.
    switch (static_cast<KeyFunctionType>(a.type)) {
        case KeyFunctionType::MouseButton:
            return FindTableRowByValues(MouseKeyTable, a) >= 0;
        case KeyFunctionType::DpiSwitch:
            return FindTableRowByValues(DpiKeyTable, a) >= 0;
        case KeyFunctionType::MediaKey:
            return FindTableRowByValues(MediaKeyTable, a) >= 0;
        case KeyFunctionType::SystemKey:
            return FindTableRowByValues(SystemKeyTable, a) >= 0;
        case KeyFunctionType::KeyboardKey:
            if (a.value1 == 0 && a.value2 == 0) {
                return true;  // a drawn key without a function of its own
            }
            // Value 1 holds modifiers and value 2 a key usage. With no usage, as in 20 02 00, the
            // entry has to be a single modifier that has a row of its own. The case with both
            // values zero must be settled before this one.
            if (a.value2 == 0) {
                return FindModifierRow(a.value1) >= 0;
            }
            // From here on value 2 is not zero. Combinations are looked up as a pair, and the last
            // return insists on value 1 being 0, so a modifier with a key passes only through the
            // combination table.
            if (IsComboKey(a)) {
                return FindTableRowByValues(ComboKeyTable, a) >= 0;
            }
            return a.value1 == 0 && FindKeyCodeRowByUsage(a.value2) >= 0;
        case KeyFunctionType::KeyboardMacroKey:
            // This type is matched against whole rows of KeyCodeTable, not by usage alone as a
            // plain keyboard key is.
            for (const auto& row : KeyCodeTable) {
                if (row == a) {
                    return true;
                }
            }
            return false;
        case KeyFunctionType::MouseMove:  // on a mouse key: value 1 3 is the report-rate loop
            return a.value1 == 3 && a.value2 == 0;
        case KeyFunctionType::KeyboardFunction:  // device-side functions (FN, game mode, ...)
        case KeyFunctionType::Fire:
            return true;
        default:
            // The number is compared directly here, and any other type that has no case above
            // counts as unknown.
            return a.type == 0x16;  // the DPI shift, with its DPI in values 1 and 2
    }
}

TEST(DefaultDataTest, FilesAreInTheProgramsOwnLayout) {
    for (const char* name : {"mouse.Json", "keyboard.Json", "MousePad.Json", "HD.Json",
                             "default_light.json", "Language.config", "AudioFile.json"}) {
        // The emptiness check comes first, so a missing file is reported as such and not as a
        // parse or layout difference.
        const std::string bytes = ReadBytes(name);
        ASSERT_FALSE(bytes.empty()) << name;
        const Json::Value document = Parse(name);
        ASSERT_TRUE(document.isObject()) << name;
        // Styled layout (text as raw UTF-8), then one more line end, every line end stored as
        // CR LF.
        StyledJsonWriter writer;
        std::string expected;
        // The document is written out again and compared byte for byte with the file, so an edit
        // that changes only indentation or line ends fails too. Each line feed gets a carriage
        // return in front, including the one added at the end.
        for (char c : writer.Write(document) + "\n") {
            if (c == '\n') {
                expected += '\r';
            }
            expected += c;
        }
        EXPECT_EQ(bytes, expected) << name;
    }
}

TEST(DefaultDataTest, ProfilesAgreeWithTablesAndLightModes) {
    // The member is copied into a value of its own because the document that Parse returns is gone
    // after this statement; a reference into it would dangle.
    const Json::Value lights = Parse("default_light.json")["DefaultLightName"];
    ASSERT_TRUE(lights.isArray());
    // Seven lists are exactly what kProfiles uses. The check must be fatal, since the lists are
    // indexed from the profile rows further down.
    ASSERT_EQ(lights.size(), 7u);
    for (const auto& list : lights) {
        ASSERT_TRUE(list.isArray());
        ASSERT_FALSE(list.empty());
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(list[i]["LightName"].isString());
            EXPECT_TRUE(list[i]["visible"].isBool());
            EXPECT_TRUE(InRange(list[i]["value"], 0, 255));
        }
    }

    for (const auto& profile : kProfiles) {
        SCOPED_TRACE(profile.file);
        const Json::Value document = Parse(profile.file);
        EXPECT_TRUE(document["profilename"].isString());
        EXPECT_TRUE(document["profileUUID"].isString());
        const Json::Value& devices = document["Device"];
        ASSERT_TRUE(devices.isArray());
        ASSERT_EQ(devices.size(), static_cast<unsigned>(profile.sections));
        for (int s = 0; s < profile.sections; ++s) {
            SCOPED_TRACE(s);
            const Json::Value& section = devices[s];
            ASSERT_TRUE(section.isObject());

            const Json::Value& light = section["LightInfo"];
            ASSERT_TRUE(light.isObject());
            const Json::Value& modes = lights[profile.firstLightIndex + s];
            // This has to stop the test on failure, because the next line uses the number as an
            // index into the mode list. The selected mode must also be visible, whereas the old
            // mode only needs to exist.
            ASSERT_TRUE(InRange(light["SelectItem"], 0, static_cast<int>(modes.size()) - 1));
            EXPECT_TRUE(modes[light["SelectItem"].asInt()]["visible"].asBool());
            EXPECT_TRUE(InRange(light["OldLedmode"], 0, static_cast<int>(modes.size()) - 1));
            EXPECT_TRUE(InRange(light["Light"], 0, 4));
            EXPECT_TRUE(InRange(light["Speed"], 0, 4));
            EXPECT_TRUE(InRange(light["Fx"], 0, 1));
            EXPECT_TRUE(InRange(light["MultiColor"], 0, 1));
            for (const char* key : {"Red", "Green", "Blue", "ZZCCLedMode", "CustomGroup"}) {
                EXPECT_TRUE(InRange(light[key], 0, 255)) << key;
            }
            // The six members checked one by one and the five in the loop make eleven, so an extra
            // member fails here and a missing one fails its range check as well.
            EXPECT_EQ(light.size(), 11u);
            const Json::Value& audio = section["AudioLightInfo"];
            ASSERT_TRUE(audio.isObject());
            EXPECT_EQ(audio.size(), 9u);

            // "KeyList" is never null in a default section, or saves would be skipped.
            const Json::Value& keys = section["KeyList"];
            ASSERT_TRUE(keys.isArray());
            // Mouse pad and headset sections have no keys, but they still need an empty array here
            // rather than null.
            ASSERT_EQ(keys.size(), profile.keyCount);
            for (Json::ArrayIndex k = 0; k < keys.size(); ++k) {
                ASSERT_TRUE(IsInt(keys[k]["Assignment"])) << k;
                // A factory profile has nothing remapped, so the current and the default function
                // of each key are the same.
                EXPECT_EQ(keys[k]["Assignment"], keys[k]["DefaultAssignment"]) << k;
                const KeyAssignment a = UnpackAssignment(keys[k]["DefaultAssignment"].asInt64(),
                                                         static_cast<std::uint16_t>(k));
                // An assignment packs type, value 1 and value 2 into three bytes: 0x20001E is type
                // 0x20 with values 0 and 0x1E. Nothing may be stored above bit 23.
                EXPECT_EQ(keys[k]["DefaultAssignment"].asInt64() >> 24, 0) << k;
                EXPECT_TRUE(IsKnownAssignment(a))
                    << "key " << k << " type " << int(a.type) << " values " << int(a.value1) << " "
                    << int(a.value2);
            }
        }
    }
}

TEST(DefaultDataTest, MouseStagesAndSettings) {
    const Json::Value devices = Parse("mouse.Json")["Device"];
    for (const auto& section : devices) {
        const Json::Value& stages = section["DPIStages"];
        ASSERT_TRUE(stages["StageDPIs"].isArray());
        ASSERT_EQ(stages["StageDPIs"].size(), 6u);
        // On the stage list this member is the index of the current stage, 0 to 5 for six stages.
        // Inside a single stage the same name is a flag of 0 or 1.
        EXPECT_TRUE(InRange(stages["StageActive"], 0, 5));
        for (const auto& stage : stages["StageDPIs"]) {
            EXPECT_TRUE(InRange(stage["StageDPIX"], 50, 26000));
            EXPECT_TRUE(InRange(stage["StageDPIY"], 50, 26000));
            EXPECT_TRUE(InRange(stage["StageActive"], 0, 1));
        }
        const Json::Value& system = section["SystemStages"];
        // Only the count guards most of these members; the three lines below check ranges for the
        // few they name.
        EXPECT_EQ(system.size(), 18u);
        EXPECT_TRUE(InRange(system["ReportSelectItemUSB"], 0, 3));
        EXPECT_TRUE(InRange(system["ReceiverPower"], 0, 1));
        EXPECT_TRUE(InRange(system["KeyDelay"], 2, 50));
        EXPECT_TRUE(IsInt(section["ReportStages"]["StageActive"]));
    }
}

TEST(DefaultDataTest, HeadsetAndKeyboardMembers) {
    const Json::Value headset = Parse("HD.Json")["Device"][0];
    const Json::Value& audio = headset["SystemSetStages"];
    EXPECT_EQ(audio.size(), 8u);
    // The type can be 13, but the curve list below ends at index 12, so this number cannot index
    // the curves without a check of its own.
    EXPECT_TRUE(InRange(audio["EqType"], 0, 13));
    const Json::Value& curves = headset["EQHzValueInfo"];
    ASSERT_EQ(curves.size(), 13u);  // element 0 unused, then types 1 to 12
    for (const auto& curve : curves) {
        ASSERT_EQ(curve.size(), 10u);
        for (const auto& band : curve) {
            EXPECT_TRUE(IsInt(band["value"]));
        }
    }
    // Both custom lists must be present as arrays, though they may be empty.
    EXPECT_TRUE(headset["CustomEQNameInfo"].isArray());
    EXPECT_TRUE(headset["CustomEQHzValueInfo"].isArray());

    const Json::Value keyboard = Parse("keyboard.Json")["Device"][0];
    EXPECT_EQ(keyboard["SystemStages"].size(), 6u);
    EXPECT_TRUE(IsInt(keyboard["CustomLightMode"]["CustomLightModeGroupIndex"]));
}

TEST(DefaultDataTest, KeyboardKeyListIsTheFactoryLayout) {
    // Key i of the keyboard's list is the key drawn at key-button index i; its factory
    // function is the one the keyboard page finds the key's device position by.
    const char* const layout =
        "20 00 29, 20 00 3A, 20 00 3B, 20 00 3C, 20 00 3D, 20 00 3E, 20 00 3F, 20 00 40, "
        "20 00 41, 20 00 42, 20 00 43, 20 00 44, 20 00 45, 20 00 46, 20 00 47, 20 00 48, "
        "A0 1B 00, A0 24 00, 20 00 00, 20 00 00, 20 00 00, 20 00 35, 20 00 1E, 20 00 1F, "
        "20 00 20, 20 00 21, 20 00 22, 20 00 23, 20 00 24, 20 00 25, 20 00 26, 20 00 27, "
        "20 00 2D, 20 00 2E, 20 00 2A, 20 00 49, 20 00 4A, 20 00 4B, 20 00 53, 20 00 54, "
        "20 00 55, 20 00 56, 20 00 2B, 20 00 14, 20 00 1A, 20 00 08, 20 00 15, 20 00 17, "
        "20 00 1C, 20 00 18, 20 00 0C, 20 00 12, 20 00 13, 20 00 2F, 20 00 30, 20 00 31, "
        "20 00 4C, 20 00 4D, 20 00 4E, 20 00 5F, 20 00 60, 20 00 61, 20 00 32, 20 00 39, "
        "20 00 04, 20 00 16, 20 00 07, 20 00 09, 20 00 0A, 20 00 0B, 20 00 0D, 20 00 0E, "
        "20 00 0F, 20 00 33, 20 00 34, 20 00 28, 20 00 5C, 20 00 5D, 20 00 5E, 20 00 8A, "
        "20 00 8B, 20 00 90, 20 00 91, 20 00 88, 20 02 00, 20 00 1D, 20 00 1B, 20 00 06, "
        "20 00 19, 20 00 05, 20 00 11, 20 00 10, 20 00 36, 20 00 37, 20 00 38, 20 20 00, "
        "20 00 52, 20 00 59, 20 00 5A, 20 00 5B, 20 00 87, 20 00 89, 20 00 64, 20 00 85, "
        "20 00 00, 20 01 00, 20 08 00, 20 04 00, 20 00 2C, 20 40 00, A0 01 00, 20 00 65, "
        "20 10 00, 20 00 50, 20 00 51, 20 00 4F, 20 00 62, 20 00 63, 20 00 58, 20 00 57, "
        "D0 A2 01, D0 A2 02, D0 A2 03, D0 A2 04, D0 A2 05, 20 80 00";
    std::vector<std::uint32_t> expected;
    std::istringstream entries(layout);
    // Reading by blanks leaves the comma on the third part, so "29," is trimmed to "29"; the last
    // entry has none. The loop ends when no complete group of three is left.
    for (std::string type, value1, value2; entries >> type >> value1 >> value2;) {
        if (!value2.empty() && value2.back() == ',') {
            value2.pop_back();
        }
        // The entry 20 00 29 becomes 0x20 shifted by 16, 0 shifted by 8, and 0x29, together
        // 0x200029.
        expected.push_back(std::stoul(type, nullptr, 16) << 16 |
                           std::stoul(value1, nullptr, 16) << 8 | std::stoul(value2, nullptr, 16));
    }
    // This checks the text above rather than the file, so an entry lost while editing the layout
    // is reported before any key is compared.
    ASSERT_EQ(expected.size(), 126u);
    const Json::Value keys = Parse("keyboard.Json")["Device"][0]["KeyList"];
    ASSERT_EQ(keys.size(), expected.size());
    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i]["DefaultAssignment"].asUInt(), expected[i]) << i;
    }
}

TEST(DefaultDataTest, MouseKeyListFollowsTheKeyButtonNames) {
    // The first eight key buttons of every mouse page, by name, and the table row of that name.
    struct Key {
        // Table and text ids run in parallel: the row at which a name is found in the ids is also
        // its row in the table.
        std::span<const KeyAssignment> table;
        std::span<const wchar_t* const> textIds;
        const wchar_t* name;
    };
    // The position in this array is the index in the key list, so the order matters: key 0 is
    // forward, and the left button is key 1.
    const Key keysByIndex[] = {
        {MouseKeyTable, MouseKeyTextIds, L"mouse_key_forward"},
        {MouseKeyTable, MouseKeyTextIds, L"mouse_key_left"},
        {MouseKeyTable, MouseKeyTextIds, L"mouse_key_middle"},
        {MouseKeyTable, MouseKeyTextIds, L"mouse_key_right"},
        {MouseKeyTable, MouseKeyTextIds, L"mouse_key_back"},
        {DpiKeyTable, DpiKeyTextIds, L"mouse_key_DPI_add"},
        {DpiKeyTable, DpiKeyTextIds, L"mouse_key_DPI_sub"},
        {DpiKeyTable, DpiKeyTextIds, L"mouse_key_DPI_loop"},
    };
    for (const auto& section : Parse("mouse.Json")["Device"]) {
        const Json::Value& keys = section["KeyList"];
        for (Json::ArrayIndex i = 0; i < std::size(keysByIndex); ++i) {
            const Key& key = keysByIndex[i];
            size_t row = 0;
            // Building a std::wstring compares the text and not the two pointers. A name that is
            // not found leaves the row at the size of the id list, which the assertion below
            // refuses as long as the table has no more rows than names.
            while (row < key.textIds.size() && std::wstring(key.textIds[row]) != key.name) {
                ++row;
            }
            ASSERT_LT(row, key.table.size()) << i;
            EXPECT_EQ(UnpackAssignment(keys[i]["DefaultAssignment"].asInt64(), 0), key.table[row])
                << i;
        }
    }
}

TEST(DefaultDataTest, LanguageList) {
    const Json::Value languages = Parse("Language.config")["Language"];
    ASSERT_TRUE(languages.isArray());
    ASSERT_FALSE(languages.empty());
    std::set<int> ids;
    for (const auto& language : languages) {
        for (const char* key : {"Language_name", "Language_file", "Language_text"}) {
            EXPECT_TRUE(language[key].isString()) << key;
        }
        ASSERT_TRUE(IsInt(language["Language_ID"]));
        // The insertion reports false for an id already in the set, so two languages sharing one
        // id fail here.
        EXPECT_TRUE(ids.insert(language["Language_ID"].asInt()).second);
    }
}

}  // namespace
