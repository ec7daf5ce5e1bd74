#pragma once
// Events as our code uses them: manual-reset (stays set until Reset) and auto-reset
// (one successful wait consumes the signal), and waits on one or several with a time-out in
// milliseconds on the clock in force. All events share one wait lock, so a wait on several
// events sees a consistent picture and a set never races a wait.

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class IClock;

// A time-out of kInfinite waits until an event is set.
constexpr int kInfinite = -1;

enum class WaitResult { Signaled, TimedOut };

class Event {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset reset = Reset::Manual, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void ResetEvent();
    // True when set, without consuming an auto-reset signal.
    bool IsSet() const;

    // Waits up to timeoutMs (kInfinite: no limit; 0: test and return).
    WaitResult Wait(int timeoutMs);

private:
    friend int WaitForAnyEvent(std::span<Event* const> events, int timeoutMs, IClock* clock);
    struct Waiter;
    const bool manualReset_;
    bool signaled_;
    std::vector<Waiter*> waiters_;  // guarded by the wait lock
};

// Waits until one of the events is set. Returns the index of the set event (the lowest one when
// several are set; an auto-reset event is consumed), or -1 on time-out. The clock defaults to
// the one in force; a bounded join passes the real clock so it ends in real time under tests.
int WaitForAnyEvent(std::span<Event* const> events, int timeoutMs, IClock* clock = nullptr);
inline int WaitForAnyEvent(std::initializer_list<Event*> events, int timeoutMs,
                           IClock* clock = nullptr) {
    return WaitForAnyEvent(std::span<Event* const>(events.begin(), events.size()), timeoutMs,
                           clock);
}

// The lock every event wait and every virtual-clock advance takes.
std::mutex& WaitLock();

}  // namespace platform
