#include "platform/ui/RemoteWindows.h"

#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"

namespace platform::ui {

namespace {
constexpr int kFindTimeoutMs = 1000;
constexpr int kPostTimeoutMs = 1000;
constexpr int kExitWaitMs = 2000;
}  // namespace

RemoteWindows& RemoteWindows::Instance() {
    static RemoteWindows windows;
    return windows;
}

struct RemoteWindows::ExchangeCount {
    std::mutex lock;
    int running = 0;
    Event none{Event::Reset::Manual, true};

    void Begin() {
        std::lock_guard<std::mutex> guard(lock);
        if (running++ == 0) {
            none.ResetEvent();
        }
    }
    void End() {
        std::lock_guard<std::mutex> guard(lock);
        if (--running == 0) {
            none.Set();
        }
    }
};

RemoteWindows::RemoteWindows() : exchanges_(std::make_shared<ExchangeCount>()) {
    // What the endpoint's and the exchanges' threads use is made first, so it is destroyed
    // after them at exit.
    MessageQueue::Instance();
    WindowTable::Instance();
    GetRealClock().NowMs();
    GetClock();
    WaitLock();
    DebugOutput("");
}

RemoteWindows::~RemoteWindows() {
    endpoint_.Stop();
    WaitForAnyEvent({&exchanges_->none}, kExitWaitMs, &GetRealClock());
}

bool RemoteWindows::EnsureEndpoint() {
    std::lock_guard<std::mutex> guard(lock_);
    if (endpointTried_) {
        return endpoint_.IsRunning();
    }
    endpointTried_ = true;
    const std::filesystem::path folder = ipc::IpcFolder();
    return !folder.empty() && endpoint_.Start(this, folder);
}

void RemoteWindows::StopEndpoint() {
    endpoint_.Stop();
    std::lock_guard<std::mutex> guard(lock_);
    endpointTried_ = false;
}

bool RemoteWindows::IsRemote(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    return remotes_.count(reinterpret_cast<uintptr_t>(hwnd)) > 0;
}

std::optional<RemoteWindows::Remote> RemoteWindows::Lookup(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = remotes_.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == remotes_.end()) {
        return std::nullopt;
    }
    return it->second;
}

HWND RemoteWindows::Find(const wchar_t* className, const wchar_t* title) {
    const std::filesystem::path folder = ipc::IpcFolder();
    if (folder.empty()) {
        return nullptr;
    }
    ipc::IpcFind find;
    if (className) {
        find.className = Utf8FromWide(className);
    }
    if (title) {
        find.title = Utf8FromWide(title);
    }
    for (const ipc::IpcPeer& peer : ipc::IpcClient::ListPeers(folder)) {
        const uint64_t id = ipc::IpcClient::FindWindow(peer, find, kFindTimeoutMs);
        if (id == 0) {
            continue;
        }
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [handle, remote] : remotes_) {
            if (remote.peer.pid == peer.pid && remote.windowId == id) {
                return reinterpret_cast<HWND>(handle);
            }
        }
        const uintptr_t handle = nextHandle_;
        nextHandle_ += 2;
        remotes_[handle] = Remote{peer, id};
        return reinterpret_cast<HWND>(handle);
    }
    return nullptr;
}

bool RemoteWindows::IsAcceptedFromOtherProcess(UINT msg) {
    return msg == WM_COPYDATA || (msg >= kRegisteredMessageFirst && msg <= kRegisteredMessageLast);
}

std::optional<ipc::IpcMessage> RemoteWindows::Pack(uint64_t windowId, UINT msg, WPARAM wParam,
                                                   LPARAM lParam) {
    if (!IsAcceptedFromOtherProcess(msg)) {
        DebugOutput("remote window: message " + std::to_string(msg) +
                    " does not go to other processes\n");
        return std::nullopt;
    }
    ipc::IpcMessage message;
    message.windowId = windowId;
    message.message = msg;
    message.wParam = wParam;
    message.lParam = lParam;
    if (msg == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->cbData > ipc::kMaxCopyDataBytes || (data->cbData > 0 && !data->lpData)) {
            return std::nullopt;
        }
        // The sender's window handle means nothing in the other process.
        message.wParam = 0;
        message.lParam = 0;
        message.hasCopyData = true;
        message.copyDwData = data->dwData;
        const auto* bytes = static_cast<const uint8_t*>(data->lpData);
        message.copyData.assign(bytes, bytes + data->cbData);
    }
    return message;
}

std::optional<LRESULT> RemoteWindows::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           int timeoutMs, Event* stopEvent) {
    const std::optional<Remote> remote = Lookup(hwnd);
    if (!remote) {
        return std::nullopt;
    }
    std::optional<ipc::IpcMessage> message = Pack(remote->windowId, msg, wParam, lParam);
    if (!message) {
        return std::nullopt;
    }
    // The exchange runs on a thread of its own, so the caller can give up on a stop and the
    // UI thread keeps answering sends meanwhile; the thread owns what it uses.
    struct Exchange {
        Event done{Event::Reset::Manual};
        std::optional<int64_t> result;
    };
    auto exchange = std::make_shared<Exchange>();
    exchanges_->Begin();
    std::thread([count = exchanges_, exchange, peer = remote->peer, message = std::move(*message),
                 timeoutMs] {
        exchange->result = ipc::IpcClient::Send(peer, message, timeoutMs);
        exchange->done.Set();
        count->End();
    }).detach();
    if (!MessageQueue::Instance().WaitHandlingSends(exchange->done, stopEvent, kInfinite)) {
        return std::nullopt;
    }
    return exchange->result ? std::optional<LRESULT>(static_cast<LRESULT>(*exchange->result))
                            : std::nullopt;
}

bool RemoteWindows::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::optional<Remote> remote = Lookup(hwnd);
    if (!remote || msg == WM_COPYDATA) {
        return false;
    }
    const std::optional<ipc::IpcMessage> message = Pack(remote->windowId, msg, wParam, lParam);
    return message &&
           ipc::IpcClient::Post(remote->peer, *message, ipc::IpcKind::Post, kPostTimeoutMs);
}

int RemoteWindows::BroadcastPost(UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::filesystem::path folder = ipc::IpcFolder();
    if (folder.empty() || msg == WM_COPYDATA) {
        return 0;
    }
    const std::optional<ipc::IpcMessage> message = Pack(0, msg, wParam, lParam);
    if (!message) {
        return 0;
    }
    int reached = 0;
    for (const ipc::IpcPeer& peer : ipc::IpcClient::ListPeers(folder)) {
        reached +=
            ipc::IpcClient::Post(peer, *message, ipc::IpcKind::Broadcast, kPostTimeoutMs) ? 1 : 0;
    }
    return reached;
}

uint64_t RemoteWindows::FindWindow(const ipc::IpcFind& find) {
    const std::wstring cls = find.className ? WideFromUtf8(*find.className) : std::wstring();
    const std::wstring title = find.title ? WideFromUtf8(*find.title) : std::wstring();
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        const std::optional<WindowState> state = WindowTable::Instance().Get(hwnd);
        if (state && (!find.className || state->className == cls) &&
            (!find.title || state->title == title)) {
            return reinterpret_cast<uint64_t>(hwnd);
        }
    }
    return 0;
}

std::optional<int64_t> RemoteWindows::Deliver(const ipc::IpcMessage& message, bool wait,
                                              Event& stop) {
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(message.windowId));
    if (!IsAcceptedFromOtherProcess(message.message) || !WindowTable::Instance().IsWindow(hwnd) ||
        (message.message == WM_COPYDATA) != message.hasCopyData) {
        DebugOutput("remote message " + std::to_string(message.message) + " refused\n");
        return std::nullopt;
    }
    if (!wait) {
        if (message.hasCopyData) {
            return std::nullopt;
        }
        MessageQueue::Instance().Post(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      static_cast<LPARAM>(message.lParam), true);
        return 0;
    }
    COPYDATASTRUCT data;
    LPARAM lParam = static_cast<LPARAM>(message.lParam);
    if (message.hasCopyData) {
        data.dwData = static_cast<uintptr_t>(message.copyDwData);
        data.cbData = static_cast<DWORD>(message.copyData.size());
        data.lpData = message.copyData.empty() ? nullptr : message.copyData.data();
        lParam = reinterpret_cast<LPARAM>(&data);
    }
    bool completed = false;
    const LRESULT result =
        MessageQueue::Instance().Send(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      lParam, &stop, kInfinite, &completed, true);
    if (!completed) {
        return std::nullopt;
    }
    return static_cast<int64_t>(result);
}

void RemoteWindows::DeliverBroadcast(const ipc::IpcMessage& message) {
    if (!IsAcceptedFromOtherProcess(message.message) || message.hasCopyData) {
        return;
    }
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        MessageQueue::Instance().Post(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      static_cast<LPARAM>(message.lParam), true);
    }
}

}  // namespace platform::ui
