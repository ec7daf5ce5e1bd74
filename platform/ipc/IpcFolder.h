#pragma once
// The per-user folder of the window-message sockets and the message-name registry:
// $XDG_RUNTIME_DIR/ondrel (when that is an absolute folder of this user), else
// PrivateTempFolder()/ipc. Created with mode 0700 and refused (empty path) when it exists but
// is not a real folder of this user with exactly that mode, so no other user can plant a
// socket or read the registry there.

#include <filesystem>

namespace platform::ipc {

std::filesystem::path IpcFolder();

// The checks IpcFolder makes of its folder: a real folder (no symbolic link), owned by this
// user, mode 0700. Creates it when missing.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

}  // namespace platform::ipc
