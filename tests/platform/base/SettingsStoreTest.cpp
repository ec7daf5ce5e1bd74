/*
 * Tests a registry-like store of keys and typed values kept in one JSON file. Keys are
 * backslash-separated paths that have to be created before values can be written under them, and
 * names match without regard to case. Several tests open a second store on the same path, which
 * shows what really reached the file. The table feeds damaged files to the store and checks that
 * they read as missing data and are repaired by the next write. Failures come back as result
 * codes, and output parameters then keep their old contents.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "TestFolder.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/SettingsStore.h"

using namespace platform;

namespace {

const std::wstring kAppKey = L"SOFTWARE\\BRENVO Gaming Mouse Driver";
// The first part is spelled "Software" here and "SOFTWARE" in the other key. As names match
// without case, both keys lie under the same parent.
const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BRENVO Gaming Mouse Driver";

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

TEST(SettingsStore, ValuesSurviveInTheFileAndMatchWithoutRegardToCase) {
    TestFolder folder;
    // The "sub" folder does not exist yet, so the first change has to create it along with the
    // file.
    const auto file = folder.Path() / "sub" / "settings.json";
    {
        SettingsStore store(file);
        ASSERT_EQ(store.CreateKey(kAppKey), SettingsResult::Success);
        ASSERT_EQ(store.CreateKey(kUninstallKey), SettingsResult::Success);
        ASSERT_EQ(store.WriteDword(kAppKey, L"LANGUAGE", 520), SettingsResult::Success);
        ASSERT_EQ(
            store.WriteDword(L"software\\brenvo gaming mouse driver", L"language", 0xFFFFFFFF),
            SettingsResult::Success);  // replaces the value, keeps one entry
        // The text mixes characters that take two, three and four bytes in UTF-8, so a loss in
        // either direction of the conversion would show.
        ASSERT_EQ(
            store.WriteString(kUninstallKey, L"DisplayVersion", L"1.1.1 \u00e9\u6587\U0001F600"),
            SettingsResult::Success);
    }
    // A new object on the same path knows nothing of the earlier writes except what the file
    // holds.
    const SettingsStore reopened(file);
    uint32_t language = 0;
    EXPECT_EQ(reopened.ReadDword(L"SOFTWARE\\Brenvo Gaming Mouse Driver", L"Language", language),
              SettingsResult::Success);
    EXPECT_EQ(language, 0xFFFFFFFFu);
    std::wstring version;
    EXPECT_EQ(reopened.ReadString(kUninstallKey, L"DISPLAYVERSION", version),
              SettingsResult::Success);
    EXPECT_EQ(version, L"1.1.1 \u00e9\u6587\U0001F600");

    // A value read as the other type is refused; writing another type replaces it.
    EXPECT_EQ(reopened.ReadString(kAppKey, L"LANGUAGE", version), SettingsResult::WrongType);
    EXPECT_EQ(reopened.ReadDword(kUninstallKey, L"DisplayVersion", language),
              SettingsResult::WrongType);
    // The write goes through another object while the reader stays open. The reader must then see
    // "x", so it cannot be answering from contents it loaded earlier.
    SettingsStore writer(file);
    ASSERT_EQ(writer.WriteString(kAppKey, L"LANGUAGE", L"x"), SettingsResult::Success);
    EXPECT_EQ(reopened.ReadString(kAppKey, L"language", version), SettingsResult::Success);
    EXPECT_EQ(version, L"x");
}

TEST(SettingsStore, MissingKeysAndValuesReadAsNotFoundAndWritesNeedAnExistingKey) {
    TestFolder folder;
    const auto file = folder.Path() / "settings.json";
    SettingsStore store(file);
    uint32_t value = 520;
    std::wstring text = L"unchanged";

    EXPECT_FALSE(store.KeyExists(kAppKey));
    EXPECT_EQ(store.ReadDword(kAppKey, L"LANGUAGE", value), SettingsResult::KeyNotFound);
    EXPECT_EQ(store.WriteDword(kAppKey, L"LANGUAGE", 1), SettingsResult::KeyNotFound);
    EXPECT_FALSE(std::filesystem::exists(file));  // a refused write creates nothing

    ASSERT_EQ(store.CreateKey(kAppKey), SettingsResult::Success);
    // With the key present, the same read now reports the missing value instead of the missing
    // key.
    EXPECT_EQ(store.ReadDword(kAppKey, L"LANGUAGE", value), SettingsResult::ValueNotFound);
    EXPECT_EQ(store.ReadString(kAppKey, L"DisplayVersion", text), SettingsResult::ValueNotFound);
    EXPECT_EQ(value, 520u);  // a failed read leaves the caller's value as it was
    EXPECT_EQ(text, L"unchanged");

    // Parents of a created key exist, as in the registry; a name that only shares a prefix does
    // not.
    EXPECT_TRUE(store.KeyExists(L"software"));
    EXPECT_FALSE(store.KeyExists(L"SOFT"));
    EXPECT_FALSE(store.KeyExists(L"SOFTWARE\\BRENVO"));
    EXPECT_FALSE(store.KeyExists(kAppKey + L"\\Sub"));
    // A parent that came into being only through a deeper key accepts values like one created
    // directly.
    EXPECT_EQ(store.WriteDword(L"SOFTWARE", L"Top", 7), SettingsResult::Success);
    EXPECT_EQ(store.ReadDword(L"Software", L"top", value), SettingsResult::Success);
    EXPECT_EQ(value, 7u);
}

TEST(SettingsStore, DefaultFileLiesInTheConfigFolder) {
    ScopedEnvironment config("XDG_CONFIG_HOME", "/some/config");
    EXPECT_EQ(SettingsStore::DefaultFile(),
              std::filesystem::path("/some/config/ondrel/settings.json"));
}

struct BadFileCase {
    const char* what;
    std::string bytes;
    // Damage at the root, at "keys" or in the key itself makes the key vanish as well. Damage
    // inside a single value costs just that value.
    bool keyExists;  // whether key "K" still reads as existing
};

void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.what;
}

class SettingsStoreBadFile : public ::testing::TestWithParam<BadFileCase> {};

// Each case first reads through the store, which must cope with the bytes as they are, and then
// writes, which must leave a file that a new store can read.
TEST_P(SettingsStoreBadFile, ReadsAsMissingAndIsReplacedOnlyByAWrite) {
    const BadFileCase& c = GetParam();
    TestFolder folder;
    const auto file = folder.Path() / "settings.json";
    WriteFile(file, c.bytes);
    ScopedDebugCapture capture;
    SettingsStore store(file);

    uint32_t value = 520;
    std::wstring text;
    EXPECT_EQ(store.KeyExists(L"K"), c.keyExists);
    // With a "negative dword", for instance, K exists but V reads as not found. With "key is a
    // number" there is no K at all.
    const SettingsResult expected =
        c.keyExists ? SettingsResult::ValueNotFound : SettingsResult::KeyNotFound;
    EXPECT_EQ(store.ReadDword(L"K", L"V", value), expected);
    EXPECT_EQ(store.ReadString(L"K", L"V", text), expected);
    // 520 was set before the reads, so a failed read that cleared or half-filled the output would
    // be caught here.
    EXPECT_EQ(value, 520u);

    // The first change makes the file a valid store again.
    ASSERT_EQ(store.CreateKey(L"K"), SettingsResult::Success);
    ASSERT_EQ(store.WriteDword(L"K", L"V", 3), SettingsResult::Success);
    // Reads through a new store and in lower case, so both the saved file and the name matching
    // are checked after the repair.
    EXPECT_EQ(SettingsStore(file).ReadDword(L"k", L"v", value), SettingsResult::Success);
    EXPECT_EQ(value, 3u);
}

// The binary case passes its length because the text starts with a NUL, which would otherwise end
// it at once. 4294967296 is 2^32, one more than the largest dword, 0xFFFFFFFF. The first eight
// cases lose the key; the other six keep it and lose only the value.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsStoreBadFile,
    ::testing::Values(
        BadFileCase{"empty", "", false}, BadFileCase{"not json", "LANGUAGE=520\n", false},
        BadFileCase{"truncated", R"({"keys":{"K":{"V":{"type":"dword","da)", false},
        BadFileCase{"binary", std::string("\0\xff\xfe{", 4), false},
        BadFileCase{"root is an array", R"([{"keys":{}}])", false},
        BadFileCase{"keys is an array", R"({"keys":["K"]})", false},
        BadFileCase{"key is a number", R"({"keys":{"K":5}})", false},
        BadFileCase{"deep nesting", std::string(10000, '[') + std::string(10000, ']'), false},
        BadFileCase{"value is a string", R"({"keys":{"K":{"V":"x"}}})", true},
        BadFileCase{"negative dword", R"({"keys":{"K":{"V":{"type":"dword","data":-1}}}})", true},
        BadFileCase{"dword too large", R"({"keys":{"K":{"V":{"type":"dword","data":4294967296}}}})",
                    true},
        BadFileCase{"unknown type", R"({"keys":{"K":{"V":{"type":"qword","data":1}}}})", true},
        BadFileCase{"type and data disagree", R"({"keys":{"K":{"V":{"type":"string","data":1}}}})",
                    true},
        BadFileCase{"no data", R"({"keys":{"K":{"V":{"type":"dword"}}}})", true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "root is an
        // array" becomes "root_is_an_array". The results must also differ from case to case.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(SettingsStore, AnUnreadableFileIsKeptAsideWhenReplaced) {
    TestFolder folder;
    const auto file = folder.Path() / "settings.json";
    WriteFile(file, "not a settings file");
    SettingsStore store(file);
    ASSERT_EQ(store.CreateKey(kAppKey), SettingsResult::Success);
    // The first change must move or copy the old bytes to settings.json.corrupt before a valid
    // store takes their place, so the user's data is not lost.
    std::ifstream aside(file.string() + ".corrupt");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not a settings file");
    EXPECT_TRUE(store.KeyExists(kAppKey));
}
