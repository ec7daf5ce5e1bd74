#pragma once
// Starting another program as ShellExecuteW does on Windows, without a shell: the program
// path and each argument reach the new process exactly as given, so no text of any argument
// can change what is run. Tests install a RecordingProcessLauncher to see what would be
// started without starting anything.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct LaunchRequest {
    // The program file. A relative path is found in workingFolder (or the current folder when
    // that is empty), as a bare file name with a working folder is on Windows; PATH is not
    // searched.
    std::filesystem::path program;
    std::vector<std::wstring> arguments;  // argv[1..], one entry per argument
    std::filesystem::path workingFolder;  // empty: the folder of the caller
};

struct LaunchResult {
    bool started = false;
    int processId = 0;  // 0 when not started or when nothing was really started
};

class IProcessLauncher {
public:
    virtual ~IProcessLauncher() = default;
    // Starts the program and returns at once; never waits for it to end. Any thread.
    [[nodiscard]] virtual LaunchResult Launch(const LaunchRequest& request) = 0;
};

// The real launcher (posix_spawn). The new process gets a session of its own, default signal
// handling and no descriptor of ours beyond stdin, stdout and stderr. Children that have ended
// are reaped at the next launch, so none stays a zombie for long.
class ProcessLauncher final : public IProcessLauncher {
public:
    [[nodiscard]] LaunchResult Launch(const LaunchRequest& request) override;

    // Waits up to timeoutMs on the clock in force (kInfinite of Event.h: no limit) for a
    // process this launcher started to end; signals do not cut the wait short. True with its
    // exit code (128 + signal when killed) when it ended.
    bool WaitForExit(int processId, int timeoutMs, int& exitCode);
};

// The launcher in force (the real one unless a test installed another).
IProcessLauncher& GetProcessLauncher();

// Installs a launcher for the lifetime of this object (tests only).
class ScopedProcessLauncherOverride {
public:
    explicit ScopedProcessLauncherOverride(IProcessLauncher& launcher);
    ~ScopedProcessLauncherOverride();
    ScopedProcessLauncherOverride(const ScopedProcessLauncherOverride&) = delete;
    ScopedProcessLauncherOverride& operator=(const ScopedProcessLauncherOverride&) = delete;

private:
    IProcessLauncher* previous_;
};

}  // namespace platform
