#pragma once
// A scenario file: which devices devsim hosts, their models, ids and options, and whether
// each starts plugged in. JSON:
//
//   { "devices": [
//       { "name": "mouse", "model": "generic", "vendorId": "0x320F", "productId": "0x2289",
//         "version": "0x0102", "plugged": true, "echo": true,
//         "interfaces": [ { "number": 0, "descriptor": "boot-mouse" },
//                         { "number": 1, "descriptor": ["consumer:3", "vendor:4"] } ] } ] }
//
// Numbers may be JSON integers or texts ("0x320F", "12"). Each model reads its own options
// from its entry (see its header). Names are unique.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <json/json.h>

#include "devsim/DeviceModel.h"
#include "devsim/ModelCatalog.h"

namespace devsim {

struct ScenarioDevice {
    std::string name;
    std::string modelName;
    std::shared_ptr<DeviceModel> model;
    bool pluggedAtStart = true;
};

class Scenario {
public:
    // False with `error` naming the device and the problem.
    [[nodiscard]] static bool Parse(std::string_view json, const ModelCatalog& catalog,
                                    Scenario& out, std::string& error);
    [[nodiscard]] static bool Load(const std::filesystem::path& file, const ModelCatalog& catalog,
                                   Scenario& out, std::string& error);

    const std::vector<ScenarioDevice>& Devices() const { return devices_; }
    const ScenarioDevice* Find(std::string_view name) const;

private:
    std::vector<ScenarioDevice> devices_;
};

// Helpers for model factories.
// A number given as a JSON integer or a decimal or "0x" text, within [0, max].
[[nodiscard]] bool ReadScenarioNumber(const Json::Value& value, uint32_t max, uint32_t& out);
// The ids "vendorId", "productId" and "version" of an entry (version optional, 0).
[[nodiscard]] bool ReadScenarioIdentity(const Json::Value& entry, ModelIdentity& out,
                                        std::string& error);
// A descriptor given by name ("boot-mouse", "boot-keyboard", "consumer:<id>", "vendor:<id>"),
// by "hex:<bytes>", or as an array of those joined in order.
[[nodiscard]] bool ReadScenarioDescriptor(const Json::Value& value, std::vector<uint8_t>& out,
                                          std::string& error);

}  // namespace devsim
