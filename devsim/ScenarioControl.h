#pragma once
// Plugs and unplugs the devices of a loaded scenario on a host, by name; what the running
// devsim answers to "devsim plug NAME" and "devsim unplug NAME". A device keeps its model (and
// so its state) across unplugs, as real firmware keeps its memory.

#include <memory>
#include <mutex>

#include "devsim/DeviceHost.h"
#include "devsim/Scenario.h"
#include "devsim/SocketServer.h"

namespace devsim {

class ScenarioControl final : public IDeviceControl {
public:
    ScenarioControl(std::shared_ptr<DeviceHost> host, Scenario scenario);

    // Plugs every device the scenario marks plugged; the number plugged.
    size_t PlugAtStart();

    bool PlugByName(const std::string& name, std::string& message) override;
    bool UnplugByName(const std::string& name, std::string& message) override;
    // One line per device: name, model, ids, and "plugged (serial N)" or "unplugged".
    std::string DescribeDevices() override;
    // Vendor-protocol devices only, while plugged in.
    bool SendReportByName(const std::string& name, const std::string& report,
                          std::string& message) override;

private:
    std::shared_ptr<DeviceHost> host_;
    Scenario scenario_;
    std::mutex lock_;  // one plug or unplug at a time
};

}  // namespace devsim
