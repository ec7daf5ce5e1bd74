#pragma once
// The backend of real devices: Linux hidraw. Interfaces are listed from sysfs
// (class/hidraw/hidrawN/device is the kernel's HID device, whose name carries the HID id
// "BBBB:VVVV:PPPP.NNNN" and whose folder holds report_descriptor); the interface number comes
// from the parent USB interface (bInterfaceNumber), the version from the USB device's
// bcdDevice, and the instance id from the node and the HID id's sequence number, which the
// kernel never reuses while it runs. Transfers go through /dev/hidrawN.
//
// The roots are configurable so tests can lay out a fake tree. A unit test (ONDREL_UNIT_TEST
// set to 1) can never reach the real /sys and /dev: this backend refuses them there.

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/hid/HidBackend.h"

namespace platform::hid {

struct HidrawRoots {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path dev = "/dev";
};

class HidrawBackend final : public IHidBackend {
public:
    HidrawBackend();  // the real /sys and /dev
    explicit HidrawBackend(HidrawRoots roots);
    ~HidrawBackend() override;

    std::string_view Name() const override { return "hidraw"; }
    bool ListInterfaces(std::vector<HidInterfaceRecord>& out) override;
    bool DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) override;
    std::unique_ptr<IHidTransport> OpenInterface(const HidInterfaceRecord& record, HidAccess access,
                                                 bool usesReportIds) override;
    // Changes when the kernel announces a hidraw node coming or going (uevents on a
    // NETLINK_KOBJECT_UEVENT socket, drained without blocking on each call). Roots other than
    // the real ones, or a socket that cannot be opened, give a new number on every call.
    uint64_t HotplugGeneration() override;

    // False (and logged once) when the roots are the real ones inside a unit test.
    bool IsAllowed() const;

private:
    bool ReadNode(const std::string& node, HidInterfaceRecord& out) const;

    HidrawRoots roots_;
    std::mutex ueventLock_;
    bool ueventOpened_ = false;   // guarded by ueventLock_
    int ueventSocket_ = -1;       // guarded by ueventLock_
    uint64_t ueventGeneration_ = 0;  // guarded by ueventLock_
};

}  // namespace platform::hid
