#pragma once
// A virtual clock that runs itself, event by event: whenever at least `minWaiters` threads are
// blocked in timed waits (and none is still on its way out of one), time jumps to the earliest
// of their deadlines and only the waits due then are woken. Delays and time-outs cost
// microseconds and happen in deadline order, however slowly the threads are scheduled: a
// 2500 ms late reply always misses two 1000 ms reads. A test with a late reply pending sets
// two waiters (the channel and the model's delay thread), so time never runs while the channel
// works between its waits. A test whose threads also wait without a time-out (for a turn on a
// HID path, say) names the work still to come instead (HoldTimeFor: a due time and the thread
// that acts by it): time then never runs past it while that thread is not waiting on the clock,
// however late the thread gets to its wait.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Event.h"

class SteppingClock final : public platform::IClock {
public:
    explicit SteppingClock(uint64_t startMs = 1000) : nowMs_(startMs), pump_([this] { Run(); }) {}
    ~SteppingClock() override {
        stop_ = true;
        pump_.join();
    }

    uint64_t NowMs() override { return nowMs_.load(); }
    platform::LocalTime GetLocalTime() override { return {}; }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   uint64_t deadlineMs) override {
        if (nowMs_.load() >= deadlineMs)
            return;
        waits_.push_back({&cv, deadlineMs, std::this_thread::get_id()});
        cv.wait(lock);
        waits_.erase(
            std::find_if(waits_.begin(), waits_.end(), [&](const Wait& w) { return w.cv == &cv; }));
    }

    // Moves time on by hand and wakes the waits that are due.
    void Advance(uint64_t ms) {
        std::lock_guard<std::mutex> guard(platform::WaitLock());
        nowMs_ += ms;
        WakeDue();
    }
    void SetMinWaiters(int count) { minWaiters_ = count; }
    // Work some thread will do by a due time. Time does not jump past the due time while that
    // thread is not waiting on the clock; once it waits, its own deadline keeps the order.
    struct PendingWork {
        uint64_t dueMs = 0;
        std::thread::id thread;
    };
    // `nextWork` is asked under the wait lock: it must not wait for a thread that waits on an
    // event. Set before the threads start, cleared after.
    void HoldTimeFor(std::function<std::optional<PendingWork>()> nextWork) {
        std::lock_guard<std::mutex> guard(platform::WaitLock());
        holdFor_ = std::move(nextWork);
    }
    int WaiterCount() {
        std::lock_guard<std::mutex> guard(platform::WaitLock());
        return static_cast<int>(waits_.size());
    }
    // Waits until no thread is in a timed wait (a late reply was sent, say).
    void WaitUntilIdle() {
        while (WaiterCount() > 0)
            std::this_thread::yield();
    }

private:
    struct Wait {
        std::condition_variable* cv;
        uint64_t deadlineMs;
        std::thread::id thread;
    };

    void WakeDue() {
        for (const Wait& w : waits_) {
            if (w.deadlineMs <= nowMs_.load())
                w.cv->notify_all();
        }
    }

    void Run() {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> guard(platform::WaitLock());
                const uint64_t now = nowMs_.load();
                const bool someoneLeaving =
                    std::any_of(waits_.begin(), waits_.end(),
                                [&](const Wait& w) { return w.deadlineMs <= now; });
                if (someoneLeaving) {
                    WakeDue();  // a wake may have raced its wait; repeat it
                } else if (static_cast<int>(waits_.size()) >= minWaiters_.load()) {
                    uint64_t next = waits_.front().deadlineMs;
                    for (const Wait& w : waits_)
                        next = std::min(next, w.deadlineMs);
                    if (holdFor_) {
                        const std::optional<PendingWork> work = holdFor_();
                        if (work && std::none_of(waits_.begin(), waits_.end(), [&](const Wait& w) {
                                return w.thread == work->thread;
                            }))
                            next = std::min(next, std::max(work->dueMs, now));
                    }
                    nowMs_ = next;
                    WakeDue();
                }
            }
            std::this_thread::yield();
        }
    }

    std::atomic<uint64_t> nowMs_;
    std::vector<Wait> waits_;  // guarded by the wait lock
    std::function<std::optional<PendingWork>()> holdFor_;  // guarded by the wait lock
    std::atomic<int> minWaiters_{1};
    std::atomic<bool> stop_{false};
    std::thread pump_;
};
