#pragma once
// A worker thread that ends cooperatively, always. It owns a manual-reset stop event that the
// body must watch in every blocking call (WaitForAnyEvent with it, SleepMs with it, HID reads
// bounded by it). Stop sets the event and joins with a bound in real milliseconds; a thread that
// misses its bound is logged and left to finish on its own (Linux has no thread termination),
// so the owner must keep alive whatever the body still uses.

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Event.h"

namespace platform {

class WorkerThread {
public:
    using Body = std::function<void(Event& stopEvent)>;

    explicit WorkerThread(std::string name = "worker");
    // Stops with a bound of 1000 ms when still running.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread with a fresh (reset) stop event. False when a body is
    // still running or the thread cannot be created.
    bool Start(Body body);

    // Sets the stop event and waits up to boundMs of real time for the body to return.
    // True when the thread has ended (or never ran); false when it missed its bound.
    bool Stop(int boundMs);

    // Sets the stop event without waiting.
    void RequestStop();

    bool IsRunning() const;
    // The stop event of the current (or last) run; valid while this object lives.
    Event& StopEvent();

private:
    struct State;
    std::string name_;
    std::shared_ptr<State> state_;
};

}  // namespace platform
