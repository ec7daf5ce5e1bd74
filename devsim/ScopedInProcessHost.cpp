/*
 * Builds a host and makes it the HID backend for this object's lifetime; the devices are unplugged
 * while the override still stands.
 */
#include "devsim/ScopedInProcessHost.h"

#include "devsim/InProcessBackend.h"

namespace devsim {

ScopedInProcessHost::ScopedInProcessHost()
    : host_(std::make_shared<DeviceHost>()),
      override_(std::make_unique<platform::hid::ScopedHidBackendOverride>(
          std::make_shared<InProcessBackend>(host_))) {}

ScopedInProcessHost::~ScopedInProcessHost() {
    host_->UnplugAll();
    override_.reset();
}

}  // namespace devsim
