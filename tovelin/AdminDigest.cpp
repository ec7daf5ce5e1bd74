/*
 * Finds the stored administrator digest and provides the hashing and comparison a password check
 * needs. LoadAdminDigest walks the candidate paths in order and returns the first digest whose
 * file passes the ownership, permission and format tests. A candidate that fails is skipped
 * without an error, and nullopt means none passed.
 */
#include "tovelin/AdminDigest.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Folders.h"

namespace tovelin {
namespace {

constexpr size_t kDigestChars = 32;
constexpr size_t kMaxDigestFileBytes = 256;

// Upper-case digits are refused because MD5HexString yields lower case and DigestsEqual compares
// byte by byte.
bool IsDigest(std::string_view text) {
    if (text.size() != kDigestChars) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadTrustedDigest(const std::filesystem::path& path, uid_t owner) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::string bytes;
    // The tests use the open descriptor, not the path, so they describe the same file that is read
    // even if the path is replaced meanwhile.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner &&
        (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
        static_cast<size_t>(info.st_size) <= kMaxDigestFileBytes) {
        char buffer[kMaxDigestFileBytes + 1];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            bytes.assign(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    // Allows for an editor's final newline: 32 digits plus a newline are 33 bytes and become 32
    // here.
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' ||
                              bytes.back() == ' ' || bytes.back() == '\t')) {
        bytes.pop_back();
    }
    if (!IsDigest(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

AdminDigestSource DefaultAdminDigestSource() {
    AdminDigestSource source;
    source.candidates.push_back(platform::ProgramFolder() / "tovelin-admin.md5");
    source.candidates.emplace_back("/etc/tovelin/admin.md5");
    source.trustedOwner = 0;
    return source;
}

std::optional<std::string> LoadAdminDigest(const AdminDigestSource& source) {
    for (const std::filesystem::path& path : source.candidates) {
        if (std::optional<std::string> digest = ReadTrustedDigest(path, source.trustedOwner)) {
            return digest;
        }
    }
    return std::nullopt;
}

std::string MD5HexString(std::string_view bytes) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    // The returned string belongs to the checksum, so it is copied before the free.
    std::string hex = g_checksum_get_string(checksum);  // lower-case hexadecimal
    g_checksum_free(checksum);
    return hex;
}

bool DigestsEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differing bits gather over the whole length without an early exit; volatile keeps the
    // compiler from shortening the loop.
    volatile unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    }
    return difference == 0;
}

}  // namespace tovelin
