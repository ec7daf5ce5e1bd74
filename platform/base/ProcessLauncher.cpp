#include "platform/base/ProcessLauncher.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/base/Utf.h"

extern char** environ;

namespace platform {
namespace {

std::atomic<IProcessLauncher*> g_override{nullptr};

// Children started and not yet reaped, shared by every real launcher of the process.
std::mutex& ChildrenLock() {
    static std::mutex lock;
    return lock;
}
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

void ReapEndedChildren() {
    std::lock_guard<std::mutex> guard(ChildrenLock());
    auto& children = Children();
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;  // ended (reaped), or no longer ours
    });
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// waitpid, retried when a signal interrupts it.
pid_t WaitPid(pid_t processId, int& status, int options) {
    pid_t ended = 0;
    while ((ended = waitpid(processId, &status, options)) < 0 && errno == EINTR) {
    }
    return ended;
}

// Waits up to timeoutMs on the clock in force (kInfinite: no limit) for the process to end;
// true when it has. The kernel tells of the end through a pid descriptor, which a helper
// thread watches and turns into an event, so the time-out is the platform clock's (a test's
// virtual clock too) while the end itself is seen at once.
bool WaitForEnd(pid_t processId, int timeoutMs) {
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, processId, 0));
    const int wakeFd = eventfd(0, EFD_CLOEXEC);
    bool ended = false;
    if (pidFd >= 0 && wakeFd >= 0) {
        Event exited(Event::Reset::Manual);
        try {
            std::thread watcher([pidFd, wakeFd, &exited] {
                for (;;) {
                    pollfd fds[2] = {{pidFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
                    const int ready = poll(fds, 2, -1);
                    if (ready < 0 && errno == EINTR) {
                        continue;
                    }
                    if (ready > 0 && fds[0].revents != 0) {
                        exited.Set();
                    }
                    return;
                }
            });
            ended = WaitForAnyEvent({&exited}, timeoutMs) == 0;
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t ignored = write(wakeFd, &one, sizeof one);
            watcher.join();
            ended = ended || exited.IsSet();
        } catch (const std::system_error& error) {
            DebugOutput(std::string("wait for exit: no watcher thread: ") + error.what() + "\n");
        }
    } else {
        DebugOutput(std::string("wait for exit: ") + std::strerror(errno) + "\n");
    }
    if (pidFd >= 0) {
        close(pidFd);
    }
    if (wakeFd >= 0) {
        close(wakeFd);
    }
    return ended;
}

}  // namespace

LaunchResult ProcessLauncher::Launch(const LaunchRequest& request) {
    ReapEndedChildren();
    const std::string program = request.program.string();
    std::vector<std::string> texts{program};
    for (const std::wstring& argument : request.arguments) {
        texts.push_back(Utf8FromWide(argument));
    }
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    SpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // A session of its own: the program is not ended with our terminal, as a started program
    // on Windows is independent of its starter.
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    int failure = 0;
    if (!request.workingFolder.empty()) {
        failure =
            posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingFolder.c_str());
    }
    if (failure == 0) {
        failure = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    }
    pid_t pid = 0;
    if (failure == 0) {
        failure = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                              environ);
    }
    if (failure != 0) {
        DebugOutput("launch " + program + " in \"" + request.workingFolder.string() +
                    "\": " + std::strerror(failure) + "\n");
        return {};
    }
    std::lock_guard<std::mutex> guard(ChildrenLock());
    Children().push_back(pid);
    return LaunchResult{true, static_cast<int>(pid)};
}

bool ProcessLauncher::WaitForExit(int processId, int timeoutMs, int& exitCode) {
    {
        // Taken off the list while waited for, so a launch on another thread cannot reap it.
        std::lock_guard<std::mutex> guard(ChildrenLock());
        auto& children = Children();
        const auto found = std::find(children.begin(), children.end(), processId);
        if (found == children.end()) {
            return false;
        }
        children.erase(found);
    }
    int status = 0;
    pid_t ended = WaitPid(processId, status, WNOHANG);
    if (ended == 0 && timeoutMs != 0 && WaitForEnd(processId, timeoutMs)) {
        ended = WaitPid(processId, status, WNOHANG);
    }
    if (ended == 0) {
        std::lock_guard<std::mutex> guard(ChildrenLock());
        Children().push_back(processId);  // still running: reaped later
        return false;
    }
    if (ended < 0) {
        return false;
    }
    exitCode = ExitCodeOf(status);
    return true;
}

IProcessLauncher& GetProcessLauncher() {
    static ProcessLauncher real;
    IProcessLauncher* current = g_override.load();
    return current ? *current : real;
}

ScopedProcessLauncherOverride::ScopedProcessLauncherOverride(IProcessLauncher& launcher)
    : previous_(g_override.exchange(&launcher)) {}

ScopedProcessLauncherOverride::~ScopedProcessLauncherOverride() {
    g_override.store(previous_);
}

}  // namespace platform
