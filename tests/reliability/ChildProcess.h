#pragma once
// Child processes for the reliability tests: started with posix_spawn, their standard output
// read through a pipe, ended by a signal and reaped. No sleeps: a test waits on the child's
// output or on its end.

#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // kills (SIGKILL) and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments`; its standard output comes back through OutputFd().
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    pid_t Pid() const { return pid_; }
    int OutputFd() const { return output_; }

    // Reads one line of the child's output (without its line feed); false at its end.
    bool ReadLine(std::string& line);
    // Sends `signal` and waits for the child's end; the raw wait status.
    int Stop(int signal);
    // Waits for the child's end; its exit code, or -1 when it ended otherwise.
    int Wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// Runs `program` to its end; its exit code, or -1.
int RunToEnd(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace reliability
