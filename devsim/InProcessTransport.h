#pragma once
// One interface of an in-process DeviceHost opened for transfers. The host answers at once,
// so waits and stops have nothing to bound here; a connection whose device went away answers
// Disconnected.

#include <memory>
#include <string>

#include "devsim/DeviceHost.h"
#include "platform/hid/HidBackend.h"

namespace devsim {

class InProcessTransport final : public platform::hid::IHidTransport {
public:
    InProcessTransport(std::shared_ptr<DeviceHost> host, std::string instanceId);
    ~InProcessTransport() override;

    // Opens the host connection; false when the interface is gone.
    bool Connect(InputSink input, GoneSink gone);

    bool StartInput(InputSink input, GoneSink gone) override;
    platform::hid::HidTransferStatus WriteOutput(std::span<const uint8_t> report,
                                                 const platform::hid::HidWait& wait) override;
    platform::hid::HidTransferStatus SetFeature(std::span<const uint8_t> report,
                                                const platform::hid::HidWait& wait) override;
    platform::hid::HidTransferStatus GetFeature(uint8_t reportId, size_t length,
                                                std::vector<uint8_t>& report,
                                                const platform::hid::HidWait& wait) override;
    void Close() override;

private:
    std::shared_ptr<DeviceHost> host_;
    std::string instanceId_;
    std::shared_ptr<HostConnection> connection_;
};

}  // namespace devsim
