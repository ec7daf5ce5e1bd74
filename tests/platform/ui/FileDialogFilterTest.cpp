// Filter texts of the file dialogs read into rows, and the extension a saved file takes.

#include <gtest/gtest.h>

#include "platform/ui/FileDialogFilter.h"

namespace platform::ui {
namespace {

// Names and patterns alternate between the bars, and the bars at the end add no empty row: the
// first text gives two rows, not three.
TEST(FileDialogFilter, RowsAreReadWithTheBlanksAroundNamesAndPatternsLeftOut) {
    const std::vector<FileDialogFilterRow> skin = ParseFileDialogFilter(L"(*.png) | *.png |(*.*)|*.*||");
    ASSERT_EQ(skin.size(), 2u);
    EXPECT_EQ(skin[0].description, L"(*.png)");
    EXPECT_EQ(skin[0].patterns, std::vector<std::wstring>{L"*.png"});
    EXPECT_EQ(skin[1].patterns, std::vector<std::wstring>{L"*.*"});

    // The semicolon after "*.json" would start a second pattern, but an empty pattern is dropped.
    const std::vector<FileDialogFilterRow> profile = ParseFileDialogFilter(L"Profile Files(*.json)|*.json;||");
    ASSERT_EQ(profile.size(), 1u);
    EXPECT_EQ(profile[0].patterns, std::vector<std::wstring>{L"*.json"});

    // Blanks around a pattern go as well, so " *.jpg " followed by two semicolons yields just
    // "*.jpg".
    const std::vector<FileDialogFilterRow> several = ParseFileDialogFilter(L"Pictures|*.png; *.jpg ;;|");
    ASSERT_EQ(several.size(), 1u);
    EXPECT_EQ(several[0].patterns, (std::vector<std::wstring>{L"*.png", L"*.jpg"}));
    EXPECT_TRUE(ParseFileDialogFilter(L"").empty());
}

TEST(FileDialogFilter, ANameSavedWithoutAnExtensionTakesTheShownFiltersOne) {
    const FileDialogFilterRow macros{L"Macro Files(*.mac)", {L"*.mac"}};
    const FileDialogFilterRow any{L"All", {L"*.*"}};
    struct Case {
        const wchar_t* typed;
        const FileDialogFilterRow* shown;
        const wchar_t* defaultExtension;
        const wchar_t* saved;
    };
    // A typed extension wins, then the shown filter's, then the default. "*.*" yields no extension
    // at either place, so "fire" stays as typed when both are "*.*" or no filter is shown. The dot
    // in "my.dir" belongs to a directory and does not count as an extension.
    const Case cases[] = {
        {L"/home/u/fire", &macros, L"*.*", L"/home/u/fire.mac"},
        {L"/home/u/fire.txt", &macros, L"*.*", L"/home/u/fire.txt"},
        {L"/home/u/my.dir/fire", &macros, L"*.*", L"/home/u/my.dir/fire.mac"},
        {L"/home/u/fire", &any, L"*.*", L"/home/u/fire"},
        {L"/home/u/fire", &any, L"png", L"/home/u/fire.png"},
        {L"/home/u/fire", nullptr, L"*.*", L"/home/u/fire"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithSaveExtension(c.typed, c.shown, c.defaultExtension), c.saved) << c.typed;
    }
    // A wildcard inside the extension gives nothing, since "p?g" could not be appended to a name.
    EXPECT_EQ(PatternExtension(L"*.p?g"), L"");
    EXPECT_EQ(PatternExtension(L"*.json"), L"json");
}

}  // namespace
}  // namespace platform::ui
