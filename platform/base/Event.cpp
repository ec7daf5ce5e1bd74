/*
 * Implements events on one global mutex, with a separate condition variable for each blocked wait.
 * A wait registers its variable with every event it watches, then loops between testing the
 * signals and sleeping; Set marks the event and notifies whoever is registered. Signals are tested
 * and consumed under the lock, so one auto-reset signal releases a single wait.
 */
#include "platform/base/Event.h"

#include <algorithm>
#include <condition_variable>

#include "platform/base/Clock.h"

namespace platform {

// Lives on the stack of the waiting call; events hold only pointers to it.
struct Event::Waiter {
    std::condition_variable cv;
};

std::mutex& WaitLock() {
    static std::mutex lock;
    return lock;
}

Event::Event(Reset reset, bool initiallySet)
    : manualReset_(reset == Reset::Manual), signaled_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
    std::lock_guard<std::mutex> guard(WaitLock());
    signaled_ = true;
    for (Waiter* waiter : waiters_) {
        // One thread sleeps on each waiter, so notify_one is enough.
        waiter->cv.notify_one();
    }
}

void Event::ResetEvent() {
    std::lock_guard<std::mutex> guard(WaitLock());
    signaled_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> guard(WaitLock());
    return signaled_;
}

WaitResult Event::Wait(int timeoutMs) {
    Event* self = this;
    return WaitForAnyEvent(std::span<Event* const>(&self, 1), timeoutMs) == 0
               ? WaitResult::Signaled
               : WaitResult::TimedOut;
}

int WaitForAnyEvent(std::span<Event* const> events, int timeoutMs, IClock* clock) {
    IClock& time = clock ? *clock : GetClock();
    std::unique_lock<std::mutex> lock(WaitLock());

    // Stops at the first set event: if 1 and 2 are both set, it returns 1 and leaves 2 set.
    auto takeSignaled = [&]() -> int {
        for (size_t i = 0; i < events.size(); ++i) {
            Event* event = events[i];
            if (event && event->signaled_) {
                if (!event->manualReset_) {
                    event->signaled_ = false;
                }
                return static_cast<int>(i);
            }
        }
        return -1;
    };

    int index = takeSignaled();
    if (index >= 0 || timeoutMs == 0) {
        return index;
    }

    Event::Waiter waiter;
    for (Event* event : events) {
        if (event) {
            event->waiters_.push_back(&waiter);
        }
    }
    const bool bounded = timeoutMs > 0;
    // Computed once, so wake-ups without a signal do not extend the wait.
    const uint64_t deadline = bounded ? time.NowMs() + static_cast<uint64_t>(timeoutMs) : 0;
    // Signals are tested before the deadline, so an event set just as time runs out still counts.
    while ((index = takeSignaled()) < 0) {
        if (!bounded) {
            waiter.cv.wait(lock);
            continue;
        }
        if (time.NowMs() >= deadline) {
            break;
        }
        time.WaitUntil(lock, waiter.cv, deadline);
    }
    for (Event* event : events) {
        if (event) {
            auto& list = event->waiters_;
            // Must happen before waiter goes out of scope, or Set would use a dangling pointer. An
            // event listed twice was added twice, and each pass removes one entry.
            list.erase(std::find(list.begin(), list.end(), &waiter));
        }
    }
    return index;
}

}  // namespace platform
