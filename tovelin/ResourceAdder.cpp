/*
 * Checks the chosen image files and starts the packaging tool with them. In a session where no
 * offer or payload was chosen, the empty paths end the call at its first check.
 */
#include "tovelin/ResourceAdder.h"

#include "platform/base/Folders.h"
#include "platform/base/ProcessLauncher.h"

namespace tovelin {

namespace {
// The error_code overload does not throw on a failed lookup; such a path counts as missing.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}
}  // namespace

bool LaunchResourceAdder(const ChosenImageFiles& files, const std::filesystem::path& updaterPath,
                         const std::filesystem::path& programFolder) {
    if (files.offerPath.empty() || files.payloadPath.empty() || files.filterPath.empty()) {
        return false;
    }
    const std::filesystem::path offer = platform::PathFromWide(files.offerPath);
    const std::filesystem::path payload = platform::PathFromWide(files.payloadPath);
    const std::filesystem::path filter = platform::PathFromWide(files.filterPath);
    if (!Exists(offer) || !Exists(payload) || !Exists(filter)) {
        return false;
    }
    const std::filesystem::path tool = programFolder / kResourceAdderName;
    if (!Exists(tool)) {
        return false;  // a missing tool is skipped without a word
    }
    platform::LaunchRequest request;
    request.program = tool;
    // The tool receives its arguments by position, so this order is part of the interface with it.
    request.arguments = {platform::WideFromPath(updaterPath), files.offerPath, files.payloadPath,
                         files.filterPath};
    return platform::GetProcessLauncher().Launch(request).started;
}

// On Linux this link names the running executable; if it cannot be read, the result is an empty
// path.
std::filesystem::path OwnExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace tovelin
