#pragma once
// The backend of emulated devices: a Unix-domain socket to a running devsim, which hosts the
// device models (wire protocol in devsim/PROTOCOL.md, records in EmulatorProtocol.h). The
// devices look exactly as hidraw devices do: same descriptors, same path form, same
// transfers. Each opened interface has a connection of its own; listings use a short one.
// While no devsim answers, the listing is empty (nothing is plugged in).

#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/hid/HidBackend.h"

namespace platform::hid {

// $DEVSIM_SOCKET when set; else "devsim.sock" in $XDG_RUNTIME_DIR (the user's own runtime
// folder, when it is an absolute path), else in the private temporary folder.
std::filesystem::path DefaultDevsimSocketPath();

class EmulatorBackend final : public IHidBackend {
public:
    EmulatorBackend();  // DefaultDevsimSocketPath(), read at every use
    explicit EmulatorBackend(std::filesystem::path socketPath);

    std::string_view Name() const override { return "emulator"; }
    bool ListInterfaces(std::vector<HidInterfaceRecord>& out) override;
    bool DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) override;
    std::unique_ptr<IHidTransport> OpenInterface(const HidInterfaceRecord& record, HidAccess access,
                                                 bool usesReportIds) override;

    std::filesystem::path SocketPath() const;

private:
    std::filesystem::path socketPath_;  // empty: the default
    std::atomic<bool> reportedAbsence_{false};
};

}  // namespace platform::hid
