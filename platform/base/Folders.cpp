#include "platform/base/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/base/Utf.h"

namespace platform {
namespace {

// A byte b of a name that is not part of valid UTF-8 is written as kEscapedByteBase + b. Only
// bytes from 0x80 can be such bytes, so the range is U+DC80 to U+DCFF: lone low surrogates,
// which no valid UTF-8 decodes to.
constexpr wchar_t kEscapedByteBase = 0xDC00;
constexpr wchar_t kFirstEscapedByte = 0xDC80;
constexpr wchar_t kLastEscapedByte = 0xDCFF;

// The length of the well-formed UTF-8 sequence at bytes[at] (shortest form, no surrogates, at
// most U+10FFFF), or 0 when the byte there does not start one.
size_t Utf8SequenceLength(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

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
    std::string bytes;
    bytes.reserve(path.size());
    size_t run = 0;  // start of the characters not yet written
    for (size_t i = 0; i <= path.size(); ++i) {
        const wchar_t c = i < path.size() ? path[i] : L'\0';
        const bool special = i == path.size() || c == L'\\' || c == kBackslashStandIn ||
                             (c >= kFirstEscapedByte && c <= kLastEscapedByte);
        if (!special) {
            continue;
        }
        bytes += Utf8FromWide(path.substr(run, i - run));
        run = i + 1;
        if (i == path.size()) {
            break;
        }
        if (c == L'\\') {
            bytes += '/';
        } else if (c == kBackslashStandIn) {
            bytes += '\\';
        } else {
            bytes += static_cast<char>(c - kEscapedByteBase);
        }
    }
    return std::filesystem::path(bytes);
}

std::wstring WideFromPath(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    std::wstring wide;
    wide.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            wide += static_cast<wchar_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const std::wstring decoded = WideFromUtf8(std::string_view(bytes).substr(i, length));
        if (decoded.size() == 1 && decoded[0] == L'\\') {
            wide += kBackslashStandIn;
        } else if (decoded.size() == 1 && decoded[0] == kBackslashStandIn) {
            // The stand-in itself, as bytes, so it does not come back as a backslash.
            for (size_t k = 0; k < length; ++k) {
                wide += static_cast<wchar_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[i + k]));
            }
        } else {
            wide += decoded;
        }
        i += length;
    }
    return wide;
}

std::wstring PathTextForDisplay(std::wstring_view widePath) {
    std::wstring text(widePath);
    for (wchar_t& c : text) {
        if (c == kBackslashStandIn) {
            c = L'\\';
        } else if (c >= kFirstEscapedByte && c <= kLastEscapedByte) {
            c = 0xFFFD;
        }
    }
    return text;
}

bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

}  // namespace platform
