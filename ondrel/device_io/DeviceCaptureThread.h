#pragma once
// Discovery of the supported HID interfaces: every 100 ms a cycle lists the present interfaces
// (only after the HID layer's hot-plug generation moved, or when an earlier pass left work),
// claims a free slot for each new match and tells the main window with a sent
// WM_DEVICE_ARRIVED_MSG; then it checks that every claimed connection is still there and
// sends WM_DEVICE_REMOVED_MSG, slot already cleared, for each one that is gone. Paths name one
// connection (hidraw node and kernel HID id, or an emulated connection serial), so a device
// replugged under a reused node name is still seen as removed and arrived.
//
// The thread never touches device objects: the main window's handlers of the two messages do.
// Its sends are abandoned when it is asked to stop, so shutting down never waits on a UI
// thread that is itself waiting for this thread. An interface of ours that this user may not
// open is named once in the debug output, with the device access rule to install.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "ondrel/device_io/DeviceSlotVector.h"
#include "ondrel/device_io/HidEndpoint.h"
#include "platform/base/WorkerThread.h"
#include "platform/ui/UiTypes.h"

constexpr platform::ui::UINT WM_DEVICE_ARRIVED_MSG = 3090;  // wParam: slot index
constexpr platform::ui::UINT WM_DEVICE_REMOVED_MSG = 3091;  // wParam: slot index

// Where the thread's messages go.
struct DeviceCaptureTarget {
    // Delivers a message synchronously (the slot change is visible to the handler).
    std::function<void(platform::ui::UINT msg, platform::ui::WPARAM slotIndex)> send;
    // Runs once, after the first completed listing.
    std::function<void()> firstPassDone;
};

// Sends to `mainWindow` and posts `appInstanceMsg` (0, 0) after the first listing.
DeviceCaptureTarget DeviceCaptureTargetForWindow(platform::ui::HWND mainWindow,
                                                 platform::ui::UINT appInstanceMsg);

class DeviceCaptureThread {
public:
    static constexpr int kCycleMs = 100;

    DeviceCaptureThread(DeviceSlotVector& slots, DeviceCaptureTarget target);
    ~DeviceCaptureThread();  // stops the thread
    DeviceCaptureThread(const DeviceCaptureThread&) = delete;
    DeviceCaptureThread& operator=(const DeviceCaptureThread&) = delete;

    // Starts the cycles on a worker thread; false when it runs already.
    bool Start();
    // Asks the thread to end (a send it waits in is abandoned) and joins it within boundMs of
    // real time; true when it has ended.
    bool Stop(int boundMs);

    // One cycle's work without its waits: what the worker runs each cycle. Callable on any one
    // thread while the worker is not running (tests, benchmarks). `stop` (may be null) ends
    // the pass between messages.
    void RunPass(platform::Event* stop = nullptr);

    // Listings made so far.
    uint64_t ListingCount() const { return listings_.load(); }

private:
    void Body(platform::Event& stop);
    void ListAndClaim(platform::Event* stop);
    void CheckPresence(platform::Event* stop);

    DeviceSlotVector& slots_;
    DeviceCaptureTarget target_;
    CHidEndpoint endpoint_;
    platform::WorkerThread worker_{"device capture"};

    bool firstPass_ = true;
    bool haveGeneration_ = false;
    uint64_t generation_ = 0;
    bool workLeft_ = false;  // an interface failed to open, or a slot was freed
    bool listFailureLogged_ = false;
    // Paths whose node this user may not open, each told once (DeviceAccessHint).
    std::set<std::wstring> deniedPathsTold_;
    std::atomic<uint64_t> listings_{0};
};
