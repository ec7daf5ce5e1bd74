#include "platform/hid/HidrawBackend.h"

// Interim: the hidraw road lands next; until then it lists nothing and opens nothing.

namespace platform::hid {

HidrawBackend::HidrawBackend() = default;
HidrawBackend::HidrawBackend(HidrawRoots roots) : roots_(std::move(roots)) {}
bool HidrawBackend::IsAllowed() const { return false; }
bool HidrawBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    return false;
}
bool HidrawBackend::DescribeInterface(std::string_view, HidInterfaceRecord&) { return false; }
std::unique_ptr<IHidTransport> HidrawBackend::OpenInterface(const HidInterfaceRecord&, HidAccess,
                                                            bool) {
    return nullptr;
}
bool HidrawBackend::ReadNode(const std::string&, HidInterfaceRecord&) const { return false; }

}  // namespace platform::hid
