/*
 * Reads the run count and the seed from the environment, counts this process's threads and
 * descriptors from /proc, and formats outcome tallies. Both counts go through CountEntries, which
 * gives -1 when the folder can't be opened, so a caller can tell failure from an empty folder.
 */
#include "ReliabilityRuns.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace reliability {
namespace {

int CountEntries(const char* folder, bool skipOwnDescriptor) {
    DIR* dir = opendir(folder);
    if (!dir) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        // Listing /proc/self/fd opens a descriptor that shows up in the list itself; without this
        // skip the count would be one too high.
        if (skipOwnDescriptor && std::atoi(entry->d_name) == dirfd(dir)) {
            continue;
        }
        ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace

int RunCount(int ciRuns) {
    const char* value = std::getenv("RELIABILITY_RUNS");
    // Text that isn't a number gives 0 here, so it falls back to ciRuns just like an unset
    // variable.
    const int runs = value ? std::atoi(value) : 0;
    return runs > 0 ? runs : ciRuns;
}

uint64_t Seed(const std::string& what) {
    uint64_t seed = 0;
    if (const char* value = std::getenv("RELIABILITY_SEED"); value && *value) {
        seed = std::strtoull(value, nullptr, 10);
    } else {
        // Each draw gives 32 bits; two of them fill the upper and lower half of the seed.
        seed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    }
    std::printf("%s: seed %llu (repeat with RELIABILITY_SEED=%llu)\n", what.c_str(),
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    // Flushed at once so that the seed is already out if the process dies later in the test.
    std::fflush(stdout);
    return seed;
}

int ThreadCount() {
    return CountEntries("/proc/self/task", false);
}

int OpenDescriptorCount() {
    return CountEntries("/proc/self/fd", true);
}

std::string DescribeDescriptors() {
    std::string text;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        return text;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) {
            continue;
        }
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating zero; the byte held back from the zeroed array keeps
        // target a proper string.
        const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        text += std::string(entry->d_name) + " -> " + (length > 0 ? target : "?") + "\n";
    }
    closedir(dir);
    return text;
}

int Tally::Count(const std::string& outcome) const {
    const auto found = counts_.find(outcome);
    return found == counts_.end() ? 0 : found->second;
}

std::string Tally::Text() const {
    std::string text;
    for (const auto& [outcome, count] : counts_) {
        // The map hands out outcomes sorted by name, so the text doesn't depend on the order in
        // which they were added.
        text += (text.empty() ? "" : ", ") + outcome + " " + std::to_string(count);
    }
    return text;
}

}  // namespace reliability
