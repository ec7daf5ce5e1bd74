#pragma once
// The backend of emulated devices: a Unix-domain socket to a running devsim, which hosts the
// device models (wire protocol in devsim/PROTOCOL.md, records in EmulatorProtocol.h). The
// devices look exactly as hidraw devices do: same descriptors, same path form, same
// transfers. Each opened interface has a connection of its own; listings use a short one.
// While no devsim answers, the listing is empty (nothing is plugged in).
//
// Hot-plug: one more connection watches devsim's plug-ins and unplugs; the generation moves
// with each one devsim reports, so a poller lists only after a change. Without a watching
// connection (no devsim yet, or it ended) every call gives a new generation, and the next call
// tries to watch again; a devsim that answers the watch request with anything but success (or
// not at all) is asked once, and then listed at every call until a listing finds no devsim.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Event.h"
#include "platform/hid/HidBackend.h"

namespace platform::hid {

// $DEVSIM_SOCKET when set; else "devsim.sock" in $XDG_RUNTIME_DIR (the user's own runtime
// folder, when it is an absolute path), else in the private temporary folder.
std::filesystem::path DefaultDevsimSocketPath();

class EmulatorBackend final : public IHidBackend {
public:
    EmulatorBackend();  // DefaultDevsimSocketPath(), read at every use
    explicit EmulatorBackend(std::filesystem::path socketPath);
    ~EmulatorBackend() override;  // ends the watching connection

    std::string_view Name() const override { return "emulator"; }
    bool ListInterfaces(std::vector<HidInterfaceRecord>& out) override;
    bool DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) override;
    std::unique_ptr<IHidTransport> OpenInterface(const HidInterfaceRecord& record, HidAccess access,
                                                 bool usesReportIds) override;
    uint64_t HotplugGeneration() override;
    // While a watch runs, waits for devsim to report a change (or the watch to end).
    bool WaitForHotplugChange(platform::Event& stop, int pollMs) override;

    std::filesystem::path SocketPath() const;

private:
    std::filesystem::path socketPath_;  // empty: the default
    std::atomic<bool> reportedAbsence_{false};

    void StartWatching();  // with watchLock_ held
    void StopWatching();   // with watchLock_ held
    void WatchLoop(int fd, int wakeFd);
    std::mutex watchLock_;
    std::thread watcher_;  // guarded by watchLock_
    int watchFd_ = -1;     // guarded by watchLock_
    int watchWake_ = -1;   // guarded by watchLock_
    std::atomic<bool> watching_{false};
    std::atomic<bool> watchRefused_{false};
    std::atomic<uint64_t> generation_{0};
    platform::Event changed_{platform::Event::Reset::Auto};  // set when generation_ moves
};

}  // namespace platform::hid
