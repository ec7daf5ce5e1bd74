/*
 * Carries messages between this process's windows and those of other processes. Outgoing calls
 * turn a handle into a peer and window id through remotes_, pack the message and pass it to
 * IpcClient; incoming ones reach Deliver, DeliverBroadcast and FindWindow from the endpoint and go
 * on to the local message queue and window table. Both directions check
 * IsAcceptedFromOtherProcess. lock_ guards the handle map and endpointTried_, exchangesLock_ the
 * running sends, and no method here holds both at once.
 */
#include "platform/ui/RemoteWindows.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>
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
// Given to each peer's call separately, so the waits of one search add up: three peers that do not
// answer can take about 3000 ms.
constexpr int kFindTimeoutMs = 1000;
constexpr int kPostTimeoutMs = 1000;
}  // namespace

RemoteWindows& RemoteWindows::Instance() {
    static RemoteWindows windows;
    return windows;
}

// One send in progress, shared by the caller waiting for it and the exchanges_ list. wakeFd
// signals towards the thread, done and result come back from it.
struct RemoteWindows::Exchange {
    Exchange() : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Exchange() {
        if (thread.joinable()) {
            thread.join();
        }
        // Closed only after the join: the thread still waits on this descriptor, and a closed
        // number could be reused for another file.
        if (wakeFd >= 0) {
            close(wakeFd);
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // Abandons the exchange: its socket waits end at once.
    void Wake() const {
        const uint64_t one = 1;
        // An eventfd takes 8-byte writes that add to its counter. The counter stays readable until
        // it is read, so a wake that comes before the thread starts waiting is not lost.
        [[maybe_unused]] const ssize_t ignored = write(wakeFd, &one, sizeof one);
    }

    const int wakeFd;
    Event done{Event::Reset::Manual};
    std::optional<int64_t> result;  // written by the thread before done is set
    std::thread thread;
};

RemoteWindows::RemoteWindows() {
    // What the endpoint's threads use is made first, so it is destroyed after them at exit.
    MessageQueue::Instance();
    WindowTable::Instance();
    GetRealClock().NowMs();
    GetClock();
    WaitLock();
    DebugOutput("");
}

RemoteWindows::~RemoteWindows() {
    // The endpoint calls back into this object as its handler, so it is stopped while all the
    // members still exist.
    endpoint_.Stop();
    StopExchanges();
}

// Every Send calls this first, so finished exchanges, including those whose caller gave up, are
// cleared by the next send. The join is short because setting done is the last thing the thread
// does.
void RemoteWindows::ReapFinishedExchanges() {
    std::erase_if(exchanges_, [](const std::shared_ptr<Exchange>& exchange) {
        if (!exchange->done.IsSet()) {
            return false;
        }
        exchange->thread.join();
        return true;
    });
}

void RemoteWindows::StopExchanges() {
    std::vector<std::shared_ptr<Exchange>> running;
    {
        std::lock_guard<std::mutex> guard(exchangesLock_);
        // Taking the list out under the lock leaves the joins below to run without it, and gives
        // each exchange to one stopping caller only.
        running.swap(exchanges_);
    }
    // All are woken before the first join, so the waits end together rather than one after
    // another.
    for (const std::shared_ptr<Exchange>& exchange : running) {
        exchange->Wake();
    }
    for (const std::shared_ptr<Exchange>& exchange : running) {
        if (exchange->thread.joinable()) {
            exchange->thread.join();
        }
    }
}

bool RemoteWindows::EnsureEndpoint() {
    std::lock_guard<std::mutex> guard(lock_);
    if (endpointTried_) {
        return endpoint_.IsRunning();
    }
    // Set before the attempt, so a failed start or an empty folder is not tried again on each
    // call. Only StopEndpoint allows a new attempt.
    endpointTried_ = true;
    const std::filesystem::path folder = ipc::IpcFolder();
    return !folder.empty() && endpoint_.Start(this, folder);
}

void RemoteWindows::StopEndpoint() {
    endpoint_.Stop();
    StopExchanges();
    std::lock_guard<std::mutex> guard(lock_);
    // Cleared last: until then an EnsureEndpoint on another thread sees an attempt already made
    // and does not start the endpoint in the middle of the stop.
    endpointTried_ = false;
}

bool RemoteWindows::IsRemote(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    return remotes_.count(reinterpret_cast<uintptr_t>(hwnd)) > 0;
}

// Returns a copy, so callers can do their slow IPC calls without holding lock_.
std::optional<RemoteWindows::Remote> RemoteWindows::Lookup(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = remotes_.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == remotes_.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Asks the peers one by one and takes the first non-zero window id. A null class name or title is
// left unset in the request, and FindWindow on the answering side then accepts any value for it.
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
        // Taken only after the peer has answered, so a slow peer does not hold up other threads'
        // lookups.
        std::lock_guard<std::mutex> guard(lock_);
        // A handle stands for one window of one endpoint: the same process id and window id
        // behind another socket (another runtime folder, or a process id reused) is another
        // window, and gets a handle of its own.
        for (const auto& [handle, remote] : remotes_) {
            if (remote.peer.pid == peer.pid && remote.peer.socket == peer.socket &&
                remote.windowId == id) {
                return reinterpret_cast<HWND>(handle);
            }
        }
        const uintptr_t handle = nextHandle_;
        // Steps of two from an odd start keep every handle odd: 0x100001, 0x100003 and so on.
        // Entries are not erased, so a handle is never given to a second window.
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
        // Refuses a missing block, one above the size limit, and a size without a pointer. A null
        // pointer with size 0 passes and travels as an empty block.
        if (!data || data->cbData > ipc::kMaxCopyDataBytes || (data->cbData > 0 && !data->lpData)) {
            return std::nullopt;
        }
        // The sender's window handle means nothing in the other process.
        message.wParam = 0;
        message.lParam = 0;
        message.hasCopyData = true;
        message.copyDwData = data->dwData;
        const auto* bytes = static_cast<const uint8_t*>(data->lpData);
        // The message owns these bytes from here on, because the sending thread may still run
        // after Send has given up and the caller's buffer is gone.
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
    auto exchange = std::make_shared<Exchange>();
    if (exchange->wakeFd < 0) {
        return std::nullopt;
    }
    {
        // Held from the thread's start until it is listed, so StopExchanges cannot run in between
        // and miss a running thread.
        std::lock_guard<std::mutex> guard(exchangesLock_);
        ReapFinishedExchanges();
        try {
            // The thread holds the exchange by address: the list (or the stop that empties it)
            // joins the thread before the exchange can go.
            exchange->thread = std::thread([raw = exchange.get(), peer = remote->peer,
                                            message = std::move(*message), timeoutMs] {
                // The result is written before done is set, and Send reads it only after the wait
                // on done succeeds, so the two threads never touch it at the same time.
                raw->result = ipc::IpcClient::Send(peer, message, timeoutMs, raw->wakeFd);
                raw->done.Set();
            });
        } catch (const std::system_error&) {
            DebugOutput("remote window: no thread for a send\n");
            // The exchange is not in the list yet and has no thread to join, so it simply goes
            // with the local pointer.
            return std::nullopt;
        }
        exchanges_.push_back(exchange);
    }
    // No bound is needed here: timeoutMs goes to the IPC call in the thread, which sets done when
    // that call returns.
    if (!MessageQueue::Instance().WaitHandlingSends(exchange->done, stopEvent, kInfinite)) {
        // The caller leaves without joining. The exchange stays in the list, which keeps it alive
        // until a later Send or StopExchanges joins its thread.
        exchange->Wake();
        return std::nullopt;
    }
    return exchange->result ? std::optional<LRESULT>(static_cast<LRESULT>(*exchange->result))
                            : std::nullopt;
}

bool RemoteWindows::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const std::optional<Remote> remote = Lookup(hwnd);
    // Pack would accept WM_COPYDATA, so it is turned away here; the receiving Deliver also refuses
    // copy data that nobody waits for.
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
    // Packed once, with window id 0, because each receiving process picks its own top-level
    // windows in DeliverBroadcast.
    const std::optional<ipc::IpcMessage> message = Pack(0, msg, wParam, lParam);
    if (!message) {
        return 0;
    }
    int reached = 0;
    for (const ipc::IpcPeer& peer : ipc::IpcClient::ListPeers(folder)) {
        // Counts processes, not windows: with three peers and one failed post the result is 2.
        reached +=
            ipc::IpcClient::Post(peer, *message, ipc::IpcKind::Broadcast, kPostTimeoutMs) ? 1 : 0;
    }
    return reached;
}

uint64_t RemoteWindows::FindWindow(const ipc::IpcFind& find) {
    const std::wstring cls = find.className ? WideFromUtf8(*find.className) : std::wstring();
    const std::wstring title = find.title ? WideFromUtf8(*find.title) : std::wstring();
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        // The window may have gone since the list was taken, so an empty state is skipped.
        const std::optional<WindowState> state = WindowTable::Instance().Get(hwnd);
        // An unset field matches any window, whereas an empty title that is set matches only
        // windows with an empty title.
        if (state && (!find.className || state->className == cls) &&
            (!find.title || state->title == title)) {
            // The local handle serves as the window id; it comes back as windowId in Deliver. The
            // 0 below means no match, as Find expects.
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
        // The bytes belong to message, which a queued entry could outlast, so copy data is
        // delivered only when the sender waits.
        if (message.hasCopyData) {
            return std::nullopt;
        }
        MessageQueue::Instance().Post(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      static_cast<LPARAM>(message.lParam), true);
        // Says only that the message was passed to the queue; the window's own answer is not known
        // here.
        return 0;
    }
    COPYDATASTRUCT data;
    LPARAM lParam = static_cast<LPARAM>(message.lParam);
    if (message.hasCopyData) {
        // The block is rebuilt around this process's copy of the bytes, giving the window an
        // address it can read. An empty block gets a null pointer and size 0.
        data.dwData = static_cast<uintptr_t>(message.copyDwData);
        data.cbData = static_cast<DWORD>(message.copyData.size());
        data.lpData = message.copyData.empty() ? nullptr : message.copyData.data();
        lParam = reinterpret_cast<LPARAM>(&data);
    }
    bool completed = false;
    const LRESULT result =
        MessageQueue::Instance().Send(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      lParam, &stop, kInfinite, &completed, true);
    // A window may answer 0, so the flag, not the result, tells a handled message from a wait that
    // ended early.
    if (!completed) {
        return std::nullopt;
    }
    return static_cast<int64_t>(result);
}

void RemoteWindows::DeliverBroadcast(const ipc::IpcMessage& message) {
    if (!IsAcceptedFromOtherProcess(message.message) || message.hasCopyData) {
        return;
    }
    // The message's windowId is not looked at; each window that is top-level at this moment gets
    // its own queued copy.
    for (HWND hwnd : WindowTable::Instance().TopLevelWindows()) {
        MessageQueue::Instance().Post(hwnd, message.message, static_cast<WPARAM>(message.wParam),
                                      static_cast<LPARAM>(message.lParam), true);
    }
}

}  // namespace platform::ui
