/*
 * Chooses the folder for the sockets and the registry, trying the runtime directory first and the
 * private temp folder second. Either candidate must pass EnsurePrivateFolder, and the result is
 * empty when neither does.
 */
#include "platform/ipc/IpcFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"

namespace platform::ipc {

bool EnsurePrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return false;
    }
    // An existing entry is no error yet: the checks below decide about it. The parent must exist,
    // since mkdir makes one level.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        DebugOutput("ipc folder " + folder.string() + ": cannot create\n");
        return false;
    }
    // lstat looks at a symbolic link itself, so a link fails the directory test. A folder with
    // mode 0755 is refused, not changed to 0700.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 0777) != 0700) {
        DebugOutput("ipc folder " + folder.string() + ": not a private folder of this user\n");
        return false;
    }
    return true;
}

std::filesystem::path IpcFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat info {};
        // A runtime directory that fails here, or whose subfolder is refused, leads on to the temp
        // folder.
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
            const std::filesystem::path folder = std::filesystem::path(runtime) / "ondrel";
            if (EnsurePrivateFolder(folder)) {
                return folder;
            }
        }
    }
    const std::filesystem::path temp = PrivateTempFolder();
    if (temp.empty()) {
        return {};
    }
    const std::filesystem::path folder = temp / "ipc";
    return EnsurePrivateFolder(folder) ? folder : std::filesystem::path();
}

}  // namespace platform::ipc
