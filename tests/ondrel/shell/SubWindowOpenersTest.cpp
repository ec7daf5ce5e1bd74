// What the openers hand the settings window, where it opens, and the audio document written
// back after the music-style window.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ondrel/shell/SubWindowOpeners.h"
#include "platform/base/Folders.h"

namespace {

// Only the version and the name differ between rows, so the checks can tell the rows apart by
// name.
DriverCatalogEntry Row(int version, std::wstring name) {
    return DriverCatalogEntry{1, 2, version, L"b", L"c", L"m", std::move(name), L""};
}

TEST(SettingsRows, RowsWithoutAVersionAreLeftOutAndAnUnusableOneIsHandedOverAsZero) {
    // Version 0 drops row b, so c moves up to index 1. 0xCE54 is unusable but not 0 on entry, so c
    // stays in the list with 0 in its place.
    std::vector<DriverCatalogEntry> rows = {Row(0x108, L"a"), Row(0, L"b"), Row(0xCE54, L"c"), Row(111, L"AP")};
    const std::vector<DriverCatalogEntry> shown = RowsForSettingsWindow(rows);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].displayName, L"a");
    EXPECT_EQ(shown[0].versionNumber, 0x108);
    EXPECT_EQ(shown[1].displayName, L"c");
    EXPECT_EQ(shown[1].versionNumber, 0);
    EXPECT_EQ(shown[2].displayName, L"AP");
    // The kept row holds 0 from then on, so the next window leaves it out.
    EXPECT_EQ(rows[2].versionNumber, 0);
    EXPECT_EQ(RowsForSettingsWindow(rows).size(), 2u);
}

TEST(SettingsRows, SidePositionIsScaledWithTheMainWindow) {
    const platform::ui::RECT main{100, 50, 900, 622};
    const platform::ui::POINT at96 = SettingsSidePosition(main, 630, 1.0);
    EXPECT_EQ(at96.x, 900 - 630 - 30);
    EXPECT_EQ(at96.y, 50 + 60);
    // The width arrives already scaled, while the margins of 30 and 60 are multiplied by the
    // scale. Here x is 900 - 945 - 45 = -90: it is not held at the main window's left edge or at
    // zero.
    const platform::ui::POINT at144 = SettingsSidePosition(main, 945, 1.5);
    EXPECT_EQ(at144.x, 900 - 945 - 45);
    EXPECT_EQ(at144.y, 50 + 90);
}

TEST(StageColour, AStageBeyondTheListExtendsItFirst) {
    std::vector<DpiStage> stages(4, DpiStage{1, 0, {0x20, 0x03}, {0x20, 0x03}, 9, 9, 9});
    // Index 5 in a list of four makes six stages: 4 fills the gap as inactive and 5 takes the
    // colour.
    SetStageColour(stages, 5, 0xFF0099FFu);
    ASSERT_EQ(stages.size(), 6u);
    EXPECT_EQ(stages[5].red, 0x00);
    EXPECT_EQ(stages[5].green, 0x99);
    EXPECT_EQ(stages[5].blue, 0xFF);
    EXPECT_EQ(stages[4].active, 0);
    EXPECT_EQ(stages[0].red, 9);
    SetStageColour(stages, 1, 0x00123456u);
    EXPECT_EQ(stages[1].red, 0x12);
    EXPECT_EQ(stages[1].dpiX[1], 0x03);
    // Neither index may change the size; 256 in particular must not grow the list to 257 stages.
    SetStageColour(stages, -1, 0);
    SetStageColour(stages, 256, 0);
    EXPECT_EQ(stages.size(), 6u);
}

TEST(AudioDocument, OnlyDeviceIsReplacedAndAMissingFileGetsOnlyDevice) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ondrel-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = platform::WideFromPath(folder / "AudioFile.json");
    Json::Value device;
    device["Style"] = 2;

    ASSERT_EQ(SaveAudioDocument(path, device), 0);
    std::ifstream first(folder / "AudioFile.json", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}),
              "{\r\n   \"Device\" : {\r\n      \"Style\" : 2\r\n   }\r\n}\r\n\r\n");

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // save reads it. Device starts as a number here, to show that it is replaced whole and not
    // merged.
    std::ofstream(folder / "AudioFile.json", std::ios::binary) << R"({"Device": 1, "Keep": "yes"})";
    ASSERT_EQ(SaveAudioDocument(path, device), 0);
    std::ifstream second(folder / "AudioFile.json", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}),
              "{\r\n   \"Device\" : {\r\n      \"Style\" : 2\r\n   },\r\n   \"Keep\" : \"yes\"\r\n}\r\n\r\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
