#pragma once
// devsim serving a device host on a socket in a private temporary folder, with the emulator
// backend of the HID layer installed on it: the whole road other programs take, inside one
// test process. Everything is undone when it goes out of scope.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "devsim/DeviceHost.h"
#include "devsim/SocketServer.h"
#include "platform/hid/EmulatorBackend.h"
#include "platform/hid/HidBackend.h"

class ServedDevsim {
public:
    ServedDevsim() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "devsim-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error_ = "no private folder for the socket";
            return;
        }
        folder_ = pattern;
        socket_ = folder_ / "devsim.sock";
        if (!server_->Start(socket_, error_)) {
            return;
        }
        serving_ = true;
        installed_ = std::make_unique<platform::hid::ScopedHidBackendOverride>(
            std::make_shared<platform::hid::EmulatorBackend>(socket_));
    }
    ~ServedDevsim() {
        installed_.reset();
        server_->Stop();
        host_->UnplugAll();
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    ServedDevsim(const ServedDevsim&) = delete;
    ServedDevsim& operator=(const ServedDevsim&) = delete;

    bool IsServing() const { return serving_; }
    const std::string& Error() const { return error_; }
    const std::shared_ptr<devsim::DeviceHost>& Host() const { return host_; }
    const std::filesystem::path& Socket() const { return socket_; }
    // Leaves the backend to the environment, as a program has it.
    void UninstallBackend() { installed_.reset(); }

private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    std::shared_ptr<devsim::DeviceHost> host_ = std::make_shared<devsim::DeviceHost>();
    std::unique_ptr<devsim::SocketServer> server_ = std::make_unique<devsim::SocketServer>(host_);
    std::unique_ptr<platform::hid::ScopedHidBackendOverride> installed_;
    std::string error_;
    bool serving_ = false;
};
