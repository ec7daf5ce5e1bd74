#include "devsim/DeviceModel.h"

#include "devsim/DeviceHost.h"

namespace devsim {

DeviceModel::~DeviceModel() = default;

void DeviceModel::OnOutputReport(int, std::span<const uint8_t>) {}

bool DeviceModel::OnSetFeature(int, std::span<const uint8_t>) {
    return false;
}

bool DeviceModel::OnGetFeature(int, uint8_t, std::vector<uint8_t>&) {
    return false;
}

bool DeviceModel::IsPlugged() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return host_ != nullptr;
}

uint32_t DeviceModel::ConnectionSerial() const {
    std::lock_guard<std::mutex> guard(linkLock_);
    return serial_;
}

// The link lock is held across the call so the host cannot go away under it; the host
// clears the link (under this lock) before it tears a device down, and never holds its own
// locks while taking this one.
void DeviceModel::SendInputReport(int interfaceNumber, std::span<const uint8_t> report) {
    std::lock_guard<std::mutex> guard(linkLock_);
    if (host_) {
        host_->DeliverInput(serial_, interfaceNumber, report);
    }
}

// Not under the link lock: an unplug outside a callback happens at once and clears the link.
void DeviceModel::RequestUnplug() {
    DeviceHost* host = nullptr;
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> guard(linkLock_);
        host = host_;
        serial = serial_;
    }
    if (host) {
        host->RequestUnplug(serial);
    }
}

}  // namespace devsim
