#pragma once
// A generic HID device for tests and demos: any ids and interfaces, feature reports that read
// back what was written, output reports kept in order, and optionally each output report
// echoed as the input report of the same id (when the interface has one).

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "devsim/DeviceModel.h"

namespace devsim {

struct GenericTestDeviceConfig {
    ModelIdentity identity{0x320F, 0x5000, 0x0100};
    std::vector<ModelInterface> interfaces;  // empty: one interface 0 with the vendor collection
    bool echoOutput = false;
};

class GenericTestDevice final : public DeviceModel {
public:
    explicit GenericTestDevice(GenericTestDeviceConfig config);
    // Scenario entry: ids ("vendorId", "productId", "version"), "interfaces" (a list of
    // {"number", "descriptor"}; absent: one vendor-collection interface) and "echo".
    static std::shared_ptr<DeviceModel> FromScenario(const Json::Value& entry, std::string& error);

    ModelIdentity Identity() const override { return config_.identity; }
    std::vector<ModelInterface> Interfaces() const override { return config_.interfaces; }
    void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) override;
    bool OnSetFeature(int interfaceNumber, std::span<const uint8_t> report) override;
    bool OnGetFeature(int interfaceNumber, uint8_t reportId, std::vector<uint8_t>& report) override;

    // What a test drives and reads back; thread-safe.
    void SendInput(int interfaceNumber, std::span<const uint8_t> report) {
        SendInputReport(interfaceNumber, report);
    }
    std::vector<std::vector<uint8_t>> OutputReports(int interfaceNumber) const;
    void SetFeatureReport(int interfaceNumber, std::vector<uint8_t> report);

private:
    bool HasReport(int interfaceNumber, int type, uint8_t reportId) const;

    GenericTestDeviceConfig config_;
    // Report ids per interface and type (0 input, 1 output, 2 feature), from the descriptors.
    std::map<std::pair<int, int>, std::vector<uint8_t>> reportIds_;
    mutable std::mutex lock_;
    std::map<int, std::vector<std::vector<uint8_t>>> outputs_;          // guarded by lock_
    std::map<std::pair<int, uint8_t>, std::vector<uint8_t>> features_;  // guarded by lock_
};

}  // namespace devsim
