/*
 * Tests how the base profile class loads, edits and saves the JSON section of one device inside a
 * profile file shared by several devices. LoadDeviceSection picks the element of "Device" at the
 * device index, or takes it from the default profile, and keeps it in memory; getters and setters
 * then work on that section, and SaveProfile puts it back into the file at the profile path. The
 * saving tests therefore choose index and paths first, then load, change, save and read the file
 * again. Setters do not touch the disk, but a load alone may write when the section was missing.
 */
#include "ondrel/device_model/BasicProfiledata.h"

#include <gtest/gtest.h>

#include "ProfileTestFolder.h"
#include "platform/base/DebugOutput.h"

namespace {

class BasicProfiledataTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Root().empty());
        folder_.CopyDefault("mouse.Json", "DefaultData/mouse.Json");
        data_.SetDefaultProfilePath(folder_.Wide("DefaultData/mouse.Json"));
    }

    Json::Value DefaultSection(int index) const {
        return folder_.ReadJson("DefaultData/mouse.Json")["Device"][index];
    }

    ProfileTestFolder folder_;
    CBasicProfiledata data_;
};

// The load itself is expected to write: no SaveProfile is called here. Index 2 in a file with one
// device makes the array grow to three elements, with null in the gap at 1.
TEST_F(BasicProfiledataTest, MissingSectionIsTakenFromTheDefaultProfileAndStored) {
    Json::Value profile;
    profile["profilename"] = "Work";
    profile["profileUUID"] = "2025_02_03_04_05_06_007";
    profile["Device"][0]["KeyList"] = Json::arrayValue;
    profile["Device"][0]["Marker"] = "first device";
    folder_.WriteJson("user/p.Json", profile);

    data_.SetDeviceIndex(2);
    const Json::Value section = data_.LoadDeviceSection(folder_.Wide("user/p.Json"));
    EXPECT_EQ(section, DefaultSection(2));

    const Json::Value stored = folder_.ReadJson("user/p.Json");
    ASSERT_EQ(stored["Device"].size(), 3u);
    EXPECT_EQ(StyledText(stored["Device"][0]), StyledText(profile["Device"][0]));
    EXPECT_TRUE(stored["Device"][1].isNull());
    EXPECT_EQ(stored["Device"][2], DefaultSection(2));
    EXPECT_EQ(stored["profilename"], "Work");
    EXPECT_EQ(stored["profileUUID"], "2025_02_03_04_05_06_007");

    // A missing profile file becomes a file holding only "Device".
    data_.SetDeviceIndex(0);
    data_.LoadDeviceSection(folder_.Wide("user/new.Json"));
    const Json::Value created = folder_.ReadJson("user/new.Json");
    EXPECT_EQ(created.getMemberNames(), std::vector<std::string>{"Device"});
    EXPECT_EQ(created["Device"][0], DefaultSection(0));
}

TEST_F(BasicProfiledataTest, SaveReplacesOnlyThisDevicesElement) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    const Json::Value before = folder_.ReadJson("user/p.Json");

    data_.SetDeviceIndex(1);
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    // The record is read first and changed in two fields, because SetLightInfo writes the whole
    // record and a fresh one would also overwrite the other light settings.
    LightInfo light = data_.GetLightInfo();
    light.mode = 3;
    light.red = 12;
    data_.SetLightInfo(light);
    ASSERT_TRUE(data_.SaveProfile());

    const Json::Value after = folder_.ReadJson("user/p.Json");
    ASSERT_EQ(after["Device"].size(), before["Device"].size());
    for (Json::ArrayIndex i = 0; i < after["Device"].size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(StyledText(after["Device"][i]), StyledText(before["Device"][i])) << i;
        }
    }
    EXPECT_EQ(after["Device"][1]["LightInfo"]["SelectItem"], 3);
    EXPECT_EQ(after["Device"][1]["LightInfo"]["Red"], 12);
    EXPECT_EQ(after["profilename"], before["profilename"]);
}

// Both objects load before either saves, so data_ holds a view of the file from before the other's
// save. Its own save must start from the file as it is now and replace element 0 alone; writing
// back the document as loaded would undo the 4 stored for device 3.
TEST_F(BasicProfiledataTest, SectionsWrittenMeanwhileByAnotherDeviceSurvive) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    CBasicProfiledata other;
    other.SetDefaultProfilePath(folder_.Wide("DefaultData/mouse.Json"));
    data_.SetDeviceIndex(0);
    other.SetDeviceIndex(3);
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    other.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    other.LoadDeviceSection(other.GetProfilePath());

    LightInfo light{};
    light.mode = 4;
    other.SetLightInfo(light);
    ASSERT_TRUE(other.SaveProfile());
    light.mode = 2;
    data_.SetLightInfo(light);
    ASSERT_TRUE(data_.SaveProfile());

    const Json::Value after = folder_.ReadJson("user/p.Json");
    EXPECT_EQ(after["Device"][0]["LightInfo"]["SelectItem"], 2);
    EXPECT_EQ(after["Device"][3]["LightInfo"]["SelectItem"], 4);
}

// A section without "KeyList" can be loaded and edited in memory, but SaveProfile refuses it,
// returns false and names the member in the debug output. Bytes are compared rather than parsed
// JSON, so that even a change of layout would show.
TEST_F(BasicProfiledataTest, SaveWithoutKeyListLeavesTheFileUnchanged) {
    Json::Value profile;
    profile["Device"][0]["LightInfo"]["SelectItem"] = 1;
    folder_.WriteJson("user/p.Json", profile);
    const std::string bytes = folder_.ReadBytes("user/p.Json");

    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    data_.SetLightInfo(LightInfo{});
    data_.SetAudioLightInfo(AudioLightInfo{});
    platform::ScopedDebugCapture capture;
    EXPECT_FALSE(data_.SaveProfile());
    EXPECT_EQ(folder_.ReadBytes("user/p.Json"), bytes);
    EXPECT_NE(capture.Joined().find("KeyList"), std::string::npos);

    // An empty key list is a key list: the save writes.
    Json::Value withEmptyList = profile;
    withEmptyList["Device"][0]["KeyList"] = Json::arrayValue;
    folder_.WriteJson("user/p.Json", withEmptyList);
    data_.LoadDeviceSection(data_.GetProfilePath());
    EXPECT_TRUE(data_.GetKeyList().empty());
    EXPECT_TRUE(data_.SaveProfile());
    EXPECT_NE(folder_.ReadBytes("user/p.Json"), bytes);
}

TEST_F(BasicProfiledataTest, FileThatIsNotAProfileIsNeverReplaced) {
    // What a hand edit, another program or a broken disk may leave: the page works on the
    // default section, and neither the load nor a save overwrites the file.
    const std::string cases[] = {
        "{\"profilename\": \"Work\", \"Device\": [",  // cut short
        "[{\"Device\": []}]",                         // not an object
        "\"Work\"",
        std::string("\0{\"Device\": []}", 15),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        // Each round reuses data_, so a load must also replace the section left in memory by the
        // round before.
        folder_.WriteBytes("user/p.Json", bytes);
        data_.SetProfilePath(folder_.Wide("user/p.Json"));
        platform::ScopedDebugCapture capture;
        EXPECT_EQ(data_.LoadDeviceSection(data_.GetProfilePath()), DefaultSection(0));
        EXPECT_EQ(folder_.ReadBytes("user/p.Json"), bytes);
        data_.SetLightInfo(LightInfo{});
        EXPECT_FALSE(data_.SaveProfile());
        EXPECT_EQ(folder_.ReadBytes("user/p.Json"), bytes);
        EXPECT_NE(capture.Joined().find("is not a profile document"), std::string::npos);
    }

    // An empty file is a new profile, as a missing one is.
    folder_.WriteBytes("user/p.Json", "");
    data_.LoadDeviceSection(data_.GetProfilePath());
    EXPECT_EQ(folder_.ReadJson("user/p.Json")["Device"][0], DefaultSection(0));
}

// SaveDeviceSection takes the section and the target path directly. A folder that does not exist
// makes the write fail: the call returns false, reports it in the debug output and does not create
// the folder on the way.
TEST_F(BasicProfiledataTest, FailedSaveSaysSo) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    platform::ScopedDebugCapture capture;
    EXPECT_FALSE(data_.SaveDeviceSection(DefaultSection(0), folder_.Wide("missing/folder/p.Json")));
    EXPECT_NE(capture.Joined().find("save profile: writing"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_.Root() / "missing"));
}

TEST_F(BasicProfiledataTest, LightInfoReadsAndWrites) {
    Json::Value profile;
    Json::Value& light = profile["Device"][0]["LightInfo"];
    light["SelectItem"] = 2;
    light["Light"] = 3;
    light["Speed"] = 1;
    light["Fx"] = 1;
    light["MultiColor"] = true;
    light["Red"] = 300;  // low 8 bits: 44
    light["Green"] = 7;
    light["Blue"] = 8;
    light["ZZCCLedMode"] = 5;
    light["CustomGroup"] = 6;
    light["OldLedmode"] = 2;
    light["Unknown"] = 1;
    profile["Device"][0]["KeyList"] = Json::arrayValue;
    folder_.WriteJson("user/p.Json", profile);
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());

    LightInfo info = data_.GetLightInfo();
    EXPECT_EQ(info.mode, 2);
    EXPECT_EQ(info.multiColor, 1);
    EXPECT_EQ(info.red, 44);
    EXPECT_EQ(info.zzccMode, 5);
    EXPECT_EQ(info.customGroup, 6);
    EXPECT_EQ(info.previousMode, 2);

    // Bytes 8 to 10 are not stored; the rest round-trips, and "MultiColor" is written as 0/1.
    info.notStored[0] = 9;
    info.notStored[1] = 9;
    info.setFlag = 9;
    info.multiColor = 1;
    data_.SetLightInfo(info);
    ASSERT_TRUE(data_.SaveProfile());
    data_.LoadDeviceSection(data_.GetProfilePath());
    const LightInfo back = data_.GetLightInfo();
    LightInfo expected = info;
    expected.notStored[0] = expected.notStored[1] = expected.setFlag = 0;
    // Compares the raw bytes, which covers the whole record at once; this works as long as the
    // record has no padding, whose bytes memcmp would compare too.
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof(LightInfo)), 0);
    const Json::Value stored = folder_.ReadJson("user/p.Json")["Device"][0]["LightInfo"];
    EXPECT_EQ(stored.size(), 11u);  // "Unknown" replaced with the record's members
    // isIntegral tells the number 1 from the boolean true; asInt would give 1 for both.
    EXPECT_TRUE(stored["MultiColor"].isIntegral());
    EXPECT_EQ(stored["MultiColor"].asInt(), 1);

    // "MultiColor" of any non-zero integer reads as 1.
    profile["Device"][0]["LightInfo"]["MultiColor"] = 5;
    folder_.WriteJson("user/p.Json", profile);
    data_.LoadDeviceSection(data_.GetProfilePath());
    EXPECT_EQ(data_.GetLightInfo().multiColor, 1);
}

TEST_F(BasicProfiledataTest, AudioLightInfoRoundTrip) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    const AudioLightInfo info{3, 1, 2, 3, 4, 5, 6, 1, 0};
    data_.SetAudioLightInfo(info);
    ASSERT_TRUE(data_.SaveProfile());
    data_.LoadDeviceSection(data_.GetProfilePath());
    const AudioLightInfo back = data_.GetAudioLightInfo();
    EXPECT_EQ(std::memcmp(&back, &info, sizeof(info)), 0);
}

// An assignment is one number with the type from bit 16 up, value1 in bits 8 to 15 and value2 in
// bits 0 to 7: type 0x70 with the values 2 and 3 is 0x700203. keyCode is not part of that number;
// it comes back as the position in the list.
TEST_F(BasicProfiledataTest, KeyListDecodesAndWritesOnlyAssignments) {
    Json::Value profile;
    Json::Value& keys = profile["Device"][0]["KeyList"];
    keys[0]["Assignment"] = (0x70 << 16) | (2 << 8) | 3;
    keys[0]["DefaultAssignment"] = 0x100100;
    keys[1]["Assignment"] = 0x100200;
    keys[1]["DefaultAssignment"] = 0x100200;
    keys[2]["Assignment"] = 0x100400;
    keys[2]["DefaultAssignment"] = 0x100400;
    folder_.WriteJson("user/p.Json", profile);
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());

    std::vector<KeyListEntry> list = data_.GetKeyList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].current.type, 0x70);
    EXPECT_EQ(list[0].current.value1, 2);
    EXPECT_EQ(list[0].current.value2, 3);
    EXPECT_EQ(list[0].defaults.value1, 0x01);
    EXPECT_EQ(list[2].current.keyCode, 2);
    EXPECT_EQ(list[2].defaults.keyCode, 2);

    // Two entries written: the third item and every default stay as they were.
    list.resize(2);
    list[1].current = {0, 0x30, 0xCD, 0x00, 0};
    // The default gets values that differ from the stored ones on purpose: SetKeyList must ignore
    // them, so 0x100200 is still in the file below.
    list[1].defaults = {0, 0x99, 0x99, 0x99, 0};
    data_.SetKeyList(list);
    ASSERT_TRUE(data_.SaveProfile());
    const Json::Value stored = folder_.ReadJson("user/p.Json")["Device"][0]["KeyList"];
    EXPECT_EQ(stored[0]["Assignment"], 0x700203);
    EXPECT_EQ(stored[1]["Assignment"], 0x30CD00);
    EXPECT_EQ(stored[1]["DefaultAssignment"], 0x100200);
    EXPECT_EQ(stored[2]["Assignment"], 0x100400);

    // A longer list extends the array with items holding only "Assignment".
    list.resize(4);
    list[3].current = {0, 0x13, 1, 0, 0};
    data_.SetKeyList(list);
    ASSERT_TRUE(data_.SaveProfile());
    const Json::Value extended = folder_.ReadJson("user/p.Json")["Device"][0]["KeyList"];
    ASSERT_EQ(extended.size(), 4u);
    EXPECT_EQ(extended[3].getMemberNames(), std::vector<std::string>{"Assignment"});
}

// The device table holds three bytes a row (type, value1, value2), so row 5 starts at byte 15, and
// the map gives the row for a key position. The device list has the length and the defaults of the
// key list, but takes the current assignment of a mapped position from its row.
TEST_F(BasicProfiledataTest, DeviceKeyListTakesMappedPositionsFromTheDeviceTable) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.LoadDeviceSection(data_.GetProfilePath());
    std::uint8_t table[CBasicProfiledata::kDeviceKeyTableBytes] = {};
    table[0] = 0x10;  // row 0: right button
    table[1] = 0x02;
    table[3 * 5] = 0x30;  // row 5: play/pause
    table[3 * 5 + 1] = 0xCD;
    data_.SetDeviceKeyTable(table);
    // Six map entries: positions 0 to 5 are looked at. Positions 1 and 5 are not in the map
    // (row 0); rows outside the table (170, -4) are skipped.
    std::map<int, int> map{{0, 5}, {2, 170}, {3, -4}, {4, 0}, {20, 3}, {21, 3}};
    // Keys 20 and 21 are there for the count alone: they bring the map to six entries, and the
    // count, not the keys, sets how many positions are looked at.
    data_.SetKeyIndexMap(map);
    const std::vector<KeyListEntry> plain = data_.GetKeyList();
    const std::vector<KeyListEntry> device = data_.GetDeviceKeyList();
    ASSERT_EQ(device.size(), plain.size());
    EXPECT_EQ(device[0].current, (KeyAssignment{0, 0x30, 0xCD, 0, 0}));
    EXPECT_EQ(device[1].current, (KeyAssignment{0, 0x10, 0x02, 0, 0}));
    EXPECT_EQ(device[2].current, plain[2].current);
    EXPECT_EQ(device[3].current, plain[3].current);
    EXPECT_EQ(device[4].current, (KeyAssignment{0, 0x10, 0x02, 0, 0}));
    EXPECT_EQ(device[5].current, (KeyAssignment{0, 0x10, 0x02, 0, 0}));  // missing: row 0
    EXPECT_EQ(device[0].defaults, plain[0].defaults);
    // The key list itself is not changed.
    EXPECT_EQ(data_.GetKeyList()[0].current, plain[0].current);

    // A map longer than the list changes only the positions the list has.
    std::map<int, int> longMap;
    // 40 has to stay at or above the number of keys in the default section, or the last entries
    // would keep their own assignment and fail the loop below.
    for (int position = 0; position < 40; ++position) {
        longMap[position] = 5;
    }
    data_.SetKeyIndexMap(longMap);
    const std::vector<KeyListEntry> all = data_.GetDeviceKeyList();
    ASSERT_EQ(all.size(), plain.size());
    for (const KeyListEntry& entry : all) {
        EXPECT_EQ(entry.current, (KeyAssignment{0, 0x30, 0xCD, 0, 0}));
    }
}

// Each section carries its own index as "Marker", so the loaded section tells which index was in
// force.
TEST_F(BasicProfiledataTest, DeviceIndexOutsideTheDeviceListIsRefused) {
    Json::Value profile;
    for (int i = 0; i <= CBasicProfiledata::kMaxDeviceIndex; ++i) {
        profile["Device"][i]["KeyList"] = Json::arrayValue;
        profile["Device"][i]["Marker"] = i;
    }
    folder_.WriteJson("user/p.Json", profile);
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    const int last = CBasicProfiledata::kMaxDeviceIndex;
    struct Case {
        int set;
        int used;
    };
    // The order matters: the first case sets 2, and the three refused values after it must leave
    // that 2 in place. The last two cases show that both ends of the range are accepted.
    for (const Case& c : {Case{2, 2}, Case{-1, 2}, Case{last + 1, 2}, Case{1000000, 2},
                          Case{last, last}, Case{0, 0}}) {
        data_.SetDeviceIndex(c.set);
        EXPECT_EQ(data_.LoadDeviceSection(data_.GetProfilePath())["Marker"], c.used) << c.set;
    }
}

// An empty path is ignored by both profile path setters but taken by SetConfigPath, which clears
// the path.
TEST_F(BasicProfiledataTest, PathSetters) {
    data_.SetProfilePath(L"a.Json");
    data_.SetProfilePath(L"");
    EXPECT_EQ(data_.GetProfilePath(), L"a.Json");
    // The default profile path set by the fixture survives an empty one.
    data_.SetDefaultProfilePath(L"");
    data_.SetDeviceIndex(1);
    // The file does not exist, so the section can come only from the default profile: this shows
    // that its path is still set.
    EXPECT_EQ(data_.LoadDeviceSection(folder_.Wide("user/new.Json")), DefaultSection(1));
    data_.SetConfigPath(L"c.config");
    data_.SetConfigPath(L"");
    EXPECT_EQ(data_.GetConfigPath(), L"");
}

// The mode of the light record picks an entry of the configuration's light list, counted from 0,
// and the Guid of that entry names a .light file next to the configuration. LoadConfig has to run
// first, or there is no list to pick from.
TEST_F(BasicProfiledataTest, CustomLightEffectsComeFromTheConfigurationsFolder) {
    folder_.CopyDefault("mouse.Json", "user/p.Json");
    data_.SetProfilePath(folder_.Wide("user/p.Json"));
    data_.SetConfigPath(folder_.Wide("user/ulmor_light.config"));
    data_.LoadDeviceSection(data_.GetProfilePath());

    // No configuration loaded: nothing.
    EXPECT_TRUE(data_.GetCustomLightEffects().empty());

    Json::Value config;
    config["LightInfo"][0][0]["LightName"] = "Mine";
    config["LightInfo"][0][0]["Guid"] = "2025_02_03_04_05_06_007";
    // Points at outside.light one folder up, which the test really writes; an empty result then
    // means the Guid was refused, not that the file was missing.
    config["LightInfo"][0][1]["Guid"] = "../outside";
    config["LightInfo"][0][2]["Guid"] = "/etc/passwd";
    folder_.WriteJson("user/ulmor_light.config", config);
    Json::Value effects;
    effects["LEDEffectList"][0]["LEDREGMode"] = 3;
    // 511 is 0x1FF and reads back as 255, while the negative time below keeps its sign.
    effects["LEDEffectList"][0]["red"] = 511;
    effects["LEDEffectList"][0]["Time"] = -20;
    effects["LEDEffectList"][0]["Cyle"] = 4;
    effects["LEDEffectList"][1]["LEDBrightness"] = 2;
    folder_.WriteJson("user/2025_02_03_04_05_06_007.light", effects);
    folder_.WriteJson("outside.light", effects);
    ASSERT_FALSE(data_.LoadConfig(data_.GetConfigPath()).isNull());

    LightInfo light = data_.GetLightInfo();
    light.mode = 0;
    data_.SetLightInfo(light);
    const std::vector<LedEffect> list = data_.GetCustomLightEffects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mode, 3);
    EXPECT_EQ(list[0].red, 255);
    EXPECT_EQ(list[0].time, -20);
    EXPECT_EQ(list[0].cycle, 4);
    EXPECT_EQ(list[1].brightness, 2);

    // A Guid that is not a time id is refused; a selection beyond the list gives nothing.
    for (std::uint8_t mode : {1, 2, 3, 200}) {
        // Modes 1 and 2 pick the two refused Guids; 3 is the first index past the three entries
        // and 200 is far beyond.
        light.mode = mode;
        data_.SetLightInfo(light);
        EXPECT_TRUE(data_.GetCustomLightEffects().empty()) << int(mode);
    }
}

}  // namespace
