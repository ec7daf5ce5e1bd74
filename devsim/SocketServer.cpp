/*
 * Serves a DeviceHost to other processes over a Unix socket. One thread accepts connections, and
 * each client gets its own thread that reads a frame, handles it and replies before it reads the
 * next. Input reports, device-gone notices and change notices can be sent from other threads, so a
 * lock in each client keeps frames whole. A single eventfd tells the threads to end, and Stop
 * joins them before it closes the descriptors they wait on.
 */
#include "devsim/SocketServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/DebugOutput.h"

namespace devsim {

using namespace platform::hid::emulator;
using platform::hid::HidTransferStatus;

// Shared by its thread, the clients_ list and the copies NotifyWatchers makes, so it lives until
// the last of them lets go. The two flags are atomic because other threads read them without a
// lock.
struct SocketServer::Client {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> watching{false};
    std::mutex sendLock;
    std::shared_ptr<HostConnection> connection;  // set once bound, used by its own thread

    // The lock covers the whole frame, so a reply and an input report cannot mix their bytes. It
    // also keeps Serve from closing fd in the middle of a send.
    bool Send(FrameType type, uint32_t requestId, std::span<const uint8_t> payload) {
        std::lock_guard<std::mutex> guard(sendLock);
        return SendFrame(fd, type, requestId, payload);
    }
    // The status is the first payload byte and `rest` follows it: a feature report of 64 bytes
    // makes a payload of 65.
    bool SendStatus(FrameType type, uint32_t requestId, WireStatus status,
                    std::span<const uint8_t> rest = {}) {
        std::vector<uint8_t> payload{static_cast<uint8_t>(status)};
        payload.insert(payload.end(), rest.begin(), rest.end());
        return Send(type, requestId, payload);
    }
};

SocketServer::SocketServer(std::shared_ptr<DeviceHost> host, IDeviceControl* control)
    : host_(std::move(host)), control_(control) {}

SocketServer::~SocketServer() {
    Stop();
}

bool SocketServer::Start(const std::filesystem::path& socketPath, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // The path needs room for its terminating zero: with the 108 bytes Linux gives sun_path, 107
    // characters still fit and 108 do not.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "socket path empty or too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Must come before the unlink below, which would otherwise take the socket file away from a
    // running server. A file left behind with no listener refuses the connection.
    if (const int probe = ConnectSocket(path); probe >= 0) {
        close(probe);
        error = "another devsim already serves " + path;
        return false;
    }
    unlink(path.c_str());  // a stale socket of a devsim that did not end cleanly
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Starts at 0, so it is not readable until Stop writes to it.
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (listenFd_ < 0 || wake_ < 0) {
        // The text of errno is taken before Stop, whose own calls can change errno.
        error = std::string("socket: ") + std::strerror(errno);
        Stop();
        return false;
    }
    // Only this user may connect: the file is created 0600 (the folder is the user's own).
    const mode_t previous = umask(0177);
    const int bound = bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // umask applies to the whole process, so the former value goes back as soon as bind has
    // created the file.
    umask(previous);
    if (bound != 0 || listen(listenFd_, 16) != 0) {
        error = "bind " + path + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    socketPath_ = socketPath;
    // The listener captures `this`, so Stop has to remove it before the server goes away. A change
    // reported before the first client arrives finds an empty list.
    changeListener_ = host_->AddChangeListener([this](uint64_t count) { NotifyWatchers(count); });
    try {
        acceptor_ = std::thread([this] { AcceptLoop(); });
    } catch (const std::system_error& failure) {
        error = std::string("accept thread: ") + failure.what();
        Stop();
        return false;
    }
    return true;
}

// Each step tests its own field, so this also cleans up after a Start that failed halfway and may
// run twice, as it does when the destructor follows an explicit Stop.
void SocketServer::Stop() {
    if (changeListener_ != 0) {
        host_->RemoveChangeListener(changeListener_);
        changeListener_ = 0;
    }
    if (wake_ >= 0) {
        // AcceptLoop polls the event without reading it, so one write stays visible and is not
        // used up by the first thread that sees it.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(wake_, &one, sizeof one);
    }
    if (acceptor_.joinable()) {
        // The acceptor ends first, so no client can be added after the list is taken below.
        acceptor_.join();
    }
    std::vector<std::shared_ptr<Client>> clients;
    {
        // The list is taken under the lock but joined outside it: a client thread waiting for
        // clientsLock_ in NotifyWatchers could never finish if it were held here.
        std::lock_guard<std::mutex> guard(clientsLock_);
        clients.swap(clients_);
    }
    for (auto& client : clients) {
        if (client->thread.joinable()) {
            client->thread.join();
        }
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        unlink(socketPath_.c_str());
    }
    // Closed last, because the accept loop and the client threads use it until they are joined.
    if (wake_ >= 0) {
        close(wake_);
        wake_ = -1;
    }
}

void SocketServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Tested before the listening socket, so a stop wins over a connection that arrives at the
        // same time.
        if (fds[1].revents != 0) {
            return;
        }
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (!IsPeerOfThisUser(fd)) {
            platform::DebugOutput("devsim: refused a peer of another user\n");
            close(fd);
            continue;
        }
        // A client that stops reading must not hold a device's callbacks for ever.
        timeval sendBound{2, 0};
        // Two seconds and no microseconds: a send blocked for that long gives up instead of
        // waiting on.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendBound, sizeof sendBound);
        auto client = std::make_shared<Client>();
        client->fd = fd;
        std::lock_guard<std::mutex> guard(clientsLock_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            // Ended clients are cleared out when the next one connects, or by Stop. The join must
            // come before the erase, since destroying a joinable std::thread ends the process; it
            // is short, because `finished` is the last thing Serve sets.
            if ((*it)->finished) {
                (*it)->thread.join();
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
        try {
            // The thread holds its own reference to the client. clientsLock_ is held until the
            // client is listed, so a change notice that comes after the thread has started waits
            // and then finds it.
            client->thread = std::thread([this, client] { Serve(client); });
            clients_.push_back(client);
        } catch (const std::system_error&) {
            // No thread took over the descriptor, so it is closed here; the loop goes on to serve
            // others.
            close(fd);
        }
    }
}

void SocketServer::Serve(const std::shared_ptr<Client>& client) {
    for (;;) {
        Frame frame;
        // Passing wake_ lets Stop end a receive that is waiting on a silent client.
        if (ReceiveFrame(client->fd, frame, -1, wake_) != ReceiveResult::Frame) {
            break;
        }
        if (!Handle(*client, frame)) {
            break;
        }
    }
    // The order matters: the host connection closes first because its callbacks point at this
    // client, then the descriptor, and `finished` comes last because AcceptLoop joins on it.
    if (client->connection) {
        host_->Close(*client->connection);
    }
    {
        std::lock_guard<std::mutex> guard(client->sendLock);
        close(client->fd);
        // Set under sendLock so that a late Send sees -1 and not a number the system may have
        // given to another connection.
        client->fd = -1;
    }
    client->finished = true;
}

// False ends the connection, either because the reply could not be sent or because the frame type
// has no place here. A request that is merely wrong gets a status reply and the client may go on.
bool SocketServer::Handle(Client& client, const Frame& frame) {
    switch (frame.type) {
        case FrameType::ListRequest:
            return HandleList(client, frame);
        case FrameType::DescribeRequest:
            return HandleDescribe(client, frame);
        case FrameType::OpenRequest:
            return HandleOpen(client, frame);
        case FrameType::OutputReport:
        case FrameType::SetFeature:
            return HandleReport(client, frame);
        case FrameType::GetFeature:
            return HandleGetFeature(client, frame);
        case FrameType::PlugRequest:
        case FrameType::UnplugRequest:
        case FrameType::DevicesRequest:
        case FrameType::ReportRequest:
            return HandleControl(client, frame);
        case FrameType::WatchRequest:
            return HandleWatch(client, frame);
        default:
            platform::DebugOutput("devsim: unexpected frame " + std::string(ToText(frame.type)) +
                                  "; connection ended\n");
            return false;
    }
}

bool SocketServer::HandleList(Client& client, const Frame& frame) {
    const std::vector<HostedInterface> interfaces = host_->Interfaces();
    // Room for the count comes first and is filled in at the end, when it is known how many
    // entries were added: of three interfaces with one left out, the count is 2.
    std::vector<uint8_t> payload(sizeof(uint32_t));
    uint32_t count = 0;
    for (const HostedInterface& hosted : interfaces) {
        // An interface whose descriptor cannot be carried is left out of the listing.
        count += AppendInterfaceEntry(payload, hosted.record) ? 1 : 0;
    }
    std::memcpy(payload.data(), &count, sizeof count);
    return client.Send(FrameType::ListReply, frame.requestId, payload);
}

bool SocketServer::HandleDescribe(Client& client, const Frame& frame) {
    const std::string instanceId(frame.payload.begin(), frame.payload.end());
    platform::hid::HidInterfaceRecord record;
    // The first byte stays 0 unless the interface is found and its entry added; then it is 1 and
    // the entry follows.
    std::vector<uint8_t> payload{0};
    if (host_->Describe(instanceId, record) && AppendInterfaceEntry(payload, record)) {
        payload[0] = 1;
    }
    return client.Send(FrameType::DescribeReply, frame.requestId, payload);
}

bool SocketServer::HandleOpen(Client& client, const Frame& frame) {
    // A client binds to one interface for its whole life. A failed open leaves the connection
    // null, so the client may try again.
    if (client.connection) {
        return client.SendStatus(FrameType::StatusReply, frame.requestId,
                                 WireStatus::InvalidArgument);
    }
    const std::string instanceId(frame.payload.begin(), frame.payload.end());
    // A plain pointer will do for the callbacks, because Serve closes the connection with the host
    // while its thread still holds the client. Request id 0 marks frames that answer no request.
    Client* self = &client;
    client.connection = host_->Open(
        instanceId,
        [self](std::span<const uint8_t> report) {
            (void)self->Send(FrameType::InputReport, 0, report);
        },
        [self]() { (void)self->Send(FrameType::DeviceGone, 0, {}); });
    return client.SendStatus(FrameType::StatusReply, frame.requestId,
                             client.connection ? WireStatus::Success : WireStatus::Disconnected);
}

bool SocketServer::HandleReport(Client& client, const Frame& frame) {
    WireStatus status = WireStatus::NotBound;
    // An unbound client gets NotBound even for an empty report; only a bound one has its payload
    // looked at.
    if (client.connection && frame.payload.empty()) {
        status = WireStatus::InvalidArgument;
    } else if (client.connection) {
        status = ToWire(frame.type == FrameType::OutputReport
                            ? host_->Output(*client.connection, frame.payload)
                            : host_->SetFeature(*client.connection, frame.payload));
    }
    return client.SendStatus(FrameType::StatusReply, frame.requestId, status);
}

bool SocketServer::HandleGetFeature(Client& client, const Frame& frame) {
    FeatureRequest request{};
    PayloadReader reader(frame.payload);
    // The request is checked before the binding here, so a bad length gives InvalidArgument even
    // to an unbound client. The length must be from 1 to kMaxPayloadBytes.
    if (!reader.Read(request) || request.length == 0 || request.length > kMaxPayloadBytes) {
        return client.SendStatus(FrameType::FeatureReply, frame.requestId,
                                 WireStatus::InvalidArgument);
    }
    if (!client.connection) {
        return client.SendStatus(FrameType::FeatureReply, frame.requestId, WireStatus::NotBound);
    }
    std::vector<uint8_t> report;
    const HidTransferStatus status =
        host_->GetFeature(*client.connection, request.reportId, request.length, report);
    return client.SendStatus(FrameType::FeatureReply, frame.requestId, ToWire(status), report);
}

bool SocketServer::HandleControl(Client& client, const Frame& frame) {
    const std::string name(frame.payload.begin(), frame.payload.end());
    // This text stands when there is no control_, since each branch below needs one.
    std::string message = "no scenario to control";
    bool done = false;
    if (control_ && frame.type == FrameType::DevicesRequest) {
        message = control_->DescribeDevices();
        done = true;
    } else if (control_ && frame.type == FrameType::ReportRequest) {
        // "NAME\nREPORT": the device, then the text of the report it is to send.
        const size_t split = name.find('\n');
        if (split == std::string::npos) {
            message = "a report request names a device and a report";
        } else {
            done = control_->SendReportByName(name.substr(0, split), name.substr(split + 1),
                                              message);
        }
    } else if (control_) {
        // Handle sends four frame types here and two are dealt with above, so what is not a plug
        // request is an unplug request.
        done = frame.type == FrameType::PlugRequest ? control_->PlugByName(name, message)
                                                    : control_->UnplugByName(name, message);
    }
    return client.SendStatus(
        FrameType::ControlReply, frame.requestId, done ? WireStatus::Success : WireStatus::Failed,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(message.data()),
                                 message.size()));
}

bool SocketServer::HandleWatch(Client& client, const Frame& frame) {
    // Set before the reply, so a client that has read the reply misses no later change; a change
    // notice may therefore arrive ahead of it. The flag stays set until the client disconnects.
    client.watching = true;
    return client.SendStatus(FrameType::StatusReply, frame.requestId, WireStatus::Success);
}

void SocketServer::NotifyWatchers(uint64_t changeCount) {
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard<std::mutex> guard(clientsLock_);
        // Sends go to a copy, outside the lock, because a slow watcher can hold one up for seconds
        // and would keep new clients from being accepted. The copied pointers keep each client
        // alive meanwhile.
        clients = clients_;
    }
    std::vector<uint8_t> payload(sizeof changeCount);
    // The count travels as eight bytes in the machine's own order, which both ends of a Unix
    // socket share.
    std::memcpy(payload.data(), &changeCount, sizeof changeCount);
    for (const auto& client : clients) {
        if (client->watching && !client->finished) {
            // A watcher that went away is dropped by its own thread; a failed send is harmless.
            (void)client->Send(FrameType::DevicesChanged, 0, payload);
        }
    }
}

}  // namespace devsim
