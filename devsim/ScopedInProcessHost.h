#pragma once
// A devsim host for one unit test: while it lives, platform/hid lists and opens the devices
// plugged into it (no socket, no HID_BACKEND needed). Destroying it unplugs every device and
// gives the previous backend back.
//
//     devsim::ScopedInProcessHost host;
//     auto mouse = std::make_shared<devsim::GenericTestDevice>(config);
//     host.Plug(mouse);
//     // ListHidInterfaces / HidDevice::Open now see it.

#include <memory>

#include "devsim/DeviceHost.h"
#include "platform/hid/HidBackend.h"

namespace devsim {

class ScopedInProcessHost {
public:
    ScopedInProcessHost();
    ~ScopedInProcessHost();
    ScopedInProcessHost(const ScopedInProcessHost&) = delete;
    ScopedInProcessHost& operator=(const ScopedInProcessHost&) = delete;

    uint32_t Plug(std::shared_ptr<DeviceModel> model) { return host_->Plug(std::move(model)); }
    bool Unplug(const DeviceModel& model) { return host_->Unplug(model); }
    bool Unplug(uint32_t serial) { return host_->Unplug(serial); }
    DeviceHost& Host() { return *host_; }

private:
    std::shared_ptr<DeviceHost> host_;
    std::unique_ptr<platform::hid::ScopedHidBackendOverride> override_;
};

}  // namespace devsim
