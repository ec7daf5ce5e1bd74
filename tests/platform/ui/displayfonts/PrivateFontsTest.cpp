/*
 * Checks loading, lookup and removal of the private fonts, and text measuring with them, against
 * the staged font files and against deliberately bad ones. The loaded fonts outlive a single call,
 * so the fixture removes them before and after each test. Tests that need fonts load them first
 * and then query families or measure text.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/ui/TFontInfo.h"
#include "platform/ui/displayfonts/PrivateFonts.h"
#include "platform/ui/displayfonts/TextMeasure.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;

class PrivateFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemovePrivateFonts();
        folder_ = fs::temp_directory_path() /
                  ("private-fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The path can repeat between runs, so leftovers of a run that ended before TearDown go
        // first.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Font");
    }
    void TearDown() override {
        RemovePrivateFonts();
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(PrivateFontsTest, EveryShippedFileLoadsAndItsFamiliesAreOurs) {
    const fs::path stage = ONDREL_STAGE_DIR;
    for (std::string_view file : PrivateFontFiles()) {
        EXPECT_TRUE(fs::is_regular_file(stage / file)) << file << " is not staged";
    }
    // Equality with the table's size makes a single file that fails to load fail the test.
    EXPECT_EQ(LoadPrivateFonts(stage), static_cast<int>(PrivateFontFiles().size()));
    for (const char* family : {"Noto Sans", "noto sans", "Noto Sans Thai", "Noto Sans CJK SC"}) {
        EXPECT_TRUE(IsPrivateFontFamily(family)) << family;
    }
    EXPECT_FALSE(IsPrivateFontFamily("No Such Face"));
    RemovePrivateFonts();
    EXPECT_FALSE(IsPrivateFontFamily("Noto Sans"));
}

TEST_F(PrivateFontsTest, MissingEmptyOrOddFilesAreLeftOutQuietly) {
    EXPECT_EQ(LoadPrivateFonts(folder_ / "no-such-folder"), 0);
    // A zero-byte file, a folder and garbage under the names of the table.
    const auto files = PrivateFontFiles();
    // The temporary stream opens and closes at once, which leaves a file of zero bytes.
    std::ofstream(folder_ / files[0]);
    fs::create_directories(folder_ / files[1]);
    std::ofstream(folder_ / files[2]) << "not a font at all";
    EXPECT_EQ(LoadPrivateFonts(folder_), 0);
    EXPECT_FALSE(IsPrivateFontFamily("Noto Sans"));
}

TEST_F(PrivateFontsTest, MeasuresMixedScriptsWithTheShippedFonts) {
    ASSERT_GT(LoadPrivateFonts(ONDREL_STAGE_DIR), 0);
    TextMeasure measure;
    TFontInfo font;
    font.sFontName = L"Noto Sans";
    font.iScaledSize = 12;
    for (const wchar_t* text : {L"Profile 1", L"配置名称", L"ภาษาไทย", L"回报率 1000 Hz"}) {
        EXPECT_TRUE(measure.HasAllGlyphs(text, font));
    }
    // A private-use character has no glyph in any font.
    EXPECT_FALSE(measure.HasAllGlyphs(L"\xE000", font));

    const SIZE small = measure.Measure(L"Polling rate", font);
    font.iScaledSize = 18;
    // The same TextMeasure serves both sizes, so a result kept from size 12 would fail the
    // comparisons below.
    const SIZE large = measure.Measure(L"Polling rate", font);
    EXPECT_GT(small.cx, 0);
    // Going from 12 to 18 scales by 1.5; the 4/3 bound leaves room for rounding. A width of 60
    // must grow past 80, where exact scaling gives 90.
    EXPECT_GT(large.cx, small.cx * 4 / 3);
    EXPECT_GT(large.cy, small.cy);
    // Wrapped into a narrow box the text takes more lines.
    const SIZE wrapped = measure.Measure(L"Polling rate", font, large.cx / 2);
    EXPECT_LE(wrapped.cx, large.cx / 2);
    // large.cy is the height of one unwrapped line at size 18, so twice that means at least two
    // lines.
    EXPECT_GE(wrapped.cy, large.cy * 2);
}

}  // namespace
}  // namespace platform::ui

// The font and text libraries keep process-wide caches until the process ends; the leak
// checker of sanitizer builds would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\n"
           "leak:libcairo\nleak:libfreetype\n";
}
// Keeps the leak checker from listing the suppressions it matched at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
