// The devsim side of the emulator wire: a client's byte stream against a served host with one
// device plugged in.
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "FuzzSupport.h"
#include "devsim/DeviceHost.h"
#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/SocketServer.h"
#include "platform/hid/EmulatorProtocol.h"

namespace {

// Built once, on the first input, and shared by all later ones, so every client stream meets the
// same host and server. Any failed step of the setup ends the run through Fail.
struct Served {
    Served() {
        devsim::ModelCatalog catalog;
        devsim::RegisterBuiltInModels(catalog);
        devsim::Scenario scenario;
        std::string error;
        if (!devsim::Scenario::Parse(
                R"({"devices": [{"name": "a", "model": "generic", "vendorId": 1, "productId": 2,
                    "interfaces": [{"number": 0, "descriptor": ["consumer:3", "vendor:4"]}]}]})",
                catalog, scenario, error)) {
            fuzz::Fail(error.c_str());
        }
        host = std::make_shared<devsim::DeviceHost>();
        for (const devsim::ScenarioDevice& device : scenario.Devices()) {
            host->Plug(device.model);
        }
        server = std::make_unique<devsim::SocketServer>(host);
        // Folder() registers its removal during this constructor, before Served's own destructor
        // is registered. At exit the server is therefore destroyed first and the folder with its
        // socket goes afterwards.
        socketPath = fuzz::Folder() / "devsim.sock";
        if (!server->Start(socketPath, error)) {
            fuzz::Fail(error.c_str());
        }
    }
    std::shared_ptr<devsim::DeviceHost> host;
    std::unique_ptr<devsim::SocketServer> server;
    std::filesystem::path socketPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Served served;
    const int fd = platform::hid::emulator::ConnectSocket(served.socketPath.string());
    if (fd < 0) {
        fuzz::Fail("devsim does not take connections");
    }
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a connection devsim has already closed into an error return instead
        // of a SIGPIPE that would kill the process. Stopping early is no failure.
        const ssize_t done = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            break;
        }
        sent += static_cast<size_t>(done);
    }
    // Closes only the sending half: devsim sees the end of the stream while its answers can still
    // be read below.
    shutdown(fd, SHUT_WR);
    // Whatever devsim answers, until it ends the connection.
    uint8_t sink[4096];
    while (read(fd, sink, sizeof sink) > 0) {
    }
    close(fd);
    return 0;
}
