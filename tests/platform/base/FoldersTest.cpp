/*
 * Checks where the program looks for its data, settings, temporary files and own folder, and how
 * paths turn into wide text and back. The folder tests steer the lookups through environment
 * variables set for one scope, so no case leaks into the next. The path tests compare exact bytes,
 * because a file name need not be valid UTF-8.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestFolder.h"
#include "platform/base/Folders.h"

using namespace platform;

TEST(Folders, XdgFoldersAreHonouredOnlyWhenAbsolute) {
    struct Case {
        const char* dataHome;    // nullptr: unset
        const char* configHome;  // nullptr: unset
        const char* expectedData;
        const char* expectedConfig;
    };
    for (const Case& c :
         {Case{"/x/data", "/x/config", "/x/data", "/x/config"},
          Case{nullptr, nullptr, "/home/u/.local/share", "/home/u/.config"},
          Case{"", "", "/home/u/.local/share", "/home/u/.config"},
          Case{"rel/data", "./config", "/home/u/.local/share", "/home/u/.config"}}) {
        // A fixed home makes the fallback paths predictable for unset, empty and relative values
        // alike.
        ScopedEnvironment home("HOME", "/home/u");
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(LocalAppDataFolder(), std::filesystem::path(c.expectedData));
        EXPECT_EQ(ConfigFolder(), std::filesystem::path(c.expectedConfig));
    }
}

TEST(Folders, PrivateTempFolderIsMadeWithMode0700AndRefusedWhenOthersCouldReachIt) {
    TestFolder folder;
    // The private folder is made inside the test's own folder, so the user's real one is never
    // touched.
    ScopedEnvironment tmp("TMPDIR", folder.Path().c_str());
    const auto expected = folder.Path() / ("ondrel-" + std::to_string(getuid()));

    ASSERT_EQ(PrivateTempFolder(), expected);
    struct stat info {};
    ASSERT_EQ(stat(expected.c_str(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so these must be clear
    // too.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(PrivateTempFolder(), expected);  // an existing private folder is used again

    // A folder that others can read is refused with an empty path.
    chmod(expected.c_str(), 0755);
    EXPECT_TRUE(PrivateTempFolder().empty());

    // Something planted under the name: a link to a private folder, or a file.
    std::filesystem::remove(expected);
    std::filesystem::create_directory(folder.Path() / "elsewhere");
    // The link's target has the right mode, so only the link itself can be the reason for the
    // refusal.
    chmod((folder.Path() / "elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(folder.Path() / "elsewhere", expected);
    EXPECT_TRUE(PrivateTempFolder().empty());
    // This removes the link and not the folder it points to, which frees the name for the file.
    std::filesystem::remove(expected);
    std::ofstream(expected) << "x";
    EXPECT_TRUE(PrivateTempFolder().empty());
}

TEST(Folders, WidePathsTurnBackslashesIntoSlashesAndNothingElse) {
    EXPECT_EQ(PathFromWide(L"skin\\XML\\Main.xml"), std::filesystem::path("skin/XML/Main.xml"));
    EXPECT_EQ(PathFromWide(L"/a b/\u6587.json"), std::filesystem::path("/a b/\xE6\x96\x87.json"));
    EXPECT_EQ(WideFromPath("/a b/\xE6\x96\x87.json"), L"/a b/\u6587.json");
}

TEST(Folders, EveryFileSystemPathComesBackFromItsWideTextAndShowsAsItsName) {
    struct Case {
        const char* what;
        std::string path;     // the file system's bytes
        std::wstring shown;   // its text for display
    };
    const Case cases[] = {
        {"backslash in a name", "/home/u/Game\\Mode.json", L"/home/u/Game\\Mode.json"},
        {"Latin-1 byte", "/home/u/Spiel\xE4.json", L"/home/u/Spiel\uFFFD.json"},
        {"cut UTF-8 sequence", "/tmp/\xE6\x96.mac", L"/tmp/\uFFFD\uFFFD.mac"},
        {"encoded surrogate", "/tmp/\xED\xB2\x80", L"/tmp/\uFFFD\uFFFD\uFFFD"},
        {"the stand-in itself", "/tmp/\xEF\x81\x9C.png", L"/tmp/\uFFFD\uFFFD\uFFFD.png"},
        {"plain UTF-8", "/home/u/\xE6\x96\x87 a=b's.png", L"/home/u/\u6587 a=b's.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring wide = WideFromPath(c.path);
        EXPECT_EQ(PathFromWide(wide).native(), c.path);
        EXPECT_EQ(PathTextForDisplay(wide), c.shown);
    }
    // The separators the system writes stay separators next to an escaped name.
    EXPECT_EQ(PathFromWide(WideFromPath("/home/u/a\\b") + L"\\c.json").native(), "/home/u/a\\b/c.json");
}

TEST(Folders, ProgramFolderCanBePointedElsewhere) {
    {
        ScopedEnvironment program("ONDREL_PROGRAM_DIR", "/opt/ondrel");
        EXPECT_EQ(ProgramFolder(), std::filesystem::path("/opt/ondrel"));
    }
    ScopedEnvironment program("ONDREL_PROGRAM_DIR", nullptr);
    // Without the variable the folder is the one that holds the running test program, so this
    // depends on the executable's name.
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "platform_base_tests"));
}
