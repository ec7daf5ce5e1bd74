#pragma once
// A fake device tree for the hidraw backend, shared by its tests and the tests run over every
// backend.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hid/HidrawBackend.h"

// A sysfs tree as the kernel lays it out, in a private temporary folder:
// devices/<usb device>/<usb interface>/<hid device>/hidraw/hidrawN, linked from class/hidraw.
class FakeSysfs {
public:
    FakeSysfs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "hidraw-test-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "sys" / "class" / "hidraw");
        std::filesystem::create_directories(root_ / "dev");
    }
    ~FakeSysfs() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    platform::hid::HidrawRoots Roots() const { return {root_ / "sys", root_ / "dev"}; }

    // A USB HID interface; usbInterfaces 0 leaves the USB folders out (a Bluetooth device, whose
    // version is then its input device's).
    void AddNode(int node, const std::string& hidId, const std::vector<uint8_t>& descriptor,
                 int usbInterfaces, int interfaceNumber, const std::string& bcdDevice) {
        std::filesystem::path parent = root_ / "sys" / "devices" / ("bus" + std::to_string(node));
        if (usbInterfaces > 0) {
            Write(parent / "bNumInterfaces", " " + std::to_string(usbInterfaces) + "\n");
            Write(parent / "bcdDevice", bcdDevice + "\n");
            parent /= "1-2:1." + std::to_string(interfaceNumber);
            char number[8];
            std::snprintf(number, sizeof number, "%02x\n", interfaceNumber);
            Write(parent / "bInterfaceNumber", number);
        }
        const std::filesystem::path hid = parent / hidId;
        const std::string name = "hidraw" + std::to_string(node);
        std::filesystem::create_directories(hid / "hidraw" / name);
        Write(hid / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        if (usbInterfaces == 0 && !bcdDevice.empty()) {
            Write(hid / "input" / "input7" / "id" / "version", bcdDevice + "\n");
        }
        std::filesystem::create_directory_symlink("../..", hid / "hidraw" / name / "device");
        std::filesystem::create_directory_symlink(hid / "hidraw" / name,
                                                  root_ / "sys" / "class" / "hidraw" / name);
    }

    std::filesystem::path DevNode(int node) const {
        return root_ / "dev" / ("hidraw" + std::to_string(node));
    }

private:
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::filesystem::path root_;
};
