/*
 * Runs one body at a time on its own thread, steered by two manual-reset events: stop asks the
 * body to return, finished reports that it has. Start resets both before the thread exists, since
 * a later reset could erase what a quick body had already set. Stop waits on finished before
 * joining, which gives the join its time bound.
 */
#include "platform/base/WorkerThread.h"

#include <exception>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"

namespace platform {

// Shared by the owner and the thread, so a thread that outlives its bound still finds its
// events after the owner has gone.
struct WorkerThread::State {
    Event stop{Event::Reset::Manual};
    // Begins set, so IsRunning is false before the first Start.
    Event finished{Event::Reset::Manual, true};
    std::thread thread;
};

WorkerThread::WorkerThread(std::string name)
    : name_(std::move(name)), state_(std::make_shared<State>()) {}

WorkerThread::~WorkerThread() { Stop(1000); }

bool WorkerThread::Start(Body body) {
    if (IsRunning()) {
        return false;
    }
    // A body that returned on its own leaves its thread joinable, and assigning over a joinable
    // std::thread would terminate the process.
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    state_->stop.ResetEvent();
    state_->finished.ResetEvent();
    auto state = state_;
    try {
        // Captures copies of the state pointer and name, not this, because the thread may outlive
        // the owner.
        state_->thread = std::thread([state, body = std::move(body), name = name_]() {
            try {
                body(state->stop);
            } catch (const std::exception& error) {
                DebugOutput("worker " + name + " ended by exception: " + error.what());
            } catch (...) {
                DebugOutput("worker " + name + " ended by an unknown exception");
            }
            state->finished.Set();
        });
    } catch (const std::system_error& error) {
        DebugOutput("worker " + name_ + ": thread not created: " + error.what());
        // Undoes the reset above; otherwise IsRunning would stay true with no thread to end it.
        state_->finished.Set();
        return false;
    }
    return true;
}

void WorkerThread::RequestStop() { state_->stop.Set(); }

bool WorkerThread::Stop(int boundMs) {
    state_->stop.Set();
    if (!state_->thread.joinable()) {
        return true;
    }
    if (WaitForAnyEvent({&state_->finished}, boundMs, &GetRealClock()) != 0) {
        DebugOutput("worker " + name_ + " missed its stop bound of " + std::to_string(boundMs) +
                    " ms; left to end on its own");
        state_->thread.detach();
        // The detached thread keeps the old state; later runs get a fresh one.
        state_ = std::make_shared<State>();
        return false;
    }
    state_->thread.join();
    return true;
}

bool WorkerThread::IsRunning() const { return !state_->finished.IsSet(); }

Event& WorkerThread::StopEvent() { return state_->stop; }

}  // namespace platform
