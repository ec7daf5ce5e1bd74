/*
 * Checks that names map to stable numbers from 0xC000 to 0xFFFF through a text file whose lines
 * hold a number, a tab and a name. RegisterIn takes the file's path on every call, so the file is
 * the state that successive calls and threads share, and some tests prepare it by writing lines
 * directly. Zero stands for failure. The last test covers the folder check, which turns down a
 * folder open to the group.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/ipc/MessageRegistry.h"

namespace platform::ipc {
namespace {

class MessageRegistryTest : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs apart. Leftovers are removed first, since
    // entries from an earlier run would change which numbers are free. The messages file is not
    // created here, so the first RegisterIn call starts without one.
    void SetUp() override {
        folder_ =
            PrivateTempFolder() / ("registry-test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(EnsurePrivateFolder(folder_));
        file_ = folder_ / "messages";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(MessageRegistryTest, OneNumberPerNameInTheRegisteredRange) {
    const uint32_t first = MessageRegistry::RegisterIn(file_, L"WM_HOOK_KEY_SINGLEKEY_MSG");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"WM_HOOK_KEY_SINGLEKEY_MSG"), first);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"wm_hook_key_singlekey_msg"), first)
        << "names compare without case";
    const uint32_t other =
        MessageRegistry::RegisterIn(file_, L"{4695579F-999A-41d4-9FAF-EFFCE93EBE19}");
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, first);
}

TEST_F(MessageRegistryTest, ATakenNumberMovesTheNextNameOn) {
    // The number "Game_Start" would get, taken beforehand by another name.
    const std::filesystem::path scratch = folder_ / "scratch";
    // Registering in a separate, empty file reveals the number this name gets when nothing is
    // taken. The test relies on that choice depending on the name and not on the file's path.
    const uint32_t wanted = MessageRegistry::RegisterIn(scratch, L"Game_Start");
    {
        std::ofstream out(file_);
        out << wanted << "\tsomething else\n";
        // Neither line may count as an entry or stop the reading: one has no number, and 70000
        // exceeds 0xFFFF, which is 65535.
        out << "garbage line\n"
            << "70000\tout of range\n";
    }
    const uint32_t got = MessageRegistry::RegisterIn(file_, L"Game_Start");
    EXPECT_NE(got, 0u);
    EXPECT_NE(got, wanted);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"something else"), wanted);
}

TEST_F(MessageRegistryTest, ATornLastLineIsCutOffSoEveryReaderAgrees) {
    // A writer that died under the lock left its line without the line feed, holding the
    // number "Game_End" gets. That line was never an entry: Game_End takes the number, and
    // every later reader must see the same.
    const uint32_t wanted = MessageRegistry::RegisterIn(folder_ / "scratch", L"Game_End");
    ASSERT_NE(wanted, 0u);
    // The temporary stream closes at the end of this statement, so the torn line is in the file
    // before RegisterIn reads it.
    std::ofstream(file_) << wanted << "\ttorn";
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"Game_End"), wanted);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"Game_End"), wanted);
    // Had the torn line counted, this name would own the number that Game_End now holds.
    EXPECT_NE(MessageRegistry::RegisterIn(file_, L"torn"), wanted);
    std::ifstream in(file_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(std::to_string(wanted) + "\tgame_end\n"), 0u);
}

TEST_F(MessageRegistryTest, RegistrantsAtOnceNeverShareANumber) {
    // Every registrant opens the file itself, so the file lock alone keeps them apart, as it
    // does between processes. Each registers the same names in its own order.
    constexpr int kRegistrants = 6;
    constexpr int kNames = 40;
    // Sized before the threads start and not resized after; each thread fills just its own map, so
    // no lock is needed.
    std::vector<std::map<int, uint32_t>> seen(kRegistrants);
    std::vector<std::thread> registrants;
    for (int r = 0; r < kRegistrants; ++r) {
        registrants.emplace_back([&, r] {
            for (int i = 0; i < kNames; ++i) {
                // Forwards from its own start or backwards: every name once per registrant.
                const int name = r % 2 == 0 ? (i + 7 * r) % kNames : (kNames - 1 - i + r) % kNames;
                seen[r][name] = MessageRegistry::RegisterIn(file_, L"msg " + std::to_wstring(name));
            }
        });
    }
    for (std::thread& t : registrants) {
        t.join();
    }
    std::set<uint32_t> numbers;
    for (int name = 0; name < kNames; ++name) {
        SCOPED_TRACE(name);
        for (int r = 0; r < kRegistrants; ++r) {
            ASSERT_EQ(seen[r].count(name), 1u);
            EXPECT_NE(seen[r][name], 0u);
            EXPECT_EQ(seen[r][name], seen[0][name]) << "one name, one number for everyone";
        }
        numbers.insert(seen[0][name]);
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kNames)) << "no number given to two names";
}

TEST_F(MessageRegistryTest, BadNamesAndAFullRangeGiveZero) {
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L""), 0u);
    // An entry ends at a line feed, so a name holding one could not be read back as a single
    // entry.
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"line\nbreak"), 0u);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, std::wstring(300, L'x')), 0u);
    EXPECT_EQ(MessageRegistry::RegisterIn(folder_ / "missing" / "messages", L"name"), 0u);
    {
        std::ofstream out(file_);
        // Takes all 16384 numbers, 49152 to 65535. A new name then finds none free, while one
        // already listed still gets its number.
        for (uint32_t n = 0xC000; n <= 0xFFFF; ++n) {
            out << n << "\tname" << n << "\n";
        }
    }
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"one more"), 0u);
    EXPECT_EQ(MessageRegistry::RegisterIn(file_, L"name49152"), 0xC000u);
}

TEST(IpcFolderTest, RefusesAFolderOthersCanReach) {
    const std::filesystem::path folder =
        PrivateTempFolder() / ("open-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
    // Group read and enter rights are enough for a refusal; the same existing folder passes once
    // only its owner has access.
    EXPECT_FALSE(EnsurePrivateFolder(folder));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_TRUE(EnsurePrivateFolder(folder));
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(IpcFolder().empty());
}

}  // namespace
}  // namespace platform::ipc
