/*
 * Checks launching programs, both through a recorder put in the launcher's place and with real
 * child processes. The real launches cover argument passing, the working folder, exit codes and
 * failures to start. A successful launch yields a process id, which is then handed to WaitForExit
 * to collect the exit code. The last test runs the wait against a virtual clock, so its time-out
 * needs no real waiting.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestFolder.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/base/ProcessLauncher.h"
#include "platform/base/RecordingProcessLauncher.h"

using namespace platform;

TEST(ProcessLauncher, AnInstalledRecorderSeesEveryLaunchAndStartsNothing) {
    RecordingProcessLauncher recorder;
    {
        // The override lasts for this block. The check at the end of the test comes after it, when
        // the real launcher must be in force again.
        ScopedProcessLauncherOverride installed(recorder);
        const LaunchResult first = GetProcessLauncher().Launch(
            {"rundll32.exe", {L"shell32.dll,Control_RunDLL main.cpl @1"}, {}});
        EXPECT_TRUE(first.started);
        EXPECT_EQ(first.processId, 0);
        // From here on the recorder reports launches as failed but still records them, which is
        // why two entries are expected below.
        recorder.SetStarts(false);
        EXPECT_FALSE(
            GetProcessLauncher().Launch({"/opt/up/Tool", {L"On the upgrade"}, "/opt/up"}).started);
    }
    const auto launches = recorder.Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "rundll32.exe");
    EXPECT_EQ(launches[0].arguments,
              std::vector<std::wstring>{L"shell32.dll,Control_RunDLL main.cpl @1"});
    EXPECT_EQ(launches[1].workingFolder, "/opt/up");
    EXPECT_NE(dynamic_cast<ProcessLauncher*>(&GetProcessLauncher()), nullptr);  // real one back
}

TEST(ProcessLauncher, StartsInTheWorkingFolderWithEachArgumentAsItIs) {
    TestFolder folder;
    ProcessLauncher launcher;
    // Shell syntax in an argument is only a file name here.
    const std::wstring tricky = L"a b; touch pwned $(id) \u00e9";
    const LaunchResult result =
        launcher.Launch({"/usr/bin/touch", {L"plain", tricky}, folder.Path()});
    ASSERT_TRUE(result.started);
    int exitCode = -1;
    ASSERT_TRUE(launcher.WaitForExit(result.processId, 10'000, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "plain"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "a b; touch pwned $(id) \xC3\xA9"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
}

TEST(ProcessLauncher, ABareProgramNameIsFoundInTheWorkingFolderAndItsExitCodeIsSeen) {
    TestFolder folder;
    // The copy exists under this name in the test's folder, so exit code 1, which is what false
    // returns, shows that this very file was run.
    std::filesystem::copy_file("/bin/false", folder.Path() / "tool");
    ProcessLauncher launcher;
    const LaunchResult result = launcher.Launch({"tool", {}, folder.Path()});
    ASSERT_TRUE(result.started);
    int exitCode = -1;
    ASSERT_TRUE(launcher.WaitForExit(result.processId, 10'000, exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(launcher.WaitForExit(result.processId, 0, exitCode));  // reaped once only
}

TEST(ProcessLauncher, WhatCannotStartIsReportedNotStarted) {
    TestFolder folder;
    std::ofstream(folder.Path() / "not-executable") << "#!/bin/sh\n";
    // Mode 0644 has no execute bit for anyone, so the start fails even when the tests run as root.
    chmod((folder.Path() / "not-executable").c_str(), 0644);
    struct Case {
        std::filesystem::path program;
        std::filesystem::path workingFolder;
    };
    // Four separate causes: a missing program, a good program with a missing working folder, a
    // file without execute permission, and a folder given as the program.
    for (const Case& c :
         {Case{folder.Path() / "missing", {}}, Case{"/bin/true", folder.Path() / "no-such-folder"},
          Case{folder.Path() / "not-executable", {}}, Case{folder.Path(), {}}}) {
        // A fresh capture for each case, so the message found below cannot be left over from an
        // earlier one.
        ScopedDebugCapture capture;
        ProcessLauncher launcher;
        const LaunchResult result = launcher.Launch({c.program, {}, c.workingFolder});
        EXPECT_FALSE(result.started) << c.program << " in " << c.workingFolder;
        EXPECT_EQ(result.processId, 0);
        EXPECT_NE(capture.Joined().find("launch " + c.program.string()), std::string::npos);
    }
}

namespace {
void IgnoreSignal(int) {}
}  // namespace

TEST(ProcessLauncher, TheWaitForExitRunsOnTheClockInForceAndOutlastsSignals) {
    // A handler without SA_RESTART, so a signal interrupts the waits it meets.
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    VirtualClock clock(1000);
    ScopedClockOverride installed(clock);
    ProcessLauncher launcher;
    const LaunchResult result = launcher.Launch({"/bin/sleep", {L"1000"}, {}});
    ASSERT_TRUE(result.started);

    int exitCode = -1;
    // Starts as true, so the false expected later can only have come from the wait itself.
    bool ended = true;
    std::thread waiter([&] { ended = launcher.WaitForExit(result.processId, 60'000, exitCode); });
    // The clock may move only once the wait is registered with it. Advancing earlier would use up
    // time before the wait began, and the time-out would then not be reached.
    while (clock.WaiterCount() == 0) {
        std::this_thread::yield();
    }
    // Signals to the whole process reach whichever thread; none of them may end the wait.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(kill(getpid(), SIGUSR1), 0);
    }
    // One millisecond short of the 60'000 allowed, so the waiter must still be there.
    clock.Advance(59'999);
    EXPECT_EQ(clock.WaiterCount(), 1);
    clock.Advance(1);  // the time-out passes in virtual time, not in a minute of real time
    // Joining comes before reading ended, which the other thread writes through a reference.
    waiter.join();
    EXPECT_FALSE(ended);

    // The timed-out wait left the child running. It is killed and then waited for again, so that
    // no sleeping or zombie process stays behind.
    ASSERT_EQ(kill(result.processId, SIGKILL), 0);
    ASSERT_TRUE(launcher.WaitForExit(result.processId, kInfinite, exitCode));
    // Death by a signal is reported the way shells do it: SIGKILL is 9, so the code is 137.
    EXPECT_EQ(exitCode, 128 + SIGKILL);
    sigaction(SIGUSR1, &previous, nullptr);
}
