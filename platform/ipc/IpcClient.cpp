/*
 * Finds other processes by their socket files and sends them requests: a window lookup, a message
 * that waits for its result, or one that does not. Each call opens its own connection, so calls
 * share no state and need no order. Failures come back as 0, an empty optional or false.
 */
#include "platform/ipc/IpcClient.h"

#include <unistd.h>

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcSocket.h"

namespace platform::ipc {

namespace {
// Writing a request never takes longer than the endpoint waits for it, whatever the caller's
// bound: a peer that does not read (stopped, hung) must not hold the writer.
int RequestBound(int timeoutMs) {
    return timeoutMs < 0 ? kRequestTimeoutMs : std::min(timeoutMs, kRequestTimeoutMs);
}

// What is left of timeoutMs (below 0: no bound) since startMs.
int Remaining(int timeoutMs, uint64_t startMs) {
    if (timeoutMs < 0) {
        return -1;
    }
    // With a bound of 500 ms, 200 ms spent leaves 300, and 500 or more leaves 0. Comparing first
    // keeps the result from going negative, which would mean no bound.
    const uint64_t spent = GetRealClock().NowMs() - startMs;
    return spent >= static_cast<uint64_t>(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent);
}
}  // namespace

std::vector<IpcPeer> IpcClient::ListPeers(const std::filesystem::path& folder) {
    std::vector<IpcPeer> peers;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 8 || name.rfind("w-", 0) != 0 ||
            name.substr(name.size() - 5) != ".sock") {
            continue;
        }
        // The 7 is the prefix plus the suffix: w-1234.sock has 11 characters, leaving the 4
        // digits.
        const std::string digits = name.substr(2, name.size() - 7);
        // Nine digits at most keep the number within a 32-bit pid and stop std::stol from
        // throwing.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid()) {
            continue;
        }
        bool refused = false;
        IpcSocket probe = IpcSocket::Connect(entry.path(), &refused);
        if (!probe.IsValid()) {
            // Only a refused connection deletes the socket file; after other failures the peer is
            // just skipped.
            if (refused) {
                std::filesystem::remove(entry.path(), ec);
            }
            continue;
        }
        peers.push_back(IpcPeer{entry.path(), pid});
    }
    return peers;
}

// The bound applies to the write and the reply separately, unlike in Send. A result of 0 covers
// every failure as well as a reply of 0.
uint64_t IpcClient::FindWindow(const IpcPeer& peer, const IpcFind& find, int timeoutMs) {
    IpcSocket socket = IpcSocket::Connect(peer.socket);
    if (!socket.IsValid() || !socket.WriteAll(EncodeFind(find), RequestBound(timeoutMs))) {
        return 0;
    }
    auto reply = socket.ReadRecord(sizeof(IpcFindReply), timeoutMs);
    if (!reply || reply->first != IpcKind::FindReply) {
        return 0;
    }
    return DecodeFindReply(reply->second).value_or(0);
}

std::optional<int64_t> IpcClient::Send(const IpcPeer& peer, const IpcMessage& message,
                                       int timeoutMs, int wakeFd) {
    // Taken before connecting, so that time counts against the caller's bound too.
    const uint64_t start = GetRealClock().NowMs();
    IpcSocket socket = IpcSocket::Connect(peer.socket);
    socket.SetWakeFd(wakeFd);
    const int requestBound = RequestBound(timeoutMs);
    if (!socket.IsValid() ||
        !socket.WriteAll(EncodeMessage(IpcKind::Send, message), requestBound)) {
        return std::nullopt;
    }
    // A send may wait without bound for a window that is busy with it, but not for a peer
    // that never even read it.
    const int takeBound =
        timeoutMs < 0 ? requestBound : std::min(requestBound, Remaining(timeoutMs, start));
    if (!socket.WaitPeerTakes(takeBound)) {
        return std::nullopt;
    }
    auto reply = socket.ReadRecord(sizeof(IpcSendReply), Remaining(timeoutMs, start));
    if (!reply || reply->first != IpcKind::SendReply) {
        return std::nullopt;
    }
    const std::optional<IpcSendReply> decoded = DecodeSendReply(reply->second);
    // An unhandled message gives an empty result, which keeps it distinct from a handled one whose
    // result is 0.
    if (!decoded || decoded->handled == 0) {
        return std::nullopt;
    }
    return decoded->result;
}

// True means the request was written, not that the peer acted on it; no reply is read.
bool IpcClient::Post(const IpcPeer& peer, const IpcMessage& message, IpcKind kind, int timeoutMs) {
    IpcSocket socket = IpcSocket::Connect(peer.socket);
    return socket.IsValid() &&
           socket.WriteAll(EncodeMessage(kind, message), RequestBound(timeoutMs));
}

}  // namespace platform::ipc
