/*
 * Carries HID transfers for one interface straight into a DeviceHost by function call. Connect
 * comes first: each transfer goes through the connection it stores and answers Disconnected while
 * there is none. With a connection, the host decides the result.
 */
#include "devsim/InProcessTransport.h"

namespace devsim {

using platform::hid::HidTransferStatus;
using platform::hid::HidWait;

InProcessTransport::InProcessTransport(std::shared_ptr<DeviceHost> host, std::string instanceId)
    : host_(std::move(host)), instanceId_(std::move(instanceId)) {}

InProcessTransport::~InProcessTransport() {
    Close();
}

bool InProcessTransport::Connect(InputSink input, GoneSink gone) {
    connection_ = host_->Open(instanceId_, std::move(input), std::move(gone));
    return connection_ != nullptr;
}

bool InProcessTransport::StartInput(InputSink input, GoneSink gone) {
    // Reconnect with sinks: the connection made at open time has none.
    if (connection_) {
        // The old connection is closed before the new one is asked for, so this transport uses one
        // at a time. If the interface has gone meanwhile, Connect stores null and returns false.
        host_->Close(*connection_);
    }
    return Connect(std::move(input), std::move(gone));
}

HidTransferStatus InProcessTransport::WriteOutput(std::span<const uint8_t> report, const HidWait&) {
    return connection_ ? host_->Output(*connection_, report) : HidTransferStatus::Disconnected;
}

HidTransferStatus InProcessTransport::SetFeature(std::span<const uint8_t> report, const HidWait&) {
    return connection_ ? host_->SetFeature(*connection_, report) : HidTransferStatus::Disconnected;
}

HidTransferStatus InProcessTransport::GetFeature(uint8_t reportId, size_t length,
                                                 std::vector<uint8_t>& report, const HidWait&) {
    return connection_ ? host_->GetFeature(*connection_, reportId, length, report)
                       : HidTransferStatus::Disconnected;
}

void InProcessTransport::Close() {
    if (connection_) {
        // connection_ stays set, so a transfer after this still goes to the host and takes its
        // answer.
        host_->Close(*connection_);
    }
}

}  // namespace devsim
