/*
 * Runs a child program with its standard output tied to a pipe and collects how it ended. Start
 * sets pid_ and output_, ReadLine takes lines from output_ by way of buffered_, and Stop or Wait
 * reaps the child and puts pid_ back to -1, so a later call of either returns -1 at once. The pipe
 * outlives the reaping: lines written before the child's end can still be read until the
 * destructor closes it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace reliability {

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends in the started program; the copy that dup2 puts on standard
    // output lacks the flag and stays open there.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const bool started =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, read waits for more instead of reporting the end, and
    // ReadLine could not return false once the child is gone.
    close(pipeFds[1]);
    if (!started) {
        pid_ = -1;
        close(pipeFds[0]);
        return false;
    }
    output_ = pipeFds[0];
    return true;
}

bool ChildProcess::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return true;
        }
        char chunk[512];
        const ssize_t got = read(output_, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // At the end of the output, a last piece without a line feed stays in buffered_ and is not
        // handed out as a line.
        if (got <= 0) {
            return false;
        }
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

int ChildProcess::Stop(int signal) {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, signal);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

int ChildProcess::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    ChildProcess child;
    if (!child.Start(program, arguments)) {
        return -1;
    }
    return child.Wait();
}

}  // namespace reliability
