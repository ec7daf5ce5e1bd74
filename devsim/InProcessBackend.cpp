/*
 * Answers the HID backend calls straight from the shared DeviceHost, copying its records for
 * listings and handing the host to each transport it opens.
 */
#include "devsim/InProcessBackend.h"

#include "devsim/InProcessTransport.h"

namespace devsim {

using namespace platform::hid;

InProcessBackend::InProcessBackend(std::shared_ptr<DeviceHost> host) : host_(std::move(host)) {}

bool InProcessBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    for (HostedInterface& hosted : host_->Interfaces()) {
        // Interfaces returns copies, so moving from them leaves the host's records intact.
        out.push_back(std::move(hosted.record));
    }
    return true;
}

bool InProcessBackend::DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) {
    return host_->Describe(instanceId, out);
}

std::unique_ptr<IHidTransport> InProcessBackend::OpenInterface(const HidInterfaceRecord& record,
                                                               HidAccess, bool) {
    auto transport = std::make_unique<InProcessTransport>(host_, record.instanceId);
    // Access mode and report-id use are ignored; a failed connect discards the transport and
    // returns null.
    if (!transport->Connect(nullptr, nullptr)) {
        return nullptr;
    }
    return transport;
}

}  // namespace devsim
