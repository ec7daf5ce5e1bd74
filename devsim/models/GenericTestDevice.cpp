#include "devsim/models/GenericTestDevice.h"

#include <algorithm>

#include "devsim/ReportDescriptors.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace devsim {

GenericTestDevice::GenericTestDevice(GenericTestDeviceConfig config) : config_(std::move(config)) {
    if (config_.interfaces.empty()) {
        config_.interfaces.push_back({0, VendorCollectionDescriptor()});
    }
    for (const ModelInterface& interface : config_.interfaces) {
        platform::hid::HidReportDescriptor descriptor;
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

bool GenericTestDevice::HasReport(int interfaceNumber, int type, uint8_t reportId) const {
    auto found = reportIds_.find({interfaceNumber, type});
    return found != reportIds_.end() &&
           std::find(found->second.begin(), found->second.end(), reportId) != found->second.end();
}

void GenericTestDevice::OnOutputReport(int interfaceNumber, std::span<const uint8_t> report) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        outputs_[interfaceNumber].emplace_back(report.begin(), report.end());
    }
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
    report = found != features_.end() ? found->second : std::vector<uint8_t>{reportId};
    return true;
}

std::vector<std::vector<uint8_t>> GenericTestDevice::OutputReports(int interfaceNumber) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = outputs_.find(interfaceNumber);
    return found != outputs_.end() ? found->second : std::vector<std::vector<uint8_t>>{};
}

void GenericTestDevice::SetFeatureReport(int interfaceNumber, std::vector<uint8_t> report) {
    if (report.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    const uint8_t id = report[0];
    features_[{interfaceNumber, id}] = std::move(report);
}

}  // namespace devsim
