// What one read of the settings store allocates. Every start and every language change reads
// the store, so a read must cost about what the file holds, not a buffer the size of the
// largest file the store accepts. This binary replaces the global allocation functions to see
// the largest single allocation, so it holds no other tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TestFolder.h"
#include "platform/base/SettingsStore.h"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void Note(std::size_t size) {
    if (!g_watching.load()) {
        return;
    }
    std::size_t largest = g_largest.load();
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    Note(size);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Out of line: where the optimiser inlines them into a `delete` of a block from `new`, GCC 12
// takes the free() for a mismatched release (it does not see that this operator new mallocs).
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

TEST(SettingsStoreCost, AReadAllocatesAboutWhatTheFileHolds) {
    TestFolder folder;
    const auto file = folder.Path() / "settings.json";
    platform::SettingsStore store(file);
    const std::wstring key = L"SOFTWARE\\BRENVO Gaming Mouse Driver";
    ASSERT_EQ(store.CreateKey(key), platform::SettingsResult::Success);
    ASSERT_EQ(store.WriteDword(key, L"LANGUAGE", 1033), platform::SettingsResult::Success);

    g_largest = 0;
    g_watching = true;
    uint32_t language = 0;
    const platform::SettingsResult read = store.ReadDword(key, L"LANGUAGE", language);
    const bool exists = store.KeyExists(key);
    g_watching = false;

    EXPECT_EQ(read, platform::SettingsResult::Success);
    EXPECT_EQ(language, 1033u);
    EXPECT_TRUE(exists);
    // The file is about a hundred bytes; a few kilobytes of reading buffers are fine.
    EXPECT_LT(g_largest.load(), 64u * 1024u);
}
