#pragma once
// The calling end: the endpoints of the other processes of this user, and find, send, post and
// broadcast to them. Every call opens one connection and checks the peer's user. Blocking I/O
// is bounded in real milliseconds. Connecting and writing a request are bounded even when the
// caller's time-out is below 0 (no bound): that bounds only a send's wait for a peer that has
// read the request and is handling it, so a stopped or hung peer never holds a caller.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ipc/IpcWire.h"

namespace platform::ipc {

struct IpcPeer {
    std::filesystem::path socket;
    pid_t pid = 0;
};

class IpcClient {
public:
    // Every endpoint in the folder except this process's; socket files nobody listens on are
    // removed on the way. An endpoint that takes no connections (stopped, hung) is left out
    // this time, its file kept.
    static std::vector<IpcPeer> ListPeers(const std::filesystem::path& folder);
    // The window id, or 0 when the peer has no such window or does not answer.
    static uint64_t FindWindow(const IpcPeer& peer, const IpcFind& find, int timeoutMs);
    // The window's result, or nullopt when it was not delivered or handled in time, or when
    // wakeFd (an eventfd, -1: none) became readable meanwhile.
    static std::optional<int64_t> Send(const IpcPeer& peer, const IpcMessage& message,
                                       int timeoutMs, int wakeFd = -1);
    // Post or Broadcast; true when the peer took the request.
    static bool Post(const IpcPeer& peer, const IpcMessage& message, IpcKind kind, int timeoutMs);
};

}  // namespace platform::ipc
