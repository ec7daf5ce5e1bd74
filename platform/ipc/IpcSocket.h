#pragma once
// A connected Unix-domain stream socket of the window-message layer, with whole-record reads
// and writes bounded in real milliseconds (another process does not run on the test's virtual
// clock) and the peer's user id from the kernel (SO_PEERCRED).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/ipc/IpcWire.h"

namespace platform::ipc {

class IpcSocket {
public:
    IpcSocket() = default;
    explicit IpcSocket(int fd) : fd_(fd) {}
    ~IpcSocket();
    IpcSocket(IpcSocket&& other) noexcept;
    IpcSocket& operator=(IpcSocket&& other) noexcept;
    IpcSocket(const IpcSocket&) = delete;
    IpcSocket& operator=(const IpcSocket&) = delete;

    // Connects and checks that the listening end runs as this user; an invalid socket
    // otherwise. *refused is set when nobody listens (a stale socket file). A listener that
    // takes no connections (stopped, hung: its queue full) is waited for at most timeoutMs
    // and gives an invalid socket with *refused false: it is alive, only busy.
    static IpcSocket Connect(const std::filesystem::path& path, bool* refused = nullptr,
                             int timeoutMs = kConnectTimeoutMs);

    bool IsValid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // The user id of the process at the other end, or nullopt.
    std::optional<uid_t> PeerUid() const;
    std::optional<pid_t> PeerPid() const;

    // A descriptor (an eventfd) whose becoming readable abandons every wait of this socket,
    // so a caller can stop a transfer bounded by no time-out. Not owned; -1: none.
    void SetWakeFd(int wakeFd) { wakeFd_ = wakeFd; }

    // timeoutMs < 0: no bound.
    [[nodiscard]] bool WriteAll(std::span<const uint8_t> bytes, int timeoutMs);
    [[nodiscard]] bool ReadAll(std::span<uint8_t> bytes, int timeoutMs);
    // Waits at most timeoutMs for the peer to answer or to read everything written to it.
    // False when what was written still lies unread at the end (a peer that took the
    // connection but does not read: stopped or hung), or on the wake descriptor.
    [[nodiscard]] bool WaitPeerTakes(int timeoutMs);
    // One record: header checked, payload read; nullopt on a bad header, a short read or time-out.
    [[nodiscard]] std::optional<std::pair<IpcKind, std::vector<uint8_t>>> ReadRecord(
        uint32_t maxPayload, int timeoutMs);

private:
    bool WaitFor(short events, uint64_t deadlineMs, bool bounded);
    int fd_ = -1;
    int wakeFd_ = -1;
};

}  // namespace platform::ipc
