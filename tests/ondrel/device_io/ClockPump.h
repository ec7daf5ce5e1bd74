#pragma once
// Lets virtual time run while something waits on it: whenever a thread is blocked in a timed
// wait on the clock, time moves on by one millisecond. Delays and time-outs then cost
// microseconds, yet keep their order (a 300 ms late reply still beats a 1000 ms read time-out).

#include <atomic>
#include <thread>

#include "platform/base/Clock.h"

class ClockPump {
public:
    explicit ClockPump(platform::VirtualClock& clock, uint64_t stepMs = 1)
        : clock_(clock), stepMs_(stepMs), thread_([this] { Run(); }) {}
    ~ClockPump() {
        stop_ = true;
        thread_.join();
    }
    ClockPump(const ClockPump&) = delete;
    ClockPump& operator=(const ClockPump&) = delete;

private:
    void Run() {
        while (!stop_) {
            if (clock_.WaiterCount() > 0) {
                clock_.Advance(stepMs_);
            }
            std::this_thread::yield();
        }
    }

    platform::VirtualClock& clock_;
    const uint64_t stepMs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
