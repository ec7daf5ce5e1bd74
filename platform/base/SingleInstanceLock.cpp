#include "platform/base/SingleInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"

namespace platform {
namespace {

// Escaped names longer than this are cut and given a hash of the whole name, so every name
// fits in a file name (255 bytes) and different names stay different files.
constexpr size_t kMaxEscapedBytes = 120;

std::filesystem::path RuntimeFolder() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
        return value;
    }
    return PrivateTempFolder();
}

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Letters, digits, "-", "_" and "." stay; every other byte of the UTF-8 name becomes "%XX",
// so no separator or other special character reaches the file name.
std::string EscapedName(std::wstring_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = Utf8FromWide(name);
    std::string escaped;
    for (const char c : utf8) {
        const auto byte = static_cast<uint8_t>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.') {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    if (escaped.size() > kMaxEscapedBytes) {
        char hash[17];
        std::snprintf(hash, sizeof(hash), "%016llx",
                      static_cast<unsigned long long>(Fnv1a64(utf8)));
        escaped = escaped.substr(0, kMaxEscapedBytes - 17) + "~" + hash;
    }
    return escaped;
}

}  // namespace

std::filesystem::path SingleInstanceLock::LockFile(std::wstring_view name) {
    const std::filesystem::path folder = RuntimeFolder();
    if (folder.empty()) {
        return {};
    }
    return folder / ("ondrel-instance-" + EscapedName(name) + ".lock");
}

SingleInstanceLock::SingleInstanceLock(std::wstring_view name) {
    const std::filesystem::path file = LockFile(name);
    if (file.empty()) {
        DebugOutput("single-instance lock: no runtime folder; going on without a lock\n");
        return;
    }
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        DebugOutput("single-instance lock " + file.string() + ": open: " + std::strerror(errno) +
                    "; going on without a lock\n");
        return;
    }
    int result = 0;
    while ((result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        descriptor_ = descriptor;
        return;
    }
    const int cause = errno;
    close(descriptor);
    if (cause == EWOULDBLOCK) {
        heldElsewhere_ = true;
        return;
    }
    DebugOutput("single-instance lock " + file.string() + ": flock: " + std::strerror(cause) +
                "; going on without a lock\n");
}

SingleInstanceLock::~SingleInstanceLock() {
    // The file stays: removing it could let a second holder lock a new file of the same name
    // while a third still holds the old one.
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

}  // namespace platform
