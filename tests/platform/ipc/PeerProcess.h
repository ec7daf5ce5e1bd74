#pragma once
// The helper process (ipc_peer_helper) of the window-message tests and its output lines.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/base/Clock.h"

extern char** environ;

namespace platform::ui {

// One helper process: its window "PeerWnd" with the given title, and its output lines.
class PeerProcess {
public:
    explicit PeerProcess(const std::string& title) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::string path = IPC_PEER_HELPER;
        char* args[] = {path.data(), const_cast<char*>(title.c_str()), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, args, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = pipeFds[0];
    }
    ~PeerProcess() {
        if (pid_ > 0) {
            if (!Wait(2000)) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    // The next line, waiting at most timeoutMs of real time; empty on time-out or end.
    std::string ReadLine(int timeoutMs = 5000) {
        const uint64_t deadline = GetRealClock().NowMs() + static_cast<uint64_t>(timeoutMs);
        while (true) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const uint64_t now = GetRealClock().NowMs();
            if (now >= deadline) {
                return {};
            }
            pollfd descriptor{out_, POLLIN, 0};
            if (::poll(&descriptor, 1, static_cast<int>(deadline - now)) <= 0) {
                return {};
            }
            char chunk[256];
            const ssize_t got = ::read(out_, chunk, sizeof(chunk));
            if (got <= 0) {
                return {};
            }
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }
    // True when the process ended within the time, with exit code 0. Its pid descriptor
    // becomes readable when it ends.
    bool Wait(int timeoutMs) {
        const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        if (pidFd < 0) {
            return false;
        }
        pollfd descriptor{pidFd, POLLIN, 0};
        const bool ended = ::poll(&descriptor, 1, timeoutMs) > 0;
        ::close(pidFd);
        int status = 0;
        if (!ended || ::waitpid(pid_, &status, 0) != pid_) {
            return false;
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool Started() const { return pid_ > 0 && out_ >= 0; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace platform::ui
