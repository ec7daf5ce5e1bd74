/*
 * Tests what the mouse, keyboard and headset profile classes add to the base class, each against a
 * one-device profile in a test folder. LoadSection writes the section a case needs and loads it;
 * the test then reads or sets values and, where storage matters, saves and reads the file again.
 * Some getters also write: asked for colours or a preset curve that was never saved, they put
 * zeros into the section in memory, and the next SaveProfile stores them. The last test covers
 * WrapStep and ZeroBytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProfileTestFolder.h"
#include "ondrel/device_model/Hs6533Profiledata.h"
#include "ondrel/device_model/KeyboardProfiledata.h"
#include "ondrel/device_model/MouseProfiledata.h"
#include "ondrel/device_model/WrapStep.h"

namespace {

// Loads a section from a one-device profile written for the case; a section without a key
// list gets an empty one, so that saves write.
template <typename Data>
void LoadSection(Data& data, const ProfileTestFolder& folder,
                 const Json::Value& section = Json::Value(Json::objectValue)) {
    Json::Value profile;
    profile["Device"][0] = section;
    if (!section.isMember("KeyList")) {
        profile["Device"][0]["KeyList"] = Json::arrayValue;
    }
    folder.WriteJson("p.Json", profile);
    data.SetProfilePath(folder.Wide("p.Json"));
    data.LoadDeviceSection(data.GetProfilePath());
}

// Builds DPI values that show their origin: 100 * (count * 10 + i) gives 6000 to 6500 for six
// stages and 4000 to 4300 for four, so a test can tell which profile a stage came from.
Json::Value Stages(int count) {
    Json::Value dpi;
    dpi["StageActive"] = 1;
    for (int i = 0; i < count; ++i) {
        Json::Value& stage = dpi["StageDPIs"][i];
        stage["StageActive"] = 1;
        stage["StageXY"] = 0;
        stage["StageDPIX"] = 100 * (count * 10 + i);
        stage["StageDPIY"] = 100 * (count * 10 + i);
        stage["StageColorR"] = i;
        stage["StageColorG"] = 0;
        stage["StageColorB"] = 0;
    }
    return dpi;
}

// Low byte first: 0x90 and 0x65 give 0x6590, which is 26000.
int DpiX(const DpiStage& stage) {
    return stage.dpiX[0] | stage.dpiX[1] << 8;
}

TEST(MouseProfiledataTest, FewerStagesKeepTheLaterStagesOfAnEarlierProfile) {
    ProfileTestFolder folder;
    CMouseProfiledata data;
    Json::Value section;
    section["DPIStages"] = Stages(6);
    LoadSection(data, folder, section);
    ASSERT_EQ(data.GetDPIStages().size(), 6u);
    section["DPIStages"] = Stages(4);
    section["DPIStages"]["StageActive"] = 3;
    // The same data object has to be loaded a second time, since the stages that survive are held
    // by the object and are not in the new file.
    LoadSection(data, folder, section);
    const std::vector<DpiStage> stages = data.GetDPIStages();
    ASSERT_EQ(stages.size(), 6u);
    EXPECT_EQ(DpiX(stages[0]), 4000);
    EXPECT_EQ(DpiX(stages[3]), 4300);
    EXPECT_EQ(DpiX(stages[4]), 6400);  // from the six-stage profile
    EXPECT_EQ(DpiX(stages[5]), 6500);
    EXPECT_EQ(data.GetActiveStage(), 3);
}

TEST(MouseProfiledataTest, DpiValuesAreLittleEndianAndRoundTrip) {
    ProfileTestFolder folder;
    CMouseProfiledata data;
    Json::Value section;
    section["DPIStages"] = Stages(1);
    section["DPIStages"]["StageDPIs"][0]["StageDPIX"] = 26000;
    LoadSection(data, folder, section);
    std::vector<DpiStage> stages = data.GetDPIStages();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].dpiX[0], 0x90);
    EXPECT_EQ(stages[0].dpiX[1], 0x65);
    data.SetDPIStages(stages);
    data.SetActiveStage(0);
    ASSERT_TRUE(data.SaveProfile());
    const Json::Value stored = folder.ReadJson("p.Json")["Device"][0]["DPIStages"];
    EXPECT_EQ(stored["StageDPIs"][0]["StageDPIX"], 26000);
    EXPECT_EQ(stored["StageActive"], 0);
}

TEST(MouseProfiledataTest, SystemSettingsRoundTripExceptUnstoredAndFlagFields) {
    ProfileTestFolder folder;
    CMouseProfiledata data;
    LoadSection(data, folder);
    EXPECT_EQ(data.GetSystemStages().field[0], 0);  // no "SystemStages": zeros

    MouseSystemSettings settings{};
    for (int i = 0; i < 20; ++i) {
        settings.field[i] = static_cast<std::uint16_t>(100 + i);
    }
    data.SetSystemStages(settings);
    ASSERT_TRUE(data.SaveProfile());
    data.LoadDeviceSection(data.GetProfilePath());
    const MouseSystemSettings back = data.GetSystemStages();
    for (int i = 0; i < 20; ++i) {
        // Field 7 is not stored and reads as 0; fields 10 and 11 are flags, so 110 and 111 come
        // back as 1; the others keep 100 + i.
        const int expected = i == 7 ? 0 : (i == 10 || i == 11) ? 1 : 100 + i;
        EXPECT_EQ(back.field[i], expected) << i;
    }
    const Json::Value stored = folder.ReadJson("p.Json")["Device"][0];
    // Of the 20 fields, 7 is dropped and 5 goes to "ReportStages", where it shows up as 105; that
    // leaves 18 members.
    EXPECT_EQ(stored["SystemStages"].size(), 18u);
    EXPECT_EQ(stored["ReportStages"]["StageActive"], 105);

    // "SensorLif": true and 5 both read as 1.
    for (const Json::Value& flag : {Json::Value(true), Json::Value(5)}) {
        Json::Value section;
        section["SystemStages"]["SensorLif"] = flag;
        LoadSection(data, folder, section);
        EXPECT_EQ(data.GetSystemStages().field[10], 1);
    }
}

TEST(KeyboardProfiledataTest, UnsavedGroupGivesZerosAndStoresThem) {
    ProfileTestFolder folder;
    CKeyboardProfiledata data;
    LoadSection(data, folder);
    // Asking for group 2 in a section without colours makes the array grow to three groups and
    // fills group 2 with six zero colours, in memory until the save below.
    const std::vector<CustomLightColor> colors = data.GetCustomLightColors(2, 6);
    ASSERT_EQ(colors.size(), 6u);
    for (const auto& c : colors) {
        EXPECT_EQ(c.red | c.green | c.blue | c.alpha, 0);
    }
    ASSERT_TRUE(data.SaveProfile());
    const Json::Value stored =
        folder.ReadJson("p.Json")["Device"][0]["CustomLightMode"]["LightColorInfo"];
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(stored[2].size(), 6u);
    EXPECT_EQ(stored[2][5]["Alpha"], 0);

    // Saved colours come back (low 8 bits), and a shorter group is padded with zeros.
    data.SetCustomLightColors({{1, 2, 3, 4}, {5, 6, 7, 8}}, 1);
    data.SetCustomLightGroup(1);
    const std::vector<CustomLightColor> back = data.GetCustomLightColors(1, 3);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].green, 6);
    EXPECT_EQ(back[2].red, 0);
    EXPECT_EQ(data.GetCustomLightGroup(), 1);
    // Refused group and count change nothing.
    EXPECT_TRUE(data.GetCustomLightColors(-1, 6).empty());
    EXPECT_TRUE(data.GetCustomLightColors(0, 100000).empty());
}

TEST(KeyboardProfiledataTest, SystemSettingsRoundTrip) {
    ProfileTestFolder folder;
    CKeyboardProfiledata data;
    Json::Value section;
    section["SystemStages"]["Repeat"] = 0x12345;  // 16 bits kept
    LoadSection(data, folder, section);
    EXPECT_EQ(data.GetSystemStages().repeat, 0x2345);
    const KeyboardSystemSettings settings{1, 2, 3, 4, 5, 6};
    data.SetSystemStages(settings);
    const KeyboardSystemSettings back = data.GetSystemStages();
    EXPECT_EQ(std::memcmp(&back, &settings, sizeof(settings)), 0);
}

// Types 1 to 12 have a curve each. 0 and values above 13 stand for type 1, while 13 is refused:
// setting it does nothing, reading it gives an empty list, and neither creates "EQHzValueInfo".
TEST(Hs6533ProfiledataTest, EqualiserTypeMapping) {
    ProfileTestFolder folder;
    CHs6533Profiledata data;
    LoadSection(data, folder);
    const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    data.SetEQPresetValues(13, values);
    EXPECT_TRUE(data.GetEQPresetValues(13).empty());
    ASSERT_TRUE(data.SaveProfile());
    EXPECT_FALSE(folder.ReadJson("p.Json")["Device"][0].isMember("EQHzValueInfo"));

    data.SetEQPresetValues(0, values);
    EXPECT_EQ(data.GetEQPresetValues(1), values);
    data.SetEQPresetValues(20, std::vector<int>(10, -3));
    EXPECT_EQ(data.GetEQPresetValues(1), std::vector<int>(10, -3));
    EXPECT_EQ(data.GetEQPresetValues(-1), std::vector<int>(10, -3));  // 0xFFFFFFFF: above 13
    data.SetEQPresetValues(12, values);
    EXPECT_EQ(data.GetEQPresetValues(12), values);
    // A curve never saved reads as zeros and stores them.
    EXPECT_EQ(data.GetEQPresetValues(5), std::vector<int>(10, 0));
    ASSERT_TRUE(data.SaveProfile());
    const Json::Value stored = folder.ReadJson("p.Json")["Device"][0]["EQHzValueInfo"];
    EXPECT_EQ(stored[5].size(), 10u);
    EXPECT_EQ(stored[12][9]["value"], 10);
    // Fewer than ten values are refused.
    data.SetEQPresetValues(12, {1, 2});
    EXPECT_EQ(data.GetEQPresetValues(12), values);
}

TEST(Hs6533ProfiledataTest, CustomEqualisers) {
    ProfileTestFolder folder;
    CHs6533Profiledata data;
    LoadSection(data, folder);

    data.SetCustomEQNames({});
    ASSERT_TRUE(data.SaveProfile());
    const Json::Value afterEmpty = folder.ReadJson("p.Json")["Device"][0];
    // A missing member would read as null as well, so isMember is checked first to show that the
    // empty list was stored as null.
    EXPECT_TRUE(afterEmpty.isMember("CustomEQNameInfo"));
    EXPECT_TRUE(afterEmpty["CustomEQNameInfo"].isNull());

    data.SetCustomEQNames({L"Bass", L"Stimme ü"});
    EXPECT_EQ(data.GetCustomEQNames(), (std::vector<std::wstring>{L"Bass", L"Stimme ü"}));
    const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    data.SetCustomEQValues(1, values);
    EXPECT_EQ(data.GetCustomEQValues(1), values);
    // An index never saved, a negative one and a huge one read as ten zeros, unlike the refused
    // preset type 13, which gives an empty list.
    EXPECT_EQ(data.GetCustomEQValues(0), std::vector<int>(10, 0));
    EXPECT_EQ(data.GetCustomEQValues(-1), std::vector<int>(10, 0));
    EXPECT_EQ(data.GetCustomEQValues(1000000), std::vector<int>(10, 0));

    // Equaliser type 13 is kept as a setting here, although it has no preset curve.
    data.SetSystemSetStages(1, 2, 13, 1, 1, 75, 0, 40);
    const HeadsetSystemSettings audio = data.GetSystemSetStages();
    EXPECT_EQ(audio.eqType, 13);
    EXPECT_EQ(audio.micInValue, 75);
    EXPECT_EQ(audio.micMonitorValue, 40);
}

// A step up that reaches count gives 0 and a step down past 0 gives count - step, not the
// remainder: 190 + 5 = 195 gives 0 rather than 3, and 2 - 5 gives 192 - 5 = 187 rather than 189.
TEST(WrapStepTest, StepsWrapWithinCount) {
    struct Case {
        std::uint8_t up, count, current, step, next;
    };
    const Case cases[] = {
        {1, 192, 190, 5, 0}, {0, 192, 2, 5, 187}, {1, 192, 191, 1, 0}, {0, 192, 0, 1, 191},
        {1, 192, 10, 1, 11}, {0, 192, 10, 1, 9},  {1, 4, 3, 1, 0},     {0, 4, 0, 1, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapStep(c.up, c.count, c.current, c.step), c.next)
            << int(c.up) << " " << int(c.current) << " " << int(c.step);
    }
    std::uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ZeroBytes(buffer, 5);
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(buffer[5], 6);
    // Passes if the call returns: a null pointer is skipped even with a length of 5.
    ZeroBytes(nullptr, 5);
}

}  // namespace
