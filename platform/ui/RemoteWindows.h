#pragma once
// The windows of this process as other processes see them, and theirs as this process sees
// them, over platform/ipc.
//
// This process's endpoint starts with its first top-level window. Other processes may find its
// top-level windows by class and title and send, post or broadcast to them. Only WM_COPYDATA
// (its bytes copied into this process) and registered messages (0xC000..0xFFFF) are taken from
// other processes: the others carry addresses or drive the window itself. While such a message
// is handled, MessageQueue::IsHandlingMessageFromOtherProcess() is true.
//
// A window of another process found here gets a handle of its own (odd numbers, apart from
// local handles); sends to it wait for the other process, are abandoned when the sender's stop
// event is set, and on the UI thread keep handling messages sent to this process meanwhile.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class RemoteWindows final : public ipc::IIpcHandler {
public:
    static RemoteWindows& Instance();
    ~RemoteWindows() override;

    // Starts the endpoint once; false when the IPC folder or socket is not usable.
    bool EnsureEndpoint();
    void StopEndpoint();
    const ipc::IpcEndpoint& Endpoint() const { return endpoint_; }

    bool IsRemote(HWND hwnd) const;
    // A window of another process, or null.
    HWND Find(const wchar_t* className, const wchar_t* title);
    // nullopt when not delivered or not handled in time (timeoutMs < 0: no bound).
    std::optional<LRESULT> Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs,
                                Event* stopEvent);
    bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Posts to the top-level windows of every other process; the number of processes reached.
    int BroadcastPost(UINT msg, WPARAM wParam, LPARAM lParam);

    static bool IsAcceptedFromOtherProcess(UINT msg);

    uint64_t FindWindow(const ipc::IpcFind& find) override;
    std::optional<int64_t> Deliver(const ipc::IpcMessage& message, bool wait, Event& stop) override;
    void DeliverBroadcast(const ipc::IpcMessage& message) override;

private:
    RemoteWindows();
    struct Remote {
        ipc::IpcPeer peer;
        uint64_t windowId = 0;
    };
    std::optional<Remote> Lookup(HWND hwnd) const;
    // The message as it travels: a copy-data block's bytes instead of its address.
    static std::optional<ipc::IpcMessage> Pack(uint64_t windowId, UINT msg, WPARAM wParam,
                                               LPARAM lParam);

    // A send to another process runs on a thread of its own (so its caller can give up on a
    // stop and the UI thread keeps answering sends meanwhile). The threads belong to this
    // object: each can be woken through its eventfd, and StopEndpoint and the destructor wake
    // and join them all, so none outlives what it uses.
    struct Exchange;
    void ReapFinishedExchanges();  // exchangesLock_ held
    void StopExchanges();

    std::mutex exchangesLock_;
    std::vector<std::shared_ptr<Exchange>> exchanges_;  // guarded by exchangesLock_

    mutable std::mutex lock_;
    std::map<uintptr_t, Remote> remotes_;
    uintptr_t nextHandle_ = 0x100001;
    bool endpointTried_ = false;
    ipc::IpcEndpoint endpoint_;
};

}  // namespace platform::ui
