#pragma once
// A virtual clock for tests that drive the UI thread while it talks to devices: a timed wait
// made on the thread that created the clock (the test's UI thread) moves time on to its
// deadline at once, as if the thread had slept that long; every other thread waits until the
// test advances time. So a pause after a vendor write or a read that times out costs the UI
// thread nothing, while device worker threads keep to the test's pace.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Event.h"

class UiThreadClock final : public platform::IClock {
public:
    explicit UiThreadClock(uint64_t startMs = 1000)
        : nowMs_(startMs), uiThread_(std::this_thread::get_id()) {}

    uint64_t NowMs() override { return nowMs_.load(); }
    platform::LocalTime GetLocalTime() override { return {}; }

    // Called with the wait lock held.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   uint64_t deadlineMs) override {
        if (nowMs_.load() >= deadlineMs) {
            return;
        }
        if (std::this_thread::get_id() == uiThread_) {
            nowMs_ = deadlineMs;
            WakeDue();
            return;
        }
        waits_.push_back({&cv, deadlineMs});
        cv.wait(lock);
        waits_.erase(
            std::find_if(waits_.begin(), waits_.end(), [&](const Wait& w) { return w.cv == &cv; }));
    }

    void Advance(uint64_t ms) {
        std::lock_guard<std::mutex> guard(platform::WaitLock());
        nowMs_ += ms;
        WakeDue();
    }

private:
    struct Wait {
        std::condition_variable* cv;
        uint64_t deadlineMs;
    };
    void WakeDue() {
        for (const Wait& w : waits_) {
            if (w.deadlineMs <= nowMs_.load()) {
                w.cv->notify_all();
            }
        }
    }

    std::atomic<uint64_t> nowMs_;
    const std::thread::id uiThread_;
    std::vector<Wait> waits_;  // guarded by the wait lock
};
