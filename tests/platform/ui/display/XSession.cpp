/*
 * Starts child programs and a private Xvfb server, and asks that server what is on its screen. A
 * child's output comes through a pipe: ReadSome cuts it into lines, and both WaitForLine and Wait
 * pull through it, so neither lets the child stall on a full pipe. The X session learns its
 * display number from the server through a second pipe and then keeps one Xlib connection that all
 * its queries share. Input and window searches go through xdotool, run as a child with DISPLAY set
 * to that server. Both destructors terminate their process and wait for it.
 */
#include "XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace platform::ui::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait forever". Fractions are cut off,
// so less than one millisecond left already counts as expired.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The result points into the strings' own buffers, so the vector must stay alive and unchanged
// until the spawn is done. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Windows of other clients may go at any moment (a menu or tooltip closing): a request about
// one that has just gone fails with BadWindow, which the default handler would end this
// process for. While alive, such failures are only noted.
class ScopedIgnoreXErrors {
public:
    explicit ScopedIgnoreXErrors(Display* display) : display_(display) {
        // X errors arrive late. This round trip lets errors of earlier requests reach the handler
        // they belong to before it is replaced.
        XSync(display_, False);
        // Xlib has one error handler for the whole process, not one per display, so the previous
        // one is kept to be put back.
        previous_ = XSetErrorHandler(&Ignore);
    }
    ~ScopedIgnoreXErrors() {
        // Errors of the requests made in this scope must come in while they are still ignored,
        // hence a round trip before the old handler returns.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    ScopedIgnoreXErrors(const ScopedIgnoreXErrors&) = delete;
    ScopedIgnoreXErrors& operator=(const ScopedIgnoreXErrors&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. Unlike PumpUntil this only sleeps and runs no main context.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // check-rules: allow (real time)
    }
    return true;
}

// Returns the first executable match in the order of PATH, or an empty string when there is none.
std::string FindProgram(const std::string& name) {
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The last folder has no colon after it, so its end is the end of the text. For
    // "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Failure is not thrown: when the pipe or the spawn fails, pid_ is not assigned, and the waiting
// methods then give up early.
ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& extraEnvironment) {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile. The copy made on
    // stdout below does not inherit the flag, so the child keeps that one.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // Inherited variables that are about to be overridden are left out, so that no name
        // appears twice in the child's environment.
        if (!extraEnvironment.count(key)) {
            env.push_back(entry);
        }
    }
    for (const auto& [key, value] : extraEnvironment) {
        env.push_back(key + "=" + value);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: the pipe must be on stdout before the next
    // action closes everything from descriptor 3 up.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The program gets stdin, stdout and stderr only, as from a desktop; not the descriptors
    // the test runner left open in this process.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argp.data(), envp.data()) == 0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the pipe would never report its end, and ended_ could
    // not become true.
    close(pipeFds[1]);
    outFd_ = pipeFds[0];
}

// Waits without a time limit for the child to exit after SIGTERM. A child already collected by
// Wait has pid_ at -1 and is not signalled, as its number may belong to another process by then.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) {
        close(outFd_);
    }
}

// True only when bytes were read. A timeout, an error and the end of the output all give false;
// ended_ tells the last one apart.
bool ChildProcess::ReadSome(int timeoutMs) {
    pollfd fd{outFd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t got = read(outFd_, buffer, sizeof(buffer));
    if (got == 0) {
        ended_ = true;  // every writer closed the pipe: no line can come any more
    }
    if (got <= 0) {
        return false;
    }
    pending_.append(buffer, static_cast<size_t>(got));
    // Only complete lines move on. After "ab\ncd" the line "ab" is stored and "cd" stays in
    // pending_ until its newline comes.
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
    }
    return true;
}

// The position in scanned_ lasts from call to call, so each line is offered once: a later call
// goes on behind the last match, and lines passed over do not come back.
std::optional<std::string> ChildProcess::WaitForLine(
    const std::function<bool(const std::string&)>& match, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        for (; scanned_ < lines_.size(); ++scanned_) {
            if (match(lines_[scanned_])) {
                return lines_[scanned_++];
            }
        }
        // An unsuccessful read alone is no reason to stop, since the child may just be quiet. The
        // wait ends at the deadline, or early when the child never started or its output has
        // ended.
        if (RemainingMs(deadline) == 0 ||
            (!ReadSome(RemainingMs(deadline)) && (pid_ < 0 || ended_))) {
            return std::nullopt;
        }
    }
}

// Returns the exit code, or 128 plus the signal number for a child ended by a signal (SIGTERM, 15,
// gives 143). A timeout and a child that is not running both give -1.
int ChildProcess::Wait(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // The process is collected now, so its number is forgotten; the destructor and later
            // calls must not use it again.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (RemainingMs(deadline) == 0) {
            return -1;
        }
        // Drains the output meanwhile, so a child writing much never blocks on the pipe.
        if (!ReadSome(std::min(50, RemainingMs(deadline)))) {
            // A poll on no descriptors is a short sleep. Once the pipe is closed ReadSome returns
            // at once, and without this pause the loop would spin until the child exits.
            pollfd none{-1, 0, 0};
            poll(&none, 0, std::min(20, RemainingMs(deadline)));
        }
    }
    return -1;
}

// Reports the lines collected so far without reading new ones. For a running child it adds the
// stacks of its threads from gdb, or, where gdb is not installed, what each thread waits in
// according to /proc.
std::string ChildProcess::Describe() const {
    std::string text = "output so far:\n";
    for (const std::string& line : lines_) {
        text += "  " + line + "\n";
    }
    if (pid_ <= 0) {
        return text + "(not running)\n";
    }
    if (const std::string gdb = FindProgram("gdb"); !gdb.empty()) {
        ChildProcess debugger(gdb, {"-batch", "-nx", "-p", std::to_string(pid_), "-ex",
                                    "thread apply all bt 30"},
                              {});
        // Reads to the end of its output, which comes when it detaches and exits.
        debugger.WaitForLine([](const std::string&) { return false; }, 60000);
        text += "stacks:\n";
        for (const std::string& line : debugger.Lines()) {
            text += line + "\n";
        }
        return text;
    }
    // Each thread has a folder here, and its wchan file names the kernel function the thread
    // sleeps in.
    const std::string task = "/proc/" + std::to_string(pid_) + "/task";
    if (DIR* dir = opendir(task.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            std::ifstream wchan(task + "/" + entry->d_name + "/wchan");
            std::string channel;
            std::getline(wchan, channel);
            text += std::string("thread ") + entry->d_name + " waits in " + channel + "\n";
        }
        closedir(dir);
    }
    return text;
}

// Each failure returns early and leaves x_ unset. The queries below use x_ without checking it, so
// callers must first make sure that the session is running.
XSession::XSession() {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        return;
    }
    int pipeFds[2];
    // Made without close-on-exec, since Xvfb must inherit the write end under the very number
    // passed to it with -displayfd.
    if (pipe(pipeFds) != 0) {
        return;
    }
    std::vector<std::string> argv{xvfb,     "-displayfd", std::to_string(pipeFds[1]),
                                  "-screen", "0",          "1280x1024x24",
                                  "-nolisten", "tcp"};
    std::vector<char*> argp = Pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argp.data(),
                                     environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the read below sees the end of the pipe if Xvfb exits before it has
    // written anything.
    close(pipeFds[1]);
    if (!spawned) {
        close(pipeFds[0]);
        return;
    }
    pid_ = pid;
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // The number may come in pieces, so reading goes on to the newline: "9" followed by "9\n"
    // gives display 99.
    while (number.find('\n') == std::string::npos && RemainingMs(deadline) > 0) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, RemainingMs(deadline)) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    // The server may still be running here; pid_ is already set, so the destructor ends it.
    if (number.empty()) {
        return;
    }
    display_ = std::atoi(number.c_str());
    x_ = XOpenDisplay(DisplayName().c_str());
    if (!x_) {
        display_ = -1;
    }
}

XSession::~XSession() {
    // The connection is closed while the server still lives, because Xlib ends the whole process
    // when it finds its connection broken.
    if (x_) {
        XCloseDisplay(static_cast<Display*>(x_));
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Reads from the root window, so the result is what the screen shows there, whichever window it
// belongs to. Colours are cut to 24 bits, so the failure value 0xFFFFFFFF cannot be mistaken for a
// colour, not even white (0xFFFFFF).
uint32_t XSession::Pixel(int x, int y) {
    auto* display = static_cast<Display*>(x_);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0xFFFFFFFFu;
    }
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

// The pixels come row by row, so the one at (column, row) has index row * width + column: with a
// width of 300, (5, 2) is at 605. The result is empty when the image cannot be had.
std::vector<uint32_t> XSession::Pixels(int x, int y, int width, int height) {
    auto* display = static_cast<Display*>(x_);
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) {
        return pixels;
    }
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

// Gives the position on the screen and the size without the border. The outputs stay untouched
// when the window is gone and the result is false.
bool XSession::Geometry(unsigned long window, int* x, int* y, int* width, int* height) {
    auto* display = static_cast<Display*>(x_);
    ScopedIgnoreXErrors ignore(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return false;
    }
    Window child;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's own corner (0, 0) is translated to the root instead.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// Pop-ups are taken to be the root's direct children that are viewable and bypass the window
// manager (override_redirect), as menus and tooltips do. They are listed from the bottom of the
// stack to the top.
std::vector<XSession::Place> XSession::MappedPopups() {
    auto* display = static_cast<Display*>(x_);
    ScopedIgnoreXErrors ignore(display);
    std::vector<Place> popups;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return popups;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that went away after the tree was read fails here and is skipped.
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && attributes.override_redirect) {
            // As these windows are direct children of the root, their positions are already screen
            // coordinates.
            popups.push_back(Place{attributes.x, attributes.y, attributes.width,
                                   attributes.height});
        }
    }
    if (children) {
        XFree(children);
    }
    return popups;
}

// False covers a missing xdotool, a timeout and a non-zero exit alike, so a search that finds
// nothing looks the same as a tool that is not installed. The program is looked up once per
// process, and later changes to PATH have no effect.
bool XSession::XDoTool(const std::vector<std::string>& args) {
    static const std::string xdotool = FindProgram("xdotool");
    if (xdotool.empty()) {
        return false;
    }
    ChildProcess tool(xdotool, args, {{"DISPLAY", DisplayName()}});
    return tool.Wait(30000) == 0;
}

// Tests the condition first, then repeats it at intervals of up to 20 ms until the time is over.
// It runs no GLib main context, so a condition that depends on one must iterate it itself.
bool XSession::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (RemainingMs(deadline) == 0) {
            return false;
        }
        // The server is asked again after a short poll; nothing here sleeps blindly.
        XSync(static_cast<Display*>(x_), False);
        pollfd none{-1, 0, 0};
        poll(&none, 0, std::min(20, RemainingMs(deadline)));
    }
    return true;
}

}  // namespace platform::ui::test
