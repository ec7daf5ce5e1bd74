#include "devsim/InProcessBackend.h"

namespace devsim {

using namespace platform::hid;

namespace {

// The host answers at once, so waits and stops have nothing to bound here; a connection
// opened before its device went away answers Disconnected.
class InProcessTransport final : public IHidTransport {
public:
    InProcessTransport(std::shared_ptr<DeviceHost> host, std::string instanceId)
        : host_(std::move(host)), instanceId_(std::move(instanceId)) {}
    ~InProcessTransport() override { Close(); }

    bool Connect(InputSink input, GoneSink gone) {
        connection_ = host_->Open(instanceId_, std::move(input), std::move(gone));
        return connection_ != nullptr;
    }

    bool StartInput(InputSink input, GoneSink gone) override {
        // Reconnect with sinks; the first connection of a write-only open has none.
        std::shared_ptr<HostConnection> old = std::move(connection_);
        if (old) {
            host_->Close(*old);
        }
        return Connect(std::move(input), std::move(gone));
    }

    HidTransferStatus WriteOutput(std::span<const uint8_t> report, const HidWait&) override {
        return connection_ ? host_->Output(*connection_, report) : HidTransferStatus::Closed;
    }
    HidTransferStatus SetFeature(std::span<const uint8_t> report, const HidWait&) override {
        return connection_ ? host_->SetFeature(*connection_, report) : HidTransferStatus::Closed;
    }
    HidTransferStatus GetFeature(uint8_t reportId, size_t length, std::vector<uint8_t>& report,
                                 const HidWait&) override {
        return connection_ ? host_->GetFeature(*connection_, reportId, length, report)
                           : HidTransferStatus::Closed;
    }
    void Close() override {
        if (connection_) {
            host_->Close(*connection_);
        }
    }

private:
    std::shared_ptr<DeviceHost> host_;
    std::string instanceId_;
    std::shared_ptr<HostConnection> connection_;
};

}  // namespace

InProcessBackend::InProcessBackend(std::shared_ptr<DeviceHost> host) : host_(std::move(host)) {}

bool InProcessBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    for (HostedInterface& hosted : host_->Interfaces()) {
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
    if (!transport->Connect(nullptr, nullptr)) {
        return nullptr;
    }
    return transport;
}

}  // namespace devsim
