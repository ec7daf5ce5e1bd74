/*
 * Hosts one vendor product: a request comes in through OnOutputReport, the receiver or device
 * answers it, and the fault plan decides what is sent and when. Immediate replies go out on the
 * caller's thread, late ones through a sorted queue and the delay thread, and scheduled consumer
 * codes from a third thread. The responder and fault plan are guarded by lock_, the queue by
 * delayLock_ and the schedule by unaskedLock_; none of these three is taken while another is held.
 * Unplugging and destruction stop both threads.
 */
#include "devsim/models/vendor/VendorProtocolModel.h"

#include <algorithm>

#include "platform/base/Clock.h"

namespace devsim {

VendorProtocolModel::VendorProtocolModel(std::shared_ptr<VendorDevice> device,
                                         std::vector<ModelInterface> interfaces,
                                         int vendorInterface, uint16_t versionNumber)
    : device_(std::move(device)),
      interfaces_(std::move(interfaces)),
      interfaceNumber_(vendorInterface),
      versionNumber_(versionNumber) {}

VendorProtocolModel::VendorProtocolModel(std::shared_ptr<VendorReceiver> receiver,
                                         std::shared_ptr<VendorDevice> paired,
                                         std::vector<ModelInterface> interfaces,
                                         int vendorInterface, uint16_t versionNumber)
    : device_(std::move(paired)),
      receiver_(std::move(receiver)),
      interfaces_(std::move(interfaces)),
      interfaceNumber_(vendorInterface),
      versionNumber_(versionNumber) {
    // The receiver gets a bare pointer, null when nothing is paired; device_ is what keeps the
    // device alive.
    receiver_->Pair(device_.get());
}

// Both threads use this object's members, so they must be joined before those are destroyed.
VendorProtocolModel::~VendorProtocolModel() {
    StopUnaskedSchedule();
    StopDelayThread();
}

ModelIdentity VendorProtocolModel::Identity() const {
    std::lock_guard<std::mutex> guard(lock_);
    if (receiver_)
        return {receiver_->Vid(), receiver_->Pid(), versionNumber_};
    return {device_->Vid(), device_->Pid(), versionNumber_};
}

// Needs no lock, as the list is set in the constructor and not changed afterwards.
std::vector<ModelInterface> VendorProtocolModel::Interfaces() const {
    return interfaces_;
}

void VendorProtocolModel::Pair(std::shared_ptr<VendorDevice> device) {
    std::lock_guard<std::mutex> guard(lock_);
    // This may free the old device while the receiver still points to it; lock_ keeps requests out
    // until the new pointer is set.
    device_ = std::move(device);
    if (receiver_)
        receiver_->Pair(device_.get());
}

HeadsetLightState VendorProtocolModel::HeadsetLights() const {
    std::lock_guard<std::mutex> guard(lock_);
    return headsetLights_;
}

std::vector<VendorFrame> VendorProtocolModel::Requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return {requests_.begin(), requests_.end()};
}

std::optional<VendorProtocolModel::PendingLateReply> VendorProtocolModel::NextLateReply() {
    std::lock_guard<std::mutex> guard(delayLock_);
    // A reply taken off the queue is pending until it has been sent.
    if (sendingDueMs_) {
        // Checked before the queue, since replies already taken off it are due no later than those
        // left.
        return PendingLateReply{*sendingDueMs_, delayThread_.get_id()};
    }
    if (delayed_.empty()) {
        return std::nullopt;
    }
    return PendingLateReply{delayed_.front().dueMs, delayThread_.get_id()};
}

void VendorProtocolModel::ClearRequests() {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.clear();
}

void VendorProtocolModel::OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) {
    if (interfaceNumber != interfaceNumber_ || report.empty())
        return;
    std::vector<ScheduledReply> replies;
    bool unplug = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Returns before the request log and the fault plan, so LED reports neither appear in
        // Requests nor count as exchanges.
        if (report[0] == 0xFF) {  // the headset's LED report; it has no answer
            headsetLights_.Accept(report);
            return;
        }
        if (report.size() >= kVendorFrameBytes && report[0] == kVendorReportId) {
            VendorFrame copy{};
            std::copy_n(report.begin(), kVendorFrameBytes, copy.begin());
            if (requests_.size() == kKeptRequests)
                requests_.pop_front();
            requests_.push_back(copy);
        }
        std::optional<VendorFrame> answer;
        if (receiver_) {
            answer = receiver_->Answer(report);
        } else if (device_) {
            // The device has a lock of its own because a model sharing it has a different lock_.
            // It is taken after lock_, the same order as in WithDevice.
            std::lock_guard<std::mutex> deviceGuard(device_->Lock());
            answer = device_->Answer(report);
        }
        // Without an answer the fault plan is not asked, so the request uses up no rule and does
        // not count towards an unplug.
        if (!answer)
            return;
        const uint8_t command = report.size() > kCommand ? report[kCommand] : 0;
        // The answer's command is checked too: a receiver's answer to a light frame that carries
        // another command gets the plain checksum.
        const bool crc =
            receiver_ && command == kOpWriteLightFrame && (*answer)[kCommand] == kOpWriteLightFrame;
        replies = faults_.Apply(command, *answer, crc);
        unplug = faults_.ShouldUnplug();
    }
    // From here lock_ is released, so sending does not hold up scenario and test calls.
    for (const ScheduledReply& reply : replies) {
        if (reply.delayMs == 0) {
            SendInputReport(interfaceNumber_, std::span<const uint8_t>(reply.frame).first(reply.bytes));
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(delayLock_);
            // Started at the first late reply, and again after StopDelayThread has taken the
            // handle away.
            if (!delayThread_.joinable()) {
                delayThread_ = std::thread([this] { RunDelayThread(); });
            }
            // Kept in order of due time (equal times in arrival order): the delay thread
            // sends from the front, so a short delay after a long one is not held behind it.
            const uint64_t dueMs = platform::GetClock().NowMs() + reply.delayMs;
            // A 300 ms reply queued at 1000 is due at 1300; a 50 ms one queued at 1010 is due at
            // 1060 and goes in front of it.
            const auto later = std::upper_bound(
                delayed_.begin(), delayed_.end(), dueMs,
                [](uint64_t due, const Pending& pending) { return due < pending.dueMs; });
            delayed_.insert(later, Pending{reply.frame, dueMs});
        }
        // Wakes the thread to work out its wait again; otherwise it would sleep on until the
        // earlier due time it knew.
        delayWork_.Set();
    }
    // Comes after the sending, so the immediate replies of the last exchange still go out.
    if (unplug)
        RequestUnplug();
}

// The stop event is reset only after the join. Left set, it would end the delay thread started
// after the next plug-in at its first wait.
void VendorProtocolModel::OnUnplugged() {
    StopUnaskedSchedule();
    StopDelayThread();
    {
        std::lock_guard<std::mutex> guard(delayLock_);
        delayed_.clear();  // an unplugged device sends nothing more
    }
    // Outside the queue's lock: an event takes the wait lock, which a test clock may hold
    // while it asks for the queue's next due time.
    delayStop_.ResetEvent();
}

void VendorProtocolModel::OnPlugged() {
    // Called before unaskedLock_ is taken, since it takes that lock itself. It also leaves the
    // stop event set, hence the reset below.
    StopUnaskedSchedule();
    std::lock_guard<std::mutex> guard(unaskedLock_);
    if (unaskedSchedule_.empty())
        return;
    unaskedStop_.ResetEvent();
    // The thread works on its own copy, so SetUnaskedSchedule takes effect at the next plug-in.
    unaskedThread_ = std::thread(
        [this, schedule = unaskedSchedule_]() mutable { RunUnaskedSchedule(std::move(schedule)); });
}

void VendorProtocolModel::SetUnaskedSchedule(std::vector<ScheduledUnaskedReport> schedule) {
    // RunUnaskedSchedule goes through the list once, so it must be in time order; reports with
    // equal times keep the order given.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const auto& a, const auto& b) { return a.afterMs < b.afterMs; });
    std::lock_guard<std::mutex> guard(unaskedLock_);
    unaskedSchedule_ = std::move(schedule);
}

bool VendorProtocolModel::SendUnaskedReport(std::string_view text, std::string& error) {
    std::vector<uint16_t> codes;
    if (!ParseUnaskedReport(text, codes, error))
        return false;
    if (!IsPlugged()) {
        error = "the device is unplugged";
        return false;
    }
    for (uint16_t code : codes)
        SendConsumerCode(code);
    return true;
}

void VendorProtocolModel::SendConsumerCode(uint16_t code) {
    // The consumer collection sits on the same interface as the vendor collection.
    SendInputReport(interfaceNumber_, ConsumerReport(code));
}

// Sends the scheduled reports, each when its time since the plug-in has come.
void VendorProtocolModel::RunUnaskedSchedule(std::vector<ScheduledUnaskedReport> schedule) {
    // Due times all count from this one reading, so waits do not add up: reports at 100 and 250 ms
    // go out 150 ms apart.
    const uint64_t pluggedAtMs = platform::GetClock().NowMs();
    for (const ScheduledUnaskedReport& report : schedule) {
        const uint64_t dueMs = pluggedAtMs + report.afterMs;
        const uint64_t now = platform::GetClock().NowMs();
        if (dueMs > now && platform::SleepMs(static_cast<uint32_t>(dueMs - now), &unaskedStop_))
            return;
        // Catches a stop when the report was already due and no sleep took place.
        if (unaskedStop_.IsSet())
            return;
        for (uint16_t code : report.codes)
            SendConsumerCode(code);
    }
}

// Does nothing more when no thread runs, so repeated calls are fine. The join is made without
// unaskedLock_, and must not happen on the schedule's own thread.
void VendorProtocolModel::StopUnaskedSchedule() {
    unaskedStop_.Set();
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(unaskedLock_);
        thread = std::move(unaskedThread_);
    }
    if (thread.joinable())
        thread.join();
}

// Sends each late reply when its time on the clock in force has come.
void VendorProtocolModel::RunDelayThread() {
    for (;;) {
        int waitMs = platform::kInfinite;
        std::vector<VendorFrame> due;
        {
            std::lock_guard<std::mutex> guard(delayLock_);
            const uint64_t now = platform::GetClock().NowMs();
            while (!delayed_.empty() && delayed_.front().dueMs <= now) {
                // Set under the same lock as the removal, so NextLateReply sees no gap. The first
                // reply taken has the earliest due time.
                if (!sendingDueMs_) {
                    sendingDueMs_ = delayed_.front().dueMs;
                }
                due.push_back(delayed_.front().frame);
                delayed_.pop_front();
            }
            if (!delayed_.empty()) {
                // Above zero, as everything due by now has just been removed; with an empty queue
                // the wait has no limit.
                waitMs = static_cast<int>(delayed_.front().dueMs - now);
            }
        }
        // Sent without delayLock_, so new replies can be queued meanwhile. Frames go out whole, as
        // the fault plan delays only uncut replies.
        for (const VendorFrame& frame : due)
            SendInputReport(interfaceNumber_, frame);
        {
            std::lock_guard<std::mutex> guard(delayLock_);
            sendingDueMs_.reset();
        }
        // Index 0 is the stop event; new work or a timeout leads back to the queue.
        if (platform::WaitForAnyEvent({&delayStop_, &delayWork_}, waitMs) == 0)
            return;
    }
}

// Taking the handle out under the lock leaves delayThread_ not joinable, which is how
// OnOutputReport knows to start a new thread.
void VendorProtocolModel::StopDelayThread() {
    delayStop_.Set();
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(delayLock_);
        thread = std::move(delayThread_);
    }
    if (thread.joinable())
        thread.join();
}

}  // namespace devsim
