/*
 * Checks a named lock that lets one holder at a time count as the first instance, both across
 * processes and within one. Each test points the runtime folder at a temporary one, so no lock of
 * a running program is touched. Child processes inherit that setting through fork and so compete
 * for the same lock file. The rest concerns how names turn into file names and where those files
 * lie.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "TestFolder.h"
#include "platform/base/SingleInstanceLock.h"

using namespace platform;

namespace {

const wchar_t kName[] = L"BRENVO Gaming Mouse Driver";

// Tries the lock in a child process: 0 when the child got it, 1 when it was refused.
int TryInChildProcess(const wchar_t* name) {
    const pid_t child = fork();
    if (child == 0) {
        const SingleInstanceLock lock(name);
        if (lock.IsAcquired() && lock.IsFirstInstance()) {
            // _exit leaves without running the exit handlers or flushing the output buffers copied
            // from the parent, so the child cannot repeat test output.
            _exit(0);
        }
        // 2 marks a lock whose two answers contradict each other; no test expects it.
        _exit(!lock.IsAcquired() && !lock.IsFirstInstance() ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which matches neither expected answer.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SingleInstanceLock, ASecondHolderInAnotherProcessIsRefusedUntilTheFirstReleases) {
    TestFolder folder;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    {
        const SingleInstanceLock first(kName);
        ASSERT_TRUE(first.IsAcquired());
        EXPECT_TRUE(first.IsFirstInstance());
        EXPECT_EQ(TryInChildProcess(kName), 1);
        EXPECT_EQ(TryInChildProcess(L"another name"), 0);
        // A second object in the same process is refused too, so the lock does not rest on process
        // identity alone.
        const SingleInstanceLock sameProcess(kName);
        EXPECT_FALSE(sameProcess.IsFirstInstance());
    }
    // The first holder went out of scope with the block above, and its destructor must have
    // released the lock.
    EXPECT_EQ(TryInChildProcess(kName), 0);
    EXPECT_EQ(SingleInstanceLock::LockFile(kName).parent_path(), folder.Path());
}

TEST(SingleInstanceLock, EveryNameBecomesOneDistinctFileInTheRuntimeFolder) {
    TestFolder folder;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    // The two long names differ only in their 601st character, so simply cutting names short would
    // give both the same file.
    const std::wstring longName(600, L'x');
    const std::wstring names[] = {L"../../etc/passwd", L"a/b",   L"a\\b",         L"..",   L"",
                                  L"\u6587",           longName, longName + L"y", L"Name", L"name"};
    std::set<std::filesystem::path> files;
    for (const std::wstring& name : names) {
        const auto file = SingleInstanceLock::LockFile(name);
        EXPECT_EQ(file.parent_path(), folder.Path());
        EXPECT_LT(file.filename().string().size(), 200u);
        files.insert(file);
        const SingleInstanceLock lock(name);
        EXPECT_TRUE(lock.IsAcquired());
    }
    // The set drops duplicates, so a size of ten means that no two names share a file, not even
    // "Name" and "name".
    EXPECT_EQ(files.size(), std::size(names));
}

TEST(SingleInstanceLock, ARelativeRuntimeFolderIsIgnoredForThePrivateTempFolder) {
    TestFolder folder;
    // The order matters: TestFolder also finds its place through TMPDIR, so it is created before
    // the variable is redirected, and it is removed after the variable is restored.
    ScopedEnvironment tmp("TMPDIR", folder.Path().c_str());
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "relative/run");
    const auto file = SingleInstanceLock::LockFile(kName);
    // The file lies one level deeper than the temporary folder itself, in a subfolder of its own.
    EXPECT_EQ(file.parent_path().parent_path(), folder.Path());
    const SingleInstanceLock lock(kName);
    EXPECT_TRUE(lock.IsAcquired());
}
