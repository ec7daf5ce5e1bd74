#pragma once
// Hosts plugged device models and carries the traffic of the handles opened on them. The same
// host serves unit tests in-process (InProcessBackend) and other programs through the devsim
// socket (SocketServer). Every plug-in gets a new connection serial, so the paths of a
// replugged device differ from the old ones, as a real reconnection's do.
//
// Thread-safe. Callbacks of one model never run at once; input reports reach every connection
// open on their interface in the order they were sent.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devsim/DeviceModel.h"
#include "platform/hid/HidBackend.h"

namespace devsim {

// One interface of a plugged device as listings show it.
struct HostedInterface {
    uint32_t serial = 0;
    size_t interfaceIndex = 0;
    platform::hid::HidInterfaceRecord record;
};

// An open handle on one hosted interface; input and the unplug notice arrive through its sinks.
class HostConnection;

class DeviceHost {
public:
    DeviceHost();
    // Unplugs every device (their OnUnplugged runs).
    ~DeviceHost();
    DeviceHost(const DeviceHost&) = delete;
    DeviceHost& operator=(const DeviceHost&) = delete;

    // Plugs a model in; its connection serial, or 0 when the model is plugged already (in this
    // or another host) or lists no interface.
    uint32_t Plug(std::shared_ptr<DeviceModel> model);
    // False when nothing with that serial is plugged.
    bool Unplug(uint32_t serial);
    bool Unplug(const DeviceModel& model);
    void UnplugAll();
    // Counts plug-ins and unplugs; what the in-process backend answers as its hot-plug
    // generation.
    uint64_t ChangeCount() const { return changes_.load(); }
    // Runs after every plug-in and unplug, outside the host's lock, on the thread that made the
    // change, with the change count then. Removing a listener waits for a call in progress.
    using ChangeListener = std::function<void(uint64_t changeCount)>;
    int AddChangeListener(ChangeListener listener);
    void RemoveChangeListener(int id);
    // Unplugs at once, or after the running callback of that device when asked from one.
    void RequestUnplug(uint32_t serial);

    std::vector<HostedInterface> Interfaces() const;
    bool Describe(std::string_view instanceId, platform::hid::HidInterfaceRecord& out) const;

    // Instance ids of hosted interfaces: "devsim&<serial, 8 hex>&<interface index, 2 hex>".
    static std::string InstanceId(uint32_t serial, size_t interfaceIndex);
    static bool ParseInstanceId(std::string_view instanceId, uint32_t& serial,
                                size_t& interfaceIndex);

    // Opens a connection on an interface of a plugged device; null when it is gone.
    std::shared_ptr<HostConnection> Open(std::string_view instanceId,
                                         platform::hid::IHidTransport::InputSink input,
                                         platform::hid::IHidTransport::GoneSink gone);

    // Traffic of an open connection, answered by the model at once.
    platform::hid::HidTransferStatus Output(HostConnection& connection,
                                            std::span<const uint8_t> report);
    platform::hid::HidTransferStatus SetFeature(HostConnection& connection,
                                                std::span<const uint8_t> report);
    platform::hid::HidTransferStatus GetFeature(HostConnection& connection, uint8_t reportId,
                                                size_t length, std::vector<uint8_t>& report);
    // Stops deliveries to the connection; returns once none runs.
    void Close(HostConnection& connection);

    // Called by DeviceModel::SendInputReport.
    void DeliverInput(uint32_t serial, int interfaceNumber, std::span<const uint8_t> report);

private:
    struct Plugged;
    template <typename Call>
    platform::hid::HidTransferStatus WithModel(HostConnection& connection, Call call);
    void FinishUnplug(const std::shared_ptr<Plugged>& plugged);
    // The plugged device of a serial number; null once it is unplugged.
    std::shared_ptr<Plugged> FindPlugged(uint32_t serial) const;
    void NotifyChange();

    mutable std::mutex lock_;
    uint32_t nextSerial_ = 1;                               // guarded by lock_
    std::map<uint32_t, std::shared_ptr<Plugged>> plugged_;  // guarded by lock_
    std::atomic<uint64_t> changes_{0};
    std::mutex listenersLock_;  // held while listeners run
    std::map<int, ChangeListener> listeners_;  // guarded by listenersLock_
    int nextListenerId_ = 1;                   // guarded by listenersLock_
};

class HostConnection {
public:
    uint32_t Serial() const { return serial_; }
    int InterfaceNumber() const { return interfaceNumber_; }

private:
    friend class DeviceHost;
    uint32_t serial_ = 0;
    int interfaceNumber_ = 0;
    std::mutex deliveryLock_;
    bool closed_ = false;  // guarded by deliveryLock_
    bool gone_ = false;    // guarded by deliveryLock_
    platform::hid::IHidTransport::InputSink input_;
    platform::hid::IHidTransport::GoneSink goneSink_;
};

}  // namespace devsim
