#include "platform/hid/EmulatorBackend.h"

// Interim: the devsim socket road lands next; until then it lists nothing and opens nothing.

namespace platform::hid {

std::filesystem::path DefaultDevsimSocketPath() { return {}; }
EmulatorBackend::EmulatorBackend() : socketPath_(DefaultDevsimSocketPath()) {}
EmulatorBackend::EmulatorBackend(std::filesystem::path socketPath)
    : socketPath_(std::move(socketPath)) {}
bool EmulatorBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    return false;
}
bool EmulatorBackend::DescribeInterface(std::string_view, HidInterfaceRecord&) { return false; }
std::unique_ptr<IHidTransport> EmulatorBackend::OpenInterface(const HidInterfaceRecord&,
                                                              HidAccess, bool) {
    return nullptr;
}

}  // namespace platform::hid
