#pragma once
// A private X server (Xvfb on a display number it picks itself), programs started on it with
// their output read line by line, pixels read back from the server, and input sent with
// xdotool. Every wait is for a condition, polled with a generous upper bound.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui::test {

// The full path of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);

// Polls condition every 50 ms of real time until it holds (true) or timeoutMs passes (false):
// for waits on another process, which does not run on a test's virtual clock.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);

class ChildProcess {
public:
    // Starts path with args, the environment plus extra, stdout read through a pipe.
    ChildProcess(const std::string& path, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extraEnvironment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsStarted() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Reads lines until one satisfies match (returned), the output ends or timeoutMs passes
    // (nullopt).
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           int timeoutMs);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Waits for the exit (exit status, or -1 after timeoutMs).
    int Wait(int timeoutMs);
    // Sends the signal to the child (SIGKILL: a program that dies without a word).
    bool Signal(int signal);
    // What a child that has gone silent is doing, for a failure message: its lines so far and
    // every thread's stack (by gdb where the machine has it, else the kernel's wait channel).
    std::string Describe() const;
    int OutputFd() const { return outFd_; }

private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string pending_;
    bool ended_ = false;  // the output pipe reached its end
    std::vector<std::string> lines_;
    size_t scanned_ = 0;
};

class XSession {
public:
    XSession();
    ~XSession();
    bool IsRunning() const { return display_ >= 0; }
    // Appended, not `":" + ...`: GCC 12 at -O3 warns falsely inside the library for that form.
    std::string DisplayName() const { return std::string(":").append(std::to_string(display_)); }

    // Pixel of the screen as 0xRRGGBB (the root window holds what is shown).
    uint32_t Pixel(int x, int y);
    // The pixels of a rectangle of the screen, row by row; empty when it cannot be read.
    std::vector<uint32_t> Pixels(int x, int y, int width, int height);
    // The window's place on the screen and size.
    bool Geometry(unsigned long window, int* x, int* y, int* width, int* height);
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The mapped override-redirect windows on the screen (pop-ups: menus, tooltips).
    std::vector<Place> MappedPopups();
    // Runs xdotool with args on this display; true on exit status 0.
    bool XDoTool(const std::vector<std::string>& args);
    // Polls until condition holds (true) or timeoutMs passes (false).
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

private:
    pid_t pid_ = -1;
    int display_ = -1;
    void* x_ = nullptr;  // Display*
};

}  // namespace platform::ui::test
