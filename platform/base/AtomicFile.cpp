/*
 * Replaces a file by preparing a complete temporary one beside it and renaming that as the last
 * step. The bytes pass through a write loop, then come the permission bits, the flush, the close
 * and the rename. Once the temporary file exists, a failure at any of these steps ends in the same
 * clean-up branch.
 */
#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/DebugOutput.h"

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    // write may take fewer bytes than offered: if it takes 4 of 10, the next round offers the
    // other 6.
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Appended in order: GCC 12 at -O3 misreads a string put in front of another as an
    // overlapping copy (-Wrestrict).
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    // mkstemp fills in the X's, so pattern names the real temporary file from here on.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        DebugOutput("write " + target.string() + ": temporary file: " + std::strerror(errno) +
                    "\n");
        return false;
    }
    // mkstemp creates the file for its owner only, hence the explicit mode.
    mode_t mode = 0644;
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    const bool ok = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const int savedErrno = errno;
    // close stands first so the descriptor is released even after a failed write.
    if (close(fd) != 0 || !ok || rename(pattern.c_str(), target.c_str()) != 0) {
        const int cause = ok ? errno : savedErrno;
        unlink(pattern.c_str());
        DebugOutput("write " + target.string() + ": " + std::strerror(cause) + "\n");
        return false;
    }
    return true;
}

}  // namespace platform
