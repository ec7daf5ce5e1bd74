#pragma once
// The listening end of a process's windows: a socket "w-<pid>.sock" in the IPC folder. Each
// connection carries one request (find, send, post, broadcast) and is handled on a thread of
// its own, so a send that opens a modal window does not hold up the others. A peer that runs
// as another user is refused before anything is read. Stop wakes and joins every thread.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Event.h"
#include "platform/ipc/IpcWire.h"

namespace platform::ipc {

// What the endpoint asks of the process (the UI layer answers). Called on endpoint threads.
class IIpcHandler {
public:
    virtual ~IIpcHandler() = default;
    // The id of a top-level window matching the find, or 0.
    virtual uint64_t FindWindow(const IpcFind& find) = 0;
    // Delivers to one window: with wait, blocks until handled and gives the result (nullopt
    // when there is no such window, the message is not accepted from other processes, or stop
    // was set first); without wait, posts it.
    virtual std::optional<int64_t> Deliver(const IpcMessage& message, bool wait, Event& stop) = 0;
    // Posts to every top-level window of the process.
    virtual void DeliverBroadcast(const IpcMessage& message) = 0;
};

class IpcEndpoint {
public:
    IpcEndpoint() = default;
    ~IpcEndpoint();
    IpcEndpoint(const IpcEndpoint&) = delete;
    IpcEndpoint& operator=(const IpcEndpoint&) = delete;

    // False when the folder is not usable or the socket cannot be made.
    bool Start(IIpcHandler* handler, const std::filesystem::path& folder);
    void Stop();
    bool IsRunning() const { return listenFd_ >= 0; }
    std::filesystem::path SocketPath() const { return socketPath_; }
    // Connections refused because the peer runs as another user (for tests and the debug sink).
    int RefusedPeers() const { return refused_.load(); }

    static std::string SocketName(pid_t pid);

private:
    void AcceptLoop();
    void Handle(int fd);

    IIpcHandler* handler_ = nullptr;
    std::filesystem::path socketPath_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    Event stop_{Event::Reset::Manual};
    std::thread acceptThread_;
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the connection threads that have finished (the accept thread, before each accept).
    void ReapFinished();

    std::mutex lock_;
    std::vector<Connection> connections_;
    std::atomic<int> refused_{0};
};

}  // namespace platform::ipc
