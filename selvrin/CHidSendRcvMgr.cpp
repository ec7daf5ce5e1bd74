/*
 * Sends queued reports through one device from a background thread. Push copies a report into the
 * queue and sets wake_; the sender wakes, empties the queue in order and waits again. mutex_
 * guards the queue alone, while stopped_ belongs to the thread that calls Enable. Received reports
 * bypass the queue: their handler goes straight to the device.
 */
#include "selvrin/CHidSendRcvMgr.h"

#include "platform/base/DebugOutput.h"

namespace {

// The sender only waits on its events, so it ends as soon as it is woken.
constexpr int kSenderStopBoundMs = 1000;

}  // namespace

CHidSendRcvMgr::CHidSendRcvMgr(IHidDevice& device) : device_(device) {}

CHidSendRcvMgr::~CHidSendRcvMgr() {
    Enable(false);
}

// A sender that ended after a failed write leaves stopped_ false, so it takes Enable(false) and
// then Enable(true) to start another.
int CHidSendRcvMgr::Enable(bool enable) {
    if (enable && stopped_) {
        stopped_ = false;
        if (!sender_.Start([this](platform::Event& stop) { SendThreadProc(stop); })) {
            platform::DebugOutput("cfu send queue: sender thread not started\n");
            stopped_ = true;
        }
    } else if (!enable && !stopped_) {
        stopped_ = true;
        wake_.Set();
        sender_.Stop(kSenderStopBoundMs);
    }
    return 0;
}

// Also accepts reports while the sender is stopped; they stay queued for a later start.
int CHidSendRcvMgr::Push(const uint8_t* bytes, uint16_t length, Kind kind) {
    if (length == 0 || bytes == nullptr) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({std::vector<uint8_t>(bytes, bytes + length), kind});
    }
    wake_.Set();
    return 0;
}

int CHidSendRcvMgr::SetReceiveHandler(IHidDevice::ReportHandler handler) {
    return device_.SetReportHandler(std::move(handler));
}

void CHidSendRcvMgr::ClearReceiveHandler() {
    device_.ClearReportHandler();
}

size_t CHidSendRcvMgr::GetQueuedCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void CHidSendRcvMgr::SendThreadProc(platform::Event& stop) {
    for (;;) {
        if (platform::WaitForAnyEvent({&stop, &wake_}, platform::kInfinite) == 0) {
            return;
        }
        // Empties the queue on each wake, because an auto-reset event merges signals: three pushes
        // may cause a single wake. The stop check lets a stop take effect between two reports.
        while (!stop.IsSet()) {
            QueuedReport report;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) {
                    break;
                }
                // Taking the report out first frees the lock during the write, so Push never waits
                // for the device; a report whose write fails is not put back.
                report = std::move(queue_.front());
                queue_.pop_front();
            }
            const auto length = static_cast<uint16_t>(report.bytes.size());
            const int result = report.kind == kFeatureReport
                                   ? device_.SetFeature(report.bytes.data(), length)
                                   : device_.SetOutputReport(report.bytes.data(), length);
            if (result != 0) {
                // A device that refuses a write is gone or broken; what is still queued stays.
                platform::DebugOutput("cfu send queue: write failed, sender ends\n");
                return;
            }
        }
    }
}
