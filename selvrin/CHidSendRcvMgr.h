#pragma once
// A queue of outgoing reports with its own sender thread, writing through one device. Push may
// be called from any thread; Enable from the thread that owns the endpoint.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/WorkerThread.h"
#include "selvrin/IHidDevice.h"

class CHidSendRcvMgr {
public:
    enum Kind : int { kFeatureReport = 0, kOutputReport = 1 };

    // The device is not owned and must outlive this object.
    explicit CHidSendRcvMgr(IHidDevice& device);
    ~CHidSendRcvMgr();
    CHidSendRcvMgr(const CHidSendRcvMgr&) = delete;
    CHidSendRcvMgr& operator=(const CHidSendRcvMgr&) = delete;

    // true while stopped starts the sender; false while running stops and joins it; else
    // nothing. Always 0.
    int Enable(bool enable);
    // Queues a copy: 0, or -1 for length 0 (nothing queued).
    int Push(const uint8_t* bytes, uint16_t length, Kind kind);

    int SetReceiveHandler(IHidDevice::ReportHandler handler);
    void ClearReceiveHandler();

    size_t GetQueuedCount();

private:
    struct QueuedReport {
        std::vector<uint8_t> bytes;
        Kind kind;
    };
    void SendThreadProc(platform::Event& stop);

    IHidDevice& device_;
    std::mutex mutex_;
    std::deque<QueuedReport> queue_;  // guarded by mutex_
    platform::Event wake_{platform::Event::Reset::Auto};
    bool stopped_ = true;
    platform::WorkerThread sender_{"cfu send queue"};
};
