#pragma once
// The one clock of the system: tick count, local time and the deadline waits that every event
// wait, sleep and timer goes through. Tests install a VirtualClock and advance it by hand, so
// every delay of the system (polls, retries, light frames, time-outs) runs on virtual time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// The fields of a Windows local-time record (as GetLocalTime fills it).
struct LocalTime {
    int year = 1970;
    int month = 1;        // 1..12
    int dayOfWeek = 4;    // 0 Sunday .. 6 Saturday
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int milliseconds = 0; // 0..999
};

class IClock {
public:
    virtual ~IClock() = default;

    // Monotonic milliseconds since an arbitrary start; never wraps.
    virtual uint64_t NowMs() = 0;
    virtual LocalTime GetLocalTime() = 0;

    // Blocks the caller, which holds `lock` (the wait lock of Event.h), until `cv` is notified or
    // NowMs() reaches deadlineMs. May return early (spurious wake-up): callers re-check.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           uint64_t deadlineMs) = 0;

    // The 32-bit millisecond tick count; wraps after 49.7 days. Compare ticks with unsigned
    // differences: (now - then) >= periodMs.
    uint32_t GetTickCount() { return static_cast<uint32_t>(NowMs()); }
};

// The real clock: steady time for ticks and waits, the machine's local time zone for LocalTime.
class RealClock final : public IClock {
public:
    uint64_t NowMs() override;
    LocalTime GetLocalTime() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   uint64_t deadlineMs) override;
};

// A clock that moves only when a test advances it. Waits on it end when their deadline is
// passed by Advance, or when their event is set.
class VirtualClock final : public IClock {
public:
    explicit VirtualClock(uint64_t startMs = 0, LocalTime startLocal = {});
    ~VirtualClock() override;

    uint64_t NowMs() override;
    LocalTime GetLocalTime() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   uint64_t deadlineMs) override;

    // Moves time forward and wakes every wait whose deadline has passed.
    void Advance(uint64_t ms);
    void SetLocalTime(const LocalTime& local);
    // Number of threads blocked in a timed wait on this clock right now; lets a test advance
    // only once a worker has reached its wait.
    int WaiterCount();
    // Timed waits begun on this clock so far, counting each return to the wait after a wake:
    // a test that advances the clock sees a woken thread settle when this number moves.
    uint64_t WaitsBegun() const { return waitsBegun_.load(); }

private:
    std::atomic<uint64_t> waitsBegun_{0};
    std::atomic<uint64_t> nowMs_;  // read without the wait lock; changed under it
    uint64_t localBaseMs_;
    LocalTime localBase_;
    std::vector<std::condition_variable*> waiting_;  // guarded by the wait lock
};

// The clock in force for the whole process (the real clock unless a test installed another).
IClock& GetClock();
// The real clock, whatever is installed: for bounds that must hold in real time under tests,
// such as the bounded join of a worker thread.
IClock& GetRealClock();

// Installs a clock for the lifetime of this object (tests only; not while waits are running).
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(IClock& clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    IClock* previous_;
};

// Sleeps on the clock in force. Returns early only when stopEvent (if given) is set; then true.
class Event;
bool SleepMs(uint32_t ms, Event* stopEvent = nullptr);

}  // namespace platform
