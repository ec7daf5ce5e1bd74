#pragma once
// A plugged vendor-protocol product as devsim hosts it: one USB interface whose report
// descriptor has the vendor collection (report id 4) beside the consumer collection, answering
// each 64-byte vendor request with one input report, through the scenario's fault plan.
// The responder is a device on its cable or a receiver with a device paired behind it; a
// wired model and a receiver model may share one device (the same mouse, cable or radio).
//
// Threads: the host calls OnOutputReport on the writer's thread, one call at a time per model;
// late replies are sent from this model's own delay thread. Scenario and test calls (FaultPlan,
// Device, Receiver) may come from any thread; they take the model's lock.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "devsim/DeviceModel.h"
#include "devsim/models/vendor/HeadsetLightState.h"
#include "devsim/models/vendor/UnaskedReports.h"
#include "devsim/models/vendor/VendorDevice.h"
#include "devsim/models/vendor/VendorFaultPlan.h"
#include "devsim/models/vendor/VendorReceiver.h"
#include "platform/base/Event.h"

namespace devsim {

class VendorProtocolModel final : public DeviceModel {
public:
    // A device on its cable. `interfaces` lists every HID interface of the product; the vendor
    // traffic runs on `vendorInterface`, the others only exist (as on the hardware).
    VendorProtocolModel(std::shared_ptr<VendorDevice> device,
                        std::vector<ModelInterface> interfaces, int vendorInterface,
                        uint16_t versionNumber);
    // A receiver; its paired device (if any) is kept alive by the model.
    VendorProtocolModel(std::shared_ptr<VendorReceiver> receiver,
                        std::shared_ptr<VendorDevice> paired,
                        std::vector<ModelInterface> interfaces, int vendorInterface,
                        uint16_t versionNumber);
    ~VendorProtocolModel() override;

    ModelIdentity Identity() const override;
    std::vector<ModelInterface> Interfaces() const override;
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
    void OnPlugged() override;
    void OnUnplugged() override;

    // Reports nobody asked for (UnaskedReports.h): the codes a text stands for go out on the
    // consumer collection at once. Any thread. False with `error` for an unknown text or while
    // the device is unplugged.
    bool SendUnaskedReport(std::string_view text, std::string& error);
    void SendConsumerCode(uint16_t code);
    // Reports the model sends by itself after each plug-in, timed from the plug-in on the
    // clock in force (a scenario entry's "unasked" list).
    void SetUnaskedSchedule(std::vector<ScheduledUnaskedReport> schedule);

    // Runs `change` on the fault plan, the device or the receiver under the model's lock.
    template <typename Change>
    void WithFaultPlan(Change change) {
        std::lock_guard<std::mutex> guard(lock_);
        change(faults_);
    }
    template <typename Change>
    void WithDevice(Change change) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!device_)
            return;
        std::lock_guard<std::mutex> deviceGuard(device_->Lock());
        change(*device_);
    }
    // Only for receiver models; pairing a new device keeps it alive.
    void Pair(std::shared_ptr<VendorDevice> device);
    template <typename Change>
    void WithReceiver(Change change) {
        std::lock_guard<std::mutex> guard(lock_);
        if (receiver_)
            change(*receiver_);
    }
    // The earliest late reply still to be sent: when it is due on the clock in force, and the
    // thread that sends it. None while no late reply waits. A test clock that runs by itself
    // keeps time from passing it while that thread is not yet waiting for it.
    struct PendingLateReply {
        uint64_t dueMs = 0;
        std::thread::id sender;
    };
    std::optional<PendingLateReply> NextLateReply();
    // The vendor requests received since the last ClearRequests (the last 4096), in order.
    std::vector<VendorFrame> Requests() const;
    void ClearRequests();
    // The headset's LEDs as its 0xFF output reports set them (copy).
    HeadsetLightState HeadsetLights() const;

private:
    struct Pending {
        VendorFrame frame;
        uint64_t dueMs;
    };
    void RunDelayThread();
    void StopDelayThread();
    void RunUnaskedSchedule(std::vector<ScheduledUnaskedReport> schedule);
    void StopUnaskedSchedule();

    mutable std::mutex lock_;  // guards everything below but the delay thread's own queue
    std::shared_ptr<VendorDevice> device_;
    std::shared_ptr<VendorReceiver> receiver_;
    std::vector<ModelInterface> interfaces_;
    int interfaceNumber_;
    uint16_t versionNumber_;
    VendorFaultPlan faults_;
    HeadsetLightState headsetLights_;
    std::deque<VendorFrame> requests_;  // the last kKeptRequests
    static constexpr size_t kKeptRequests = 4096;

    std::mutex delayLock_;
    std::deque<Pending> delayed_;  // guarded by delayLock_
    // Due time of the replies the delay thread has taken off the queue and not sent yet.
    std::optional<uint64_t> sendingDueMs_;  // guarded by delayLock_
    platform::Event delayWork_{platform::Event::Reset::Auto};
    platform::Event delayStop_;
    std::thread delayThread_;

    std::mutex unaskedLock_;  // guards the schedule and the thread handle
    std::vector<ScheduledUnaskedReport> unaskedSchedule_;
    platform::Event unaskedStop_;
    std::thread unaskedThread_;
};

}  // namespace devsim
