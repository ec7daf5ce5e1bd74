/*
 * Carries out requests that name a scenario device by finding its entry and passing that entry's
 * model to the host, or to the model itself for reports. Each public call takes the same lock for
 * its whole length, so requests from several client threads run one after another. Results come
 * back as a flag or count plus text for the person who asked.
 */
#include "devsim/ScenarioControl.h"

#include <cstdio>

#include "devsim/models/vendor/VendorProtocolModel.h"

namespace devsim {

ScenarioControl::ScenarioControl(std::shared_ptr<DeviceHost> host, Scenario scenario)
    : host_(std::move(host)), scenario_(std::move(scenario)) {}

size_t ScenarioControl::PlugAtStart() {
    std::lock_guard<std::mutex> guard(lock_);
    size_t plugged = 0;
    for (const ScenarioDevice& device : scenario_.Devices()) {
        // Plug answers 0 when it did not plug the model in, and such a device is left out of the
        // count.
        if (device.pluggedAtStart && host_->Plug(device.model) != 0) {
            ++plugged;
        }
    }
    return plugged;
}

bool ScenarioControl::PlugByName(const std::string& name, std::string& message) {
    // The lock stays held during the host call, so nothing that Plug runs on this thread may call
    // back into this class: std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(lock_);
    const ScenarioDevice* device = scenario_.Find(name);
    if (!device) {
        message = "no device \"" + name + "\" in the scenario";
        return false;
    }
    const uint32_t serial = host_->Plug(device->model);
    if (serial == 0) {
        message = "\"" + name + "\" is plugged in already";
        return false;
    }
    message = "\"" + name + "\" plugged in (serial " + std::to_string(serial) + ")";
    return true;
}

bool ScenarioControl::UnplugByName(const std::string& name, std::string& message) {
    std::lock_guard<std::mutex> guard(lock_);
    const ScenarioDevice* device = scenario_.Find(name);
    if (!device) {
        message = "no device \"" + name + "\" in the scenario";
        return false;
    }
    if (!host_->Unplug(*device->model)) {
        message = "\"" + name + "\" is not plugged in";
        return false;
    }
    message = "\"" + name + "\" unplugged";
    return true;
}

bool ScenarioControl::SendReportByName(const std::string& name, const std::string& report,
                                       std::string& message) {
    std::lock_guard<std::mutex> guard(lock_);
    const ScenarioDevice* device = scenario_.Find(name);
    if (!device) {
        message = "no device \"" + name + "\" in the scenario";
        return false;
    }
    // The cast gives null for models of other kinds, which is how they are told apart without a
    // flag in the scenario.
    auto vendor = std::dynamic_pointer_cast<VendorProtocolModel>(device->model);
    if (!vendor) {
        message = "\"" + name + "\" sends no reports of its own";
        return false;
    }
    std::string error;
    if (!vendor->SendUnaskedReport(report, error)) {
        message = "\"" + name + "\": " + error;
        return false;
    }
    message = "\"" + name + "\" sent " + report;
    return true;
}

std::string ScenarioControl::DescribeDevices() {
    std::lock_guard<std::mutex> guard(lock_);
    std::string text;
    for (const ScenarioDevice& device : scenario_.Devices()) {
        const ModelIdentity id = device.model->Identity();
        char ids[32];
        // Ids are padded to four digits: 0x320F and 0x2289 print as 320f:2289, which with its
        // terminator fits the buffer well.
        std::snprintf(ids, sizeof ids, "%04x:%04x", id.vendorId, id.productId);
        // Read once, so the test and the printed number agree even if the connection changes
        // meanwhile; 0 stands for unplugged.
        const uint32_t serial = device.model->ConnectionSerial();
        text += device.name + " " + device.modelName + " " + ids + " " +
                (serial ? "plugged (serial " + std::to_string(serial) + ")" : "unplugged") + "\n";
    }
    return text;
}

}  // namespace devsim
