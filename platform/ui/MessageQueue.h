#pragma once
// The one message queue of the process's UI thread: posted and sent messages, paints, window
// timers and the quit message, all timed by the clock of platform/base (a VirtualClock under
// tests).
//
// Order within one pass: messages sent from other threads, then posted messages (a quit is
// taken only when it reaches the front), then paints of visible invalid windows, then one due
// timer. Window timers are periodic until killed; arming an armed timer replaces its period
// and restarts it; a timer that is late by several periods fires once, then runs from now,
// so ticks never pile up.
//
// The queue is a source of GLib's default main context, woken through an eventfd, so a display
// backend's events and the toolkit's messages, timers and cross-thread sends are served by one
// loop; the loops here iterate that context. Headless (the default), a loop that finds nothing
// ready waits on the clock of platform/base, so tests drive it with a VirtualClock; with a
// display (SetWaitInMainContext) it blocks in the main context until a message, a due timer
// or a native event.
//
// Threads: Post, SetTimer, KillTimer, Invalidate and Send may be called from any thread; the
// loops (Run, RunUntil, PumpPending) only on the UI thread, the thread that made the first
// window or ran the first loop.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/base/Event.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class MessageQueue {
public:
    static MessageQueue& Instance();

    // Makes the calling thread the UI thread when there is none yet.
    void BindUiThread();
    bool IsUiThread() const;

    // fromOtherProcess marks a message that came from another process while it is handled
    // (see IsHandlingMessageFromOtherProcess).
    bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProcess = false);
    void PostQuit(int exitCode);

    // Sends to a window of this process and returns its result. On the UI thread the window
    // handles it at once. From another thread the caller blocks until the UI thread has
    // handled it; it gives up (result 0, *completed false) when stopEvent is set or timeoutMs
    // passes before the UI thread has begun the message. Once begun it is always waited for,
    // because the handler may still read what lParam points to.
    LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Event* stopEvent = nullptr,
                 int timeoutMs = kInfinite, bool* completed = nullptr,
                 bool fromOtherProcess = false);

    // Waits for done (true), stop (false) or the time-out (false). On the UI thread messages
    // that other threads send meanwhile are handled, so two parties that send to each other
    // do not wait for ever.
    bool WaitHandlingSends(Event& done, Event* stopEvent, int timeoutMs);

    // True on the UI thread while it handles a message that came from another process: such
    // a message carries numbers only, never an address of this process.
    static bool IsHandlingMessageFromOtherProcess();

    bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    bool HasTimer(HWND hwnd, UINT_PTR id) const;
    void Invalidate(HWND hwnd);
    // Drops everything queued for a window that is gone.
    void Forget(HWND hwnd);

    // The message loop: returns the exit code of the quit message that ends it.
    int Run();
    // A nested loop until done() is true. A quit seen meanwhile ends it too and is posted again,
    // so the loop outside ends as well; then the result is false.
    bool RunUntil(const std::function<bool()>& done);
    // Handles what is ready now (sends, posts, paints, due timers) without waiting; leaves a
    // quit in the queue. Returns the number of messages handled.
    int PumpPending();
    bool IsQuitPending() const;

    // Called by the loops when nothing is ready, before they wait; returns true when it did
    // something (advanced a virtual clock, clicked a button), so the loop looks again. Tests
    // use it to script what happens inside a modal loop.
    void SetIdleHandler(std::function<bool()> handler);
    // Milliseconds until the next timer is due (0 when one is due), or -1 without timers.
    int64_t MsUntilNextTimer() const;

    // Forgets every message, timer and the UI thread (between tests).
    void ResetForTests();

    // With a display: loops wait in GLib's main context (on the real clock) instead of on
    // the clock of platform/base. Set once at start-up, before the first loop.
    void SetWaitInMainContext(bool wait) { waitInMainContext_ = wait; }
    // The GLib priority of the queue's source in the main context (G_PRIORITY_DEFAULT unless
    // set). A display host lowers it while a painted frame waits to be drawn, so the frame
    // reaches the screen before the queue's next message. UI thread only.
    void SetSourcePriority(int priority);
    int SourcePriority() const { return sourcePriority_; }
    bool WaitsInMainContext() const { return waitInMainContext_; }
    // Messages, paints and timers the GLib source has handled so far (for tests and
    // benchmarks that count wake-ups).
    uint64_t HandledBySource() const { return handledBySource_; }

    // Called by the GLib source (internal).
    bool IsReady();
    int TimeoutForMainContext();
    void DispatchFromSource();
    int EventFd() const { return eventFd_; }

private:
    MessageQueue();

    struct SentMessage {
        MSG msg;
        bool fromOtherProcess = false;
        LRESULT result = 0;
        Event done{Event::Reset::Manual};
        bool started = false;
    };
    struct Timer {
        UINT periodMs = 0;
        uint64_t dueMs = 0;
    };
    enum class Step { Handled, Quit, Idle };

    struct Posted {
        MSG msg;
        bool fromOtherProcess = false;
    };

    Step DoOneStep(int* quitCode);
    bool HandleOneSent();
    void Wake();
    void DrainEventFd();
    void EnsureSource();
    // One non-blocking (or blocking) iteration of the main context; true when something was
    // dispatched. A quit taken by the source is left in *quitCode, with *quit set.
    bool Iterate(bool mayBlock, bool* quit, int* quitCode);

    mutable std::mutex lock_;
    std::thread::id uiThread_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::deque<Posted> posted_;
    std::set<HWND> invalid_;
    std::map<std::pair<HWND, UINT_PTR>, Timer> timers_;
    std::function<bool()> idleHandler_;
    Event wake_{Event::Reset::Auto};
    int eventFd_ = -1;
    void* source_ = nullptr;  // the GSource, attached to the default main context
    int sourcePriority_ = 0;  // G_PRIORITY_DEFAULT
    bool waitInMainContext_ = false;
    // Set by the source's dispatch when it took a quit, read by the loop that iterated.
    bool quitTaken_ = false;
    int quitTakenCode_ = 0;
    bool lastDispatchIdle_ = false;
    uint64_t handledBySource_ = 0;
};

}  // namespace platform::ui
