/*
 * Supplies ticks, local time and timed waits from either the machine or a hand-driven clock,
 * chosen through one process-wide pointer. Waiters enter WaitUntil holding the shared wait lock,
 * which the condition variable releases while they sleep. The virtual clock changes its tick under
 * that same lock and then notifies its registered waiters, so an advance cannot slip in between a
 * waiter's deadline check and its sleep.
 */
#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/base/Event.h"

namespace platform {
namespace {

// Null selects the real clock. The pointer does not own its target, which must outlive the
// override.
std::atomic<IClock*> g_override{nullptr};

std::chrono::steady_clock::time_point SteadyEpoch() {
    // Fixed by the first call, so real ticks count from then and not from process start.
    static const auto epoch = std::chrono::steady_clock::now();
    return epoch;
}

LocalTime FromTm(const std::tm& tm, int milliseconds) {
    LocalTime out;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.dayOfWeek = tm.tm_wday;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.milliseconds = milliseconds;
    return out;
}

// Adds the elapsed time as seconds and lets timegm carry it into the larger fields. A base at 900
// ms plus 1250 ms makes 2150: two seconds added, 150 ms left. The weekday is recomputed from the
// date, so base.dayOfWeek has no effect.
LocalTime AddMs(const LocalTime& base, uint64_t elapsedMs) {
    std::tm tm{};
    tm.tm_year = base.year - 1900;
    tm.tm_mon = base.month - 1;
    tm.tm_mday = base.day;
    tm.tm_hour = base.hour;
    tm.tm_min = base.minute;
    tm.tm_sec = base.second;
    tm.tm_isdst = -1;
    const uint64_t totalMs = static_cast<uint64_t>(base.milliseconds) + elapsedMs;
    tm.tm_sec += static_cast<int>(totalMs / 1000);
    timegm(&tm);  // normalises the fields; no time zone is involved
    return FromTm(tm, static_cast<int>(totalMs % 1000));
}

}  // namespace

uint64_t RealClock::NowMs() {
    // Offset so the tick count starts well above zero, as a machine's uptime would.
    constexpr uint64_t kStartOffsetMs = 10'000'000;
    const auto elapsed = std::chrono::steady_clock::now() - SteadyEpoch();
    return kStartOffsetMs +
           std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

LocalTime RealClock::GetLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return FromTm(tm, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           now.time_since_epoch())
                                           .count() %
                                       1000));
}

void RealClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          uint64_t deadlineMs) {
    const uint64_t now = NowMs();
    // Without this check the unsigned subtraction below would wrap to a huge wait.
    if (deadlineMs <= now) {
        return;
    }
    cv.wait_for(lock, std::chrono::milliseconds(deadlineMs - now));
}

VirtualClock::VirtualClock(uint64_t startMs, LocalTime startLocal)
    : nowMs_(startMs), localBaseMs_(startMs), localBase_(startLocal) {}

VirtualClock::~VirtualClock() = default;

// Takes no lock because waiters call it while already holding the wait lock, which is not
// recursive.
uint64_t VirtualClock::NowMs() {
    return nowMs_.load();
}

LocalTime VirtualClock::GetLocalTime() {
    std::lock_guard<std::mutex> guard(WaitLock());
    return AddMs(localBase_, nowMs_ - localBaseMs_);
}

void VirtualClock::SetLocalTime(const LocalTime& local) {
    std::lock_guard<std::mutex> guard(WaitLock());
    // Both halves of the base change together, so local time runs on from the new value while the
    // tick count is unaffected.
    localBase_ = local;
    localBaseMs_ = nowMs_.load();
}

void VirtualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                             uint64_t deadlineMs) {
    if (NowMs() >= deadlineMs) {
        return;
    }
    waiting_.push_back(&cv);
    ++waitsBegun_;
    // No time-out is needed, since only Advance moves this clock. The lock is held again on
    // return, which covers the erase.
    cv.wait(lock);
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &cv));
}

void VirtualClock::Advance(uint64_t ms) {
    std::lock_guard<std::mutex> guard(WaitLock());
    nowMs_ += ms;
    // Every registered wait is notified, whatever its deadline; those not yet due re-check and
    // wait again.
    for (std::condition_variable* cv : waiting_) {
        cv->notify_all();
    }
}

int VirtualClock::WaiterCount() {
    std::lock_guard<std::mutex> guard(WaitLock());
    return static_cast<int>(waiting_.size());
}

IClock& GetRealClock() {
    static RealClock real;
    return real;
}

IClock& GetClock() {
    IClock* current = g_override.load();
    return current ? *current : GetRealClock();
}

// Keeps the replaced pointer, so nested overrides must end in reverse order.
ScopedClockOverride::ScopedClockOverride(IClock& clock) : previous_(g_override.exchange(&clock)) {}

ScopedClockOverride::~ScopedClockOverride() {
    g_override.store(previous_);
}

bool SleepMs(uint32_t ms, Event* stopEvent) {
    // A larger value would turn negative in the cast, and a negative time-out means no limit:
    // 0xFFFFFFFF would become -1.
    const int limit = ms > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(ms);
    // Nobody can set this local event, so a sleep without stopEvent runs to its time-out.
    Event never;
    return WaitForAnyEvent({stopEvent ? stopEvent : &never}, limit) == 0 && stopEvent;
}

}  // namespace platform

