/*
 * Serves the UI thread's queue as a GLib source: callers add work under lock_ and call Wake, the
 * main context finds the source ready, and its dispatch handles one step through DoOneStep.
 * RunUntil and PumpPending drive this through Iterate and learn from member flags whether a quit
 * was taken or nothing was found. A Send from another thread waits on a record that HandleOneSent
 * completes. Window handlers are called with lock_ released, because they may post, set timers or
 * run a nested loop on this same queue.
 */
#include "platform/ui/MessageQueue.h"

#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/base/Clock.h"
#include "platform/ui/WindowTable.h"

namespace platform::ui {

namespace {

// One flag per thread, so a handler running on the UI thread does not change what another thread
// reads.
thread_local bool t_fromOtherProcess = false;

// Marks the message being handled on this thread as one from another process.
class FromOtherProcessScope {
public:
    explicit FromOtherProcessScope(bool fromOtherProcess) : previous_(t_fromOtherProcess) {
        t_fromOtherProcess = fromOtherProcess;
    }
    // Puts back the earlier value and not false, because handlers nest: when a local message sent
    // from inside a foreign one ends, the foreign one is still being handled.
    ~FromOtherProcessScope() { t_fromOtherProcess = previous_; }

private:
    bool previous_;
};

// GLib allocates this whole struct but hands out a GSource pointer, so base must stay the first
// member for the casts to hold.
struct QueueSource {
    GSource base;
    MessageQueue* queue;
};

gboolean QueuePrepare(GSource* source, gint* timeout) {
    MessageQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
    *timeout = queue->TimeoutForMainContext();
    return queue->IsReady();
}

gboolean QueueCheck(GSource* source) {
    return reinterpret_cast<QueueSource*>(source)->queue->IsReady();
}

gboolean QueueDispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<QueueSource*>(source)->queue->DispatchFromSource();
    // Keeps the source attached after the step; G_SOURCE_REMOVE would end all message handling.
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_queueSourceFuncs = {QueuePrepare, QueueCheck, QueueDispatch, nullptr, nullptr,
                                   nullptr};

}  // namespace

MessageQueue::MessageQueue() {
    eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void MessageQueue::EnsureSource() {
    if (source_ || eventFd_ < 0) {
        return;
    }
    GSource* source = g_source_new(&g_queueSourceFuncs, sizeof(QueueSource));
    reinterpret_cast<QueueSource*>(source)->queue = this;
    g_source_add_unix_fd(source, eventFd_, G_IO_IN);
    // A modal loop runs inside a message the source dispatched and must be served too.
    g_source_set_can_recurse(source, TRUE);
    g_source_set_priority(source, sourcePriority_);
    g_source_attach(source, g_main_context_default());
    source_ = source;
}

// Before the source exists the value is only stored, and EnsureSource applies it when it creates
// the source.
void MessageQueue::SetSourcePriority(int priority) {
    if (priority == sourcePriority_) {
        return;
    }
    sourcePriority_ = priority;
    if (source_) {
        g_source_set_priority(static_cast<GSource*>(source_), priority);
    }
}

void MessageQueue::DrainEventFd() {
    if (eventFd_ < 0) {
        return;
    }
    uint64_t count = 0;
    // A read resets the eventfd counter to zero, so the next one fails on the non-blocking
    // descriptor and ends the loop.
    while (read(eventFd_, &count, sizeof(count)) == static_cast<ssize_t>(sizeof(count))) {
    }
}

bool MessageQueue::IsReady() {
    WindowTable& windows = WindowTable::Instance();
    std::lock_guard<std::mutex> guard(lock_);
    if (!sent_.empty() || !posted_.empty()) {
        return true;
    }
    // A hidden window stays in invalid_ without making the queue ready. DoOneStep paints visible
    // windows only, so counting hidden ones would make the loop spin.
    for (HWND hwnd : invalid_) {
        if (windows.IsWindowVisible(hwnd)) {
            return true;
        }
    }
    const uint64_t now = GetClock().NowMs();
    return std::any_of(timers_.begin(), timers_.end(),
                       [now](const auto& timer) { return timer.second.dueMs <= now; });
}

int MessageQueue::TimeoutForMainContext() {
    const int64_t untilTimer = MsUntilNextTimer();
    // The cap of 1 << 30 ms, about 12 days, keeps the value within an int; for a later timer the
    // loop merely wakes early and waits again.
    return untilTimer < 0 ? -1 : static_cast<int>(std::min<int64_t>(untilTimer, 1 << 30));
}

void MessageQueue::DispatchFromSource() {
    // Drained before the step, so a Wake made while the message runs leaves the descriptor
    // readable. Work left over after this one step is found again by IsReady.
    DrainEventFd();
    int quitCode = 0;
    const Step step = DoOneStep(&quitCode);
    // A readable eventfd is enough for GLib to dispatch the source, even when its message has been
    // handled already. PumpPending reads this flag to stop on such an empty dispatch.
    lastDispatchIdle_ = step == Step::Idle;
    if (step == Step::Quit) {
        quitTaken_ = true;
        quitTakenCode_ = quitCode;
    }
    if (step == Step::Handled) {
        ++handledBySource_;
    }
}

bool MessageQueue::Iterate(bool mayBlock, bool* quit, int* quitCode) {
    EnsureSource();
    // Cleared first because the iteration may serve another source, such as a display event, and
    // flags left from an earlier step would then be misread.
    quitTaken_ = false;
    lastDispatchIdle_ = false;
    const bool dispatched = g_main_context_iteration(g_main_context_default(), mayBlock) != FALSE;
    *quit = quitTaken_;
    *quitCode = quitTakenCode_;
    // Cleared again because this call may be nested in a message that an outer Iterate is
    // dispatching. The outer one would otherwise take this quit as its own, besides the copy that
    // the nested loop posts again.
    quitTaken_ = false;
    return dispatched;
}

bool MessageQueue::IsHandlingMessageFromOtherProcess() {
    return t_fromOtherProcess;
}

MessageQueue& MessageQueue::Instance() {
    static MessageQueue queue;
    return queue;
}

void MessageQueue::BindUiThread() {
    std::lock_guard<std::mutex> guard(lock_);
    if (uiThread_ == std::thread::id()) {
        uiThread_ = std::this_thread::get_id();
    }
}

bool MessageQueue::IsUiThread() const {
    std::lock_guard<std::mutex> guard(lock_);
    return uiThread_ == std::this_thread::get_id();
}

void MessageQueue::Wake() {
    // Loops sleep in two different places, so both are signalled: wake_ ends the headless wait in
    // RunUntil and the one in WaitHandlingSends, the eventfd ends a poll in the main context.
    wake_.Set();
    if (eventFd_ >= 0) {
        const uint64_t one = 1;
        // A full counter already wakes the loop; nothing is lost when the write fails.
        [[maybe_unused]] const ssize_t written = write(eventFd_, &one, sizeof(one));
    }
}

bool MessageQueue::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProcess) {
    // PostQuit stores the quit without a window, so Forget on hwnd cannot take it out of the
    // queue.
    if (msg == WM_QUIT) {
        PostQuit(static_cast<int>(wParam));
        return true;
    }
    if (hwnd && !WindowTable::Instance().IsWindow(hwnd)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        posted_.push_back(Posted{MSG{hwnd, msg, wParam, lParam}, fromOtherProcess});
    }
    // Must follow the push: woken earlier, the loop could find the queue empty and go back to
    // sleep with the message in it.
    Wake();
    return true;
}

void MessageQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        posted_.push_back(Posted{MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}, false});
    }
    Wake();
}

LRESULT MessageQueue::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Event* stopEvent,
                           int timeoutMs, bool* completed, bool fromOtherProcess) {
    if (completed) {
        *completed = false;
    }
    if (!WindowTable::Instance().IsWindow(hwnd)) {
        return 0;
    }
    if (IsUiThread()) {
        FromOtherProcessScope scope(fromOtherProcess);
        const LRESULT result = WindowTable::Instance().Dispatch(hwnd, msg, wParam, lParam);
        if (completed) {
            *completed = true;
        }
        return result;
    }
    // Shared, because the sender may return as soon as done is set, while HandleOneSent is still
    // inside that Set call; its own reference keeps the event alive.
    auto record = std::make_shared<SentMessage>();
    record->msg = MSG{hwnd, msg, wParam, lParam};
    record->fromOtherProcess = fromOtherProcess;
    {
        std::lock_guard<std::mutex> guard(lock_);
        sent_.push_back(record);
    }
    Wake();
    const int index = WaitForAnyEvent({&record->done, stopEvent}, timeoutMs);
    // Index 0 is done; any other result means the stop event or the time-out. HandleOneSent pops
    // the record and sets started under lock_, so checking here under the same lock leaves two
    // outcomes: the message is withdrawn unhandled, or it has begun and its result is awaited.
    if (index != 0) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!record->started) {
            sent_.erase(std::remove(sent_.begin(), sent_.end(), record), sent_.end());
            return 0;
        }
        // The UI thread needs lock_ to finish the message, so waiting with it held could deadlock.
        guard.unlock();
        record->done.Wait(kInfinite);
    }
    if (completed) {
        *completed = true;
    }
    return record->result;
}

bool MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    if (!hwnd || !WindowTable::Instance().IsWindow(hwnd)) {
        return false;
    }
    const uint64_t now = GetClock().NowMs();
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The first tick comes a full period from now: armed at 1000 with 250, the timer is due at
        // 1250.
        timers_[{hwnd, id}] = Timer{elapseMs, now + elapseMs};
    }
    // A loop already asleep worked out its time-out from the older timers and has to compute it
    // again.
    Wake();
    return true;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> guard(lock_);
    return timers_.erase({hwnd, id}) > 0;
}

bool MessageQueue::HasTimer(HWND hwnd, UINT_PTR id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return timers_.count({hwnd, id}) > 0;
}

void MessageQueue::Invalidate(HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A window already in the set has its paint pending and its wake sent, so repeated calls
        // collapse into one WM_PAINT.
        if (!invalid_.insert(hwnd).second) {
            return;
        }
    }
    Wake();
}

// Messages in sent_ are left in place, because another thread is blocked on each of them until
// HandleOneSent sets its done event.
void MessageQueue::Forget(HWND hwnd) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = timers_.begin(); it != timers_.end();) {
        it = it->first.first == hwnd ? timers_.erase(it) : std::next(it);
    }
    posted_.erase(std::remove_if(posted_.begin(), posted_.end(),
                                 [hwnd](const Posted& p) { return p.msg.hwnd == hwnd; }),
                  posted_.end());
    invalid_.erase(hwnd);
}

bool MessageQueue::HandleOneSent() {
    std::shared_ptr<SentMessage> record;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (sent_.empty()) {
            return false;
        }
        record = sent_.front();
        sent_.pop_front();
        record->started = true;
    }
    {
        FromOtherProcessScope scope(record->fromOtherProcess);
        record->result = WindowTable::Instance().Dispatch(record->msg.hwnd, record->msg.message,
                                                          record->msg.wParam, record->msg.lParam);
    }
    // Set only after result is written, since the sender reads result as soon as it wakes.
    record->done.Set();
    return true;
}

bool MessageQueue::WaitHandlingSends(Event& done, Event* stopEvent, int timeoutMs) {
    if (!IsUiThread()) {
        return WaitForAnyEvent({&done, stopEvent}, timeoutMs) == 0;
    }
    const bool bounded = timeoutMs >= 0;
    const uint64_t deadline = GetClock().NowMs() + static_cast<uint64_t>(bounded ? timeoutMs : 0);
    while (true) {
        while (HandleOneSent()) {
        }
        int remaining = kInfinite;
        if (bounded) {
            const uint64_t now = GetClock().NowMs();
            // Time already spent is taken off after each wake: with 500 ms allowed and a wake
            // after 200, the next wait gets 300.
            remaining = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        // Index 2 is wake_, which says only that something was queued. The loop goes round to look
        // for sends; posts, paints and timers stay queued for the outer loop.
        const int index = WaitForAnyEvent({&done, stopEvent, &wake_}, remaining);
        if (index == 0) {
            return true;
        }
        if (index != 2) {
            // The loop outside may have been woken for a post; let it look again.
            wake_.Set();
            return false;
        }
    }
}

MessageQueue::Step MessageQueue::DoOneStep(int* quitCode) {
    WindowTable& windows = WindowTable::Instance();
    if (HandleOneSent()) {
        return Step::Handled;
    }
    std::unique_lock<std::mutex> guard(lock_);
    if (!posted_.empty()) {
        const MSG msg = posted_.front().msg;
        const bool fromOtherProcess = posted_.front().fromOtherProcess;
        if (msg.message == WM_QUIT) {
            posted_.pop_front();
            if (quitCode) {
                *quitCode = static_cast<int>(msg.wParam);
            }
            return Step::Quit;
        }
        posted_.pop_front();
        guard.unlock();
        // A message posted without a window is taken off the queue and counted as handled, but no
        // window receives it.
        if (msg.hwnd) {
            FromOtherProcessScope scope(fromOtherProcess);
            windows.Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
        return Step::Handled;
    }
    for (auto it = invalid_.begin(); it != invalid_.end(); ++it) {
        const HWND hwnd = *it;
        if (windows.IsWindowVisible(hwnd)) {
            // Removed before WM_PAINT goes out, so an Invalidate made by the paint handler is kept
            // for another paint. It also has to happen under the lock, since the set may change
            // once that is released.
            invalid_.erase(it);
            guard.unlock();
            windows.Dispatch(hwnd, WM_PAINT, 0, 0);
            return Step::Handled;
        }
    }
    const uint64_t now = GetClock().NowMs();
    // Finds the timer overdue the longest: at 150, with timers due at 100 and 140, the one at 100
    // fires. On a tie the first in key order wins.
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.dueMs <= now &&
            (due == timers_.end() || it->second.dueMs < due->second.dueMs)) {
            due = it;
        }
    }
    if (due != timers_.end()) {
        const HWND hwnd = due->first.first;
        const UINT_PTR id = due->first.second;
        // Rearmed before the dispatch, so that the handler can still kill or change the timer.
        // Counting starts from now: period 100, due at 1000 but handled at 1350, gives 1450. The
        // minimum of 1 keeps a timer of period 0 from being due again within the same millisecond.
        due->second.dueMs = now + std::max<UINT>(1, due->second.periodMs);
        guard.unlock();
        if (!windows.IsWindow(hwnd)) {
            // Armed from another thread just as its window went: Forget has already run, so
            // the timer would tick into nothing for ever.
            KillTimer(hwnd, id);
            return Step::Handled;
        }
        windows.Dispatch(hwnd, WM_TIMER, id, 0);
        return Step::Handled;
    }
    return Step::Idle;
}

int64_t MessageQueue::MsUntilNextTimer() const {
    std::lock_guard<std::mutex> guard(lock_);
    if (timers_.empty()) {
        return -1;
    }
    const uint64_t now = GetClock().NowMs();
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (const auto& [key, timer] : timers_) {
        next = std::min(next, timer.dueMs);
    }
    // An overdue timer gives 0; the unsigned subtraction would wrap round to a huge wait.
    return next <= now ? 0 : static_cast<int64_t>(next - now);
}

int MessageQueue::Run() {
    int code = 0;
    // The condition never holds, so this returns only after a quit.
    RunUntil([] { return false; });
    // RunUntil posted the quit again for the loops outside; this is the outermost one.
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(posted_.begin(), posted_.end(),
                           [](const Posted& p) { return p.msg.message == WM_QUIT; });
    if (it != posted_.end()) {
        code = static_cast<int>(it->msg.wParam);
        posted_.erase(it);
    }
    return code;
}

bool MessageQueue::RunUntil(const std::function<bool()>& done) {
    BindUiThread();
    while (!done()) {
        bool quit = false;
        int quitCode = 0;
        if (Iterate(false, &quit, &quitCode)) {
            if (quit) {
                PostQuit(quitCode);
                return false;
            }
            continue;
        }
        std::function<bool()> idle;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Copied out so that the handler runs without lock_ and may itself post messages or
            // call SetIdleHandler.
            idle = idleHandler_;
        }
        if (idle && idle()) {
            continue;
        }
        if (waitInMainContext_) {
            // Sleeps in poll until the eventfd, a display event or the next timer.
            if (Iterate(true, &quit, &quitCode) && quit) {
                PostQuit(quitCode);
                return false;
            }
            continue;
        }
        const int64_t untilTimer = MsUntilNextTimer();
        const int timeout =
            untilTimer < 0 ? kInfinite : static_cast<int>(std::min<int64_t>(untilTimer, 1 << 30));
        // Zero means a timer has come due since the last iteration, so the loop goes straight back
        // to serve it.
        if (timeout != 0) {
            // A message posted after the iteration above has already set wake_, so this wait
            // returns at once and does not miss it.
            wake_.Wait(timeout);
        }
    }
    return true;
}

int MessageQueue::PumpPending() {
    BindUiThread();
    const uint64_t before = handledBySource_;
    // Bounded, so a timer of period 0 or a handler that posts to itself cannot spin forever.
    for (int i = 0; i < 100000; ++i) {
        bool quit = false;
        int quitCode = 0;
        const bool dispatched = Iterate(false, &quit, &quitCode);
        if (quit) {
            // Put back for the loop outside. The break must follow, or the next pass would take
            // the same quit again.
            PostQuit(quitCode);
            break;
        }
        if (!dispatched || lastDispatchIdle_) {
            break;
        }
    }
    // Messages handled by a loop nested in one of these handlers advance the same counter and are
    // part of the result.
    return static_cast<int>(handledBySource_ - before);
}

bool MessageQueue::IsQuitPending() const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(posted_.begin(), posted_.end(),
                       [](const Posted& p) { return p.msg.message == WM_QUIT; });
}

void MessageQueue::SetIdleHandler(std::function<bool()> handler) {
    std::lock_guard<std::mutex> guard(lock_);
    idleHandler_ = std::move(handler);
}

void MessageQueue::ResetForTests() {
    std::deque<std::shared_ptr<SentMessage>> sent;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapped out and not just cleared, so that threads blocked in Send can be released below,
        // once lock_ is free. They return 0, the record's initial result.
        sent.swap(sent_);
        posted_.clear();
        invalid_.clear();
        timers_.clear();
        idleHandler_ = nullptr;
        uiThread_ = std::thread::id();
    }
    for (auto& record : sent) {
        record->done.Set();
    }
}

}  // namespace platform::ui
