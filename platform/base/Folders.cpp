#include "platform/base/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/base/Utf.h"

namespace platform {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

// An XDG variable counts only when it holds an absolute path, as the XDG rules say.
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        return value;
    }
    return HomeFolder() / fallbackUnderHome;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    if (const char* value = std::getenv("ONDREL_PROGRAM_DIR"); value && *value) {
        return value;
    }
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error);
    }
    const std::filesystem::path folder = exe.parent_path();
#ifdef PLATFORM_PROGRAM_DIR_FROM_BIN
    const std::filesystem::path installed =
        (folder / PLATFORM_PROGRAM_DIR_FROM_BIN).lexically_normal();
    if (std::filesystem::is_directory(installed, error)) {
        return installed;
    }
#endif
    return folder;
}

std::filesystem::path LocalAppDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path PrivateTempFolder() {
    std::filesystem::path base = "/tmp";
    if (const char* value = std::getenv("TMPDIR"); value && value[0] == '/') {
        base = value;
    }
    const auto folder = base / ("ondrel-" + std::to_string(getuid()));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        return {};
    }
    return folder;
}

std::filesystem::path PathFromWide(std::wstring_view path) {
    std::string utf8 = Utf8FromWide(path);
    for (char& c : utf8) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(utf8);
}

std::wstring WideFromPath(const std::filesystem::path& path) {
    return WideFromUtf8(path.native());
}

bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

}  // namespace platform
