/*
 * Checks a scenario entry and turns it into a config, then builds a device that indexes the report
 * ids its descriptors declare. That index decides whether a feature report is accepted and whether
 * an output report is echoed. Config and index are settled in the constructor and only read
 * afterwards, so HasReport takes no lock; recorded outputs and stored features change while the
 * device runs and are touched only under lock_.
 */
#include "devsim/models/GenericTestDevice.h"

#include <algorithm>

#include "devsim/ReportDescriptors.h"
#include "devsim/Scenario.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace devsim {

GenericTestDevice::GenericTestDevice(GenericTestDeviceConfig config) : config_(std::move(config)) {
    // Runs before the indexing loop so that the default interface gets its report ids too. An
    // empty "interfaces" list in a scenario therefore acts like an absent one.
    if (config_.interfaces.empty()) {
        config_.interfaces.push_back({0, VendorCollectionDescriptor()});
    }
    for (const ModelInterface& interface : config_.interfaces) {
        platform::hid::HidReportDescriptor descriptor;
        // An interface skipped here has no indexed ids: its feature requests are refused and
        // nothing is echoed, but its output reports are still recorded.
        if (!platform::hid::ParseReportDescriptor(interface.reportDescriptor, descriptor)) {
            continue;  // the host lists it all the same, so tests of bad descriptors work
        }
        for (const auto& collection : descriptor.collections) {
            for (const auto& report : collection.reports) {
                reportIds_[{interface.interfaceNumber, static_cast<int>(report.type)}].push_back(
                    report.reportId);
            }
        }
    }
}

std::shared_ptr<DeviceModel> GenericTestDevice::FromScenario(const Json::Value& entry,
                                                             std::string& error) {
    GenericTestDeviceConfig config;
    if (!ReadScenarioIdentity(entry, config.identity, error)) {
        return nullptr;
    }
    const Json::Value& interfaces = entry["interfaces"];
    if (!interfaces.isNull() && !interfaces.isArray()) {
        error = "\"interfaces\" must be a list";
        return nullptr;
    }
    for (const Json::Value& interface : interfaces) {
        ModelInterface made;
        uint32_t number = 0;
        // The isObject test must come first, because JsonCpp does not allow a lookup by name on a
        // number or string.
        if (!interface.isObject() || !ReadScenarioNumber(interface["number"], 0xFF, number)) {
            error = "an interface needs a \"number\" of 0..255";
            return nullptr;
        }
        made.interfaceNumber = static_cast<int>(number);
        if (!ReadScenarioDescriptor(interface["descriptor"], made.reportDescriptor, error)) {
            return nullptr;
        }
        config.interfaces.push_back(std::move(made));
    }
    const Json::Value& echo = entry["echo"];
    if (!echo.isNull() && !echo.isBool()) {
        error = "\"echo\" must be true or false";
        return nullptr;
    }
    config.echoOutput = echo.isBool() && echo.asBool();
    return std::make_shared<GenericTestDevice>(std::move(config));
}

bool GenericTestDevice::HasReport(int interfaceNumber, int type, uint8_t reportId) const {
    auto found = reportIds_.find({interfaceNumber, type});
    return found != reportIds_.end() &&
           std::find(found->second.begin(), found->second.end(), reportId) != found->second.end();
}

void GenericTestDevice::OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) {
    {
        // Every output report is recorded, even an empty or undeclared one. The block releases
        // lock_ before the echo, so the lock is not held while the base class sends.
        std::lock_guard<std::mutex> guard(lock_);
        outputs_[interfaceNumber].emplace_back(report.begin(), report.end());
    }
    // Type 0 asks for an input report: output 05 AA comes back only if this interface also
    // declares input id 5.
    if (config_.echoOutput && !report.empty() && HasReport(interfaceNumber, 0, report[0])) {
        SendInputReport(interfaceNumber, report);
    }
}

bool GenericTestDevice::OnSetFeature(int interfaceNumber, std::span<const uint8_t> report) {
    if (report.empty() || !HasReport(interfaceNumber, 2, report[0])) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    features_[{interfaceNumber, report[0]}].assign(report.begin(), report.end());
    return true;
}

bool GenericTestDevice::OnGetFeature(int interfaceNumber, uint8_t reportId,
                                     std::vector<uint8_t>& report) {
    if (!HasReport(interfaceNumber, 2, reportId)) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    auto found = features_.find({interfaceNumber, reportId});
    // A declared feature that was never written reads back as its id alone, so id 5 gives the
    // single byte 05.
    report = found != features_.end() ? found->second : std::vector<uint8_t>{reportId};
    return true;
}

std::vector<std::vector<uint8_t>> GenericTestDevice::OutputReports(int interfaceNumber) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = outputs_.find(interfaceNumber);
    return found != outputs_.end() ? found->second : std::vector<std::vector<uint8_t>>{};
}

// Stores without consulting the declared ids, unlike OnSetFeature; OnGetFeature still refuses an
// undeclared id afterwards.
void GenericTestDevice::SetFeatureReport(int interfaceNumber, std::vector<uint8_t> report) {
    if (report.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    const uint8_t id = report[0];
    features_[{interfaceNumber, id}] = std::move(report);
}

}  // namespace devsim
