/*
 * Chooses the HID backend the process uses and holds the shared state behind that choice.
 * CurrentHidBackend prefers the installed override and otherwise falls back to one backend built
 * from the environment. Both the override slot and that choice are guarded by one lock. The
 * hot-plug helpers at the end ask whichever backend is in force at the moment of the call.
 */
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/HidrawBackend.h"

namespace platform::hid {

namespace {

// Stands for a backend name nobody knows: every listing fails, so the mistake shows at once.
class UnknownBackend final : public IHidBackend {
public:
    explicit UnknownBackend(std::string name) : name_(std::move(name)) {}
    std::string_view Name() const override { return name_; }
    bool ListInterfaces(std::vector<HidInterfaceRecord>& out) override {
        out.clear();
        return false;
    }
    bool DescribeInterface(std::string_view, HidInterfaceRecord&) override { return false; }
    std::unique_ptr<IHidTransport> OpenInterface(const HidInterfaceRecord&, HidAccess,
                                                 bool) override {
        return nullptr;
    }

private:
    std::string name_;
};

std::mutex& SelectionLock() {
    static std::mutex lock;
    return lock;
}

// Read and write this slot only with SelectionLock held; the function does not lock by itself.
std::shared_ptr<IHidBackend>& Override() {
    static std::shared_ptr<IHidBackend> installed;
    return installed;
}

std::shared_ptr<IHidBackend> MakeFromEnvironment() {
    const char* name = std::getenv("HID_BACKEND");
    const std::string chosen = name ? name : "";
    if (chosen.empty() || chosen == "hidraw") {
        return std::make_shared<HidrawBackend>();
    }
    if (chosen == "emulator") {
        return std::make_shared<EmulatorBackend>();
    }
    DebugOutput("HID_BACKEND=" + chosen + " names no backend (hidraw or emulator)\n");
    return std::make_shared<UnknownBackend>(chosen);
}

}  // namespace

std::shared_ptr<IHidBackend> CurrentHidBackend() {
    std::lock_guard<std::mutex> guard(SelectionLock());
    if (Override()) {
        return Override();
    }
    // Built on the first call that finds no override, then kept, so later changes to HID_BACKEND
    // have no effect.
    static std::shared_ptr<IHidBackend> fromEnvironment = MakeFromEnvironment();
    return fromEnvironment;
}

ScopedHidBackendOverride::ScopedHidBackendOverride(std::shared_ptr<IHidBackend> backend) {
    std::lock_guard<std::mutex> guard(SelectionLock());
    // Keeping the earlier override lets overrides nest, provided they are destroyed in reverse
    // order of creation.
    previous_ = std::move(Override());
    Override() = std::move(backend);
}

ScopedHidBackendOverride::~ScopedHidBackendOverride() {
    std::lock_guard<std::mutex> guard(SelectionLock());
    Override() = std::move(previous_);
}

}  // namespace platform::hid

namespace platform::hid {

uint64_t IHidBackend::HotplugGeneration() {
    return ++unnotifiedGeneration_;
}

// Index 0 means stop was set, which gives false; a wait that runs out after pollMs gives true, so
// the caller looks again.
bool IHidBackend::WaitForHotplugChange(platform::Event& stop, int pollMs) {
    return platform::WaitForAnyEvent({&stop}, pollMs) != 0;
}

uint64_t HidHotplugGeneration() {
    return CurrentHidBackend()->HotplugGeneration();
}

// The selection lock is already released here, so a long wait does not block installing an
// override.
bool HidWaitForHotplugChange(platform::Event& stop, int pollMs) {
    return CurrentHidBackend()->WaitForHotplugChange(stop, pollMs);
}

}  // namespace platform::hid
