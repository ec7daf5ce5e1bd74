#pragma once
// Serves a DeviceHost to other processes over a Unix-domain socket, in the wire protocol of
// devsim/PROTOCOL.md (records in platform/hid/EmulatorProtocol.h). One thread accepts; each
// client connection has a thread of its own. Peers of another user are refused.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devsim/DeviceHost.h"
#include "platform/hid/EmulatorProtocol.h"

namespace devsim {

// Plugs and unplugs the devices of a running scenario by name.
class IDeviceControl {
public:
    virtual ~IDeviceControl() = default;
    // False with `message` saying why; true with a short confirmation.
    virtual bool PlugByName(const std::string& name, std::string& message) = 0;
    virtual bool UnplugByName(const std::string& name, std::string& message) = 0;
    virtual std::string DescribeDevices() = 0;
    // Makes the named device send a report nobody asked for (a text of
    // models/vendor/UnaskedReports.h); controls without such devices refuse.
    virtual bool SendReportByName(const std::string& name, const std::string& report,
                                  std::string& message) {
        (void)name;
        (void)report;
        message = "this devsim sends no reports on request";
        return false;
    }
};

class SocketServer {
public:
    // `control` may be null (plug and unplug requests are then refused); it must outlive Stop.
    SocketServer(std::shared_ptr<DeviceHost> host, IDeviceControl* control = nullptr);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Binds and starts serving. Refuses a path where another devsim answers; a stale socket
    // file left by a devsim that died is replaced. The socket file gets mode 0600.
    bool Start(const std::filesystem::path& socketPath, std::string& error);
    // Ends every connection and removes the socket file. Idempotent.
    void Stop();

private:
    struct Client;
    void AcceptLoop();
    void Serve(const std::shared_ptr<Client>& client);
    // One handler per request type; false ends the connection.
    bool Handle(Client& client, const platform::hid::emulator::Frame& frame);
    bool HandleList(Client& client, const platform::hid::emulator::Frame& frame);
    bool HandleDescribe(Client& client, const platform::hid::emulator::Frame& frame);
    bool HandleOpen(Client& client, const platform::hid::emulator::Frame& frame);
    // Output reports and set-feature requests.
    bool HandleReport(Client& client, const platform::hid::emulator::Frame& frame);
    bool HandleGetFeature(Client& client, const platform::hid::emulator::Frame& frame);
    // Plug, unplug and devices requests.
    bool HandleControl(Client& client, const platform::hid::emulator::Frame& frame);
    // A watch request: the connection gets a "devices changed" event after every plug-in and
    // unplug from then on.
    bool HandleWatch(Client& client, const platform::hid::emulator::Frame& frame);
    void NotifyWatchers(uint64_t changeCount);

    std::shared_ptr<DeviceHost> host_;
    IDeviceControl* control_;
    std::filesystem::path socketPath_;
    int listenFd_ = -1;
    int wake_ = -1;
    std::thread acceptor_;
    std::mutex clientsLock_;
    std::vector<std::shared_ptr<Client>> clients_;  // guarded by clientsLock_
    int changeListener_ = 0;                         // the host's listener id, 0 when none
};

}  // namespace devsim
