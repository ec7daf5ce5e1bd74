// devsim: hosts the emulated devices of a scenario file for programs that run with
// HID_BACKEND=emulator, and plugs or unplugs them while it runs.
//
//   devsim [--socket PATH] SCENARIO.json   serve until interrupted (Ctrl+C or SIGTERM)
//   devsim [--socket PATH] plug NAME       plug a device of the running scenario back in
//   devsim [--socket PATH] unplug NAME     unplug it
//   devsim [--socket PATH] devices         list the scenario's devices and their state
//   devsim [--socket PATH] report NAME REPORT  make a device send a report nobody asked for
//                                          (sync, sync2, fade, profile:P, key:U ...)
//
// The socket defaults to $DEVSIM_SOCKET, else devsim.sock in $XDG_RUNTIME_DIR.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/ScenarioControl.h"
#include "devsim/SocketServer.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/EmulatorProtocol.h"

namespace {

using namespace platform::hid::emulator;

int Usage() {
    std::fprintf(stderr,
                 "usage: devsim [--socket PATH] SCENARIO.json\n"
                 "       devsim [--socket PATH] plug NAME | unplug NAME | devices\n"
                 "       devsim [--socket PATH] report NAME REPORT\n");
    return 2;
}

int Control(const std::string& socketPath, FrameType type, const std::string& name) {
    const int fd = ConnectSocket(socketPath);
    if (fd < 0) {
        std::fprintf(stderr, "devsim: no devsim serves %s\n", socketPath.c_str());
        return 1;
    }
    Frame reply;
    const bool sent = SendFrame(
        fd, type, 1,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    const bool answered = sent &&
                          ReceiveFrame(fd, reply, kRequestTimeoutMs) == ReceiveResult::Frame &&
                          reply.type == FrameType::ControlReply && !reply.payload.empty();
    close(fd);
    if (!answered) {
        std::fprintf(stderr, "devsim: no answer from %s\n", socketPath.c_str());
        return 1;
    }
    const std::string message(reply.payload.begin() + 1, reply.payload.end());
    const bool done = reply.payload[0] == static_cast<uint8_t>(WireStatus::Success);
    std::fprintf(done ? stdout : stderr, "%s%s", message.c_str(),
                 !message.empty() && message.back() == '\n' ? "" : "\n");
    return done ? 0 : 1;
}

int Serve(const std::string& socketPath, const std::string& scenarioFile) {
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    if (!devsim::Scenario::Load(scenarioFile, catalog, scenario, error)) {
        std::fprintf(stderr, "devsim: %s: %s\n", scenarioFile.c_str(), error.c_str());
        return 1;
    }
    // Signals are taken by sigwait below, never by a handler in the middle of a device's work.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto host = std::make_shared<devsim::DeviceHost>();
    devsim::ScenarioControl control(host, std::move(scenario));
    const size_t plugged = control.PlugAtStart();
    devsim::SocketServer server(host, &control);
    if (!server.Start(socketPath, error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("devsim: %zu device(s) plugged in, serving %s\n", plugged, socketPath.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    host->UnplugAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string socketPath = platform::hid::DefaultDevsimSocketPath().string();
    if (args.size() >= 2 && args[0] == "--socket") {
        socketPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (socketPath.empty()) {
        std::fprintf(stderr, "devsim: no folder for the socket (set DEVSIM_SOCKET)\n");
        return 1;
    }
    if (args.size() == 2 && args[0] == "plug") {
        return Control(socketPath, FrameType::PlugRequest, args[1]);
    }
    if (args.size() == 2 && args[0] == "unplug") {
        return Control(socketPath, FrameType::UnplugRequest, args[1]);
    }
    if (args.size() == 3 && args[0] == "report") {
        return Control(socketPath, FrameType::ReportRequest, args[1] + "\n" + args[2]);
    }
    if (args.size() == 1 && args[0] == "devices") {
        return Control(socketPath, FrameType::DevicesRequest, "");
    }
    if (args.size() == 1 && args[0].rfind("-", 0) != 0) {
        return Serve(socketPath, args[0]);
    }
    return Usage();
}
