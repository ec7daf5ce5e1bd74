#pragma once
// What the install tests share: running a program to its end, and installing the build's tree
// into a temporary DESTDIR (prefix /usr) with `cmake --install`.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/ui/display/XSession.h"

namespace install_test {

struct Ran {
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs the program to its end (bounded by timeoutMs of real time).
inline Ran RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment = {},
                    int timeoutMs = 300000) {
    platform::ui::test::ChildProcess child(program, arguments, environment);
    Ran ran;
    if (!child.IsStarted()) {
        ran.output = program + " did not start";
        return ran;
    }
    child.WaitForLine([](const std::string&) { return false; }, timeoutMs);
    for (const std::string& line : child.Lines()) {
        ran.output += line + "\n";
    }
    ran.exitCode = child.Wait(timeoutMs);
    return ran;
}

// Installs the build into root (as DESTDIR) below the prefix /usr; the prefix's folder.
inline std::filesystem::path InstallInto(const std::filesystem::path& root) {
    const Ran install = RunToEnd(ONDREL_CMAKE_COMMAND, {"--install", ONDREL_BUILD_DIR, "--prefix", "/usr"},
                                 {{"DESTDIR", root.string()}});
    EXPECT_EQ(install.exitCode, 0) << install.output;
    return root / "usr";
}

// Whether a path lies in the source tree (which holds the build trees).
inline bool InSourceTree(const std::string& path) {
    const std::string source = std::filesystem::path(ONDREL_SOURCE_DIR).lexically_normal().string();
    return path.compare(0, source.size(), source) == 0 &&
           (path.size() == source.size() || path[source.size()] == '/');
}

}  // namespace install_test
