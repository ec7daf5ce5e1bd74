#pragma once
// A HID backend that reaches the devices of a DeviceHost in this process directly, with no
// socket: what unit tests use (through ScopedInProcessHost).

#include <memory>

#include "devsim/DeviceHost.h"
#include "platform/hid/HidBackend.h"

namespace devsim {

class InProcessBackend final : public platform::hid::IHidBackend {
public:
    explicit InProcessBackend(std::shared_ptr<DeviceHost> host);

    std::string_view Name() const override { return "devsim in-process"; }
    bool ListInterfaces(std::vector<platform::hid::HidInterfaceRecord>& out) override;
    bool DescribeInterface(std::string_view instanceId,
                           platform::hid::HidInterfaceRecord& out) override;
    std::unique_ptr<platform::hid::IHidTransport> OpenInterface(
        const platform::hid::HidInterfaceRecord& record, platform::hid::HidAccess access,
        bool usesReportIds) override;
    // Changes with every plug-in and unplug of the host.
    uint64_t HotplugGeneration() override { return host_->ChangeCount(); }

private:
    std::shared_ptr<DeviceHost> host_;
};

}  // namespace devsim
