#include "platform/hid/HidrawBackend.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/base/DebugOutput.h"
#include "platform/hid/HidrawTransport.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace platform::hid {

namespace fs = std::filesystem;

namespace {

bool ReadSmallFile(const fs::path& file, std::string& text, size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text.size() <= limit;
}

// A sysfs number file ("01\n", " 2\n", "0102\n") read in the given base; false when absent.
bool ReadNumberFile(const fs::path& file, int base, unsigned long& value) {
    std::string text;
    if (!ReadSmallFile(file, text, 64)) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, base);
    return errno == 0 && end != text.c_str();
}

// "BBBB:VVVV:PPPP.NNNN", the kernel's name of a HID device; the sequence number is kept as
// written, in lower case.
bool ParseHidId(const std::string& name, uint16_t& vendor, uint16_t& product,
                std::string& sequence) {
    unsigned bus = 0, vid = 0, pid = 0;
    char tail[16] = {};
    if (std::sscanf(name.c_str(), "%4x:%4x:%4x.%15[0-9A-Fa-f]", &bus, &vid, &pid, tail) != 4) {
        return false;
    }
    vendor = static_cast<uint16_t>(vid);
    product = static_cast<uint16_t>(pid);
    sequence = tail;
    for (char& c : sequence) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return true;
}

bool NodeNumber(std::string_view node, unsigned& number) {
    constexpr std::string_view kPrefix = "hidraw";
    if (node.substr(0, kPrefix.size()) != kPrefix || node.size() == kPrefix.size() ||
        node.size() > kPrefix.size() + 6) {
        return false;
    }
    number = 0;
    for (char c : node.substr(kPrefix.size())) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool IsRealRoot(const fs::path& root, const char* real) {
    std::error_code error;
    return fs::weakly_canonical(root, error) == fs::path(real);
}

}  // namespace

HidrawBackend::HidrawBackend() = default;

HidrawBackend::HidrawBackend(HidrawRoots roots) : roots_(std::move(roots)) {}

HidrawBackend::~HidrawBackend() {
    if (ueventSocket_ >= 0) {
        ::close(ueventSocket_);
    }
}

uint64_t HidrawBackend::HotplugGeneration() {
    std::lock_guard<std::mutex> guard(ueventLock_);
    if (!ueventOpened_) {
        ueventOpened_ = true;
        // Only the real tree is announced by the kernel; a laid-out test tree is not.
        if (IsAllowed() && IsRealRoot(roots_.sysfs, "/sys") && IsRealRoot(roots_.dev, "/dev")) {
            const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                    NETLINK_KOBJECT_UEVENT);
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = 1;  // the kernel's own uevents
            if (fd >= 0 &&
                ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                ueventSocket_ = fd;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        // The first answer always differs from what a caller saw before it.
        return ++ueventGeneration_;
    }
    if (ueventSocket_ < 0) {
        return ++ueventGeneration_;
    }
    static constexpr char kHidraw[] = "SUBSYSTEM=hidraw";
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::recv(ueventSocket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                ++ueventGeneration_;  // lost events (ENOBUFS) or a broken socket: list again
                if (errno != ENOBUFS) {
                    ::close(ueventSocket_);
                    ueventSocket_ = -1;
                }
            }
            break;
        }
        // A uevent is NUL-separated KEY=VALUE texts; any hidraw one may change the listing.
        const std::string_view text(buffer, static_cast<size_t>(got));
        if (text.find(std::string_view(kHidraw, sizeof kHidraw - 1)) != std::string_view::npos) {
            ++ueventGeneration_;
        }
    }
    return ueventGeneration_;
}

bool HidrawBackend::IsAllowed() const {
    const char* unitTest = std::getenv("ONDREL_UNIT_TEST");
    if (!unitTest || std::string_view(unitTest) != "1") {
        return true;
    }
    if (IsRealRoot(roots_.sysfs, "/sys") || IsRealRoot(roots_.dev, "/dev")) {
        static std::once_flag once;
        std::call_once(
            once, [] { DebugOutput("hidraw: real devices are out of reach of unit tests\n"); });
        return false;
    }
    return true;
}

bool HidrawBackend::ReadNode(const std::string& node, HidInterfaceRecord& out) const {
    unsigned number = 0;
    if (!NodeNumber(node, number)) {
        return false;
    }
    std::error_code error;
    const fs::path hidDevice =
        fs::canonical(roots_.sysfs / "class" / "hidraw" / node / "device", error);
    if (error) {
        return false;
    }
    HidInterfaceRecord record;
    std::string sequence;
    if (!ParseHidId(hidDevice.filename().string(), record.vendorId, record.productId, sequence)) {
        return false;
    }
    std::string descriptor;
    if (!ReadSmallFile(hidDevice / "report_descriptor", descriptor, kMaxReportDescriptorBytes)) {
        return false;
    }
    record.reportDescriptor.assign(descriptor.begin(), descriptor.end());

    // A USB HID device sits below its USB interface, which sits below the USB device.
    const fs::path usbInterface = hidDevice.parent_path();
    unsigned long value = 0;
    if (ReadNumberFile(usbInterface / "bInterfaceNumber", 16, value)) {
        const fs::path usbDevice = usbInterface.parent_path();
        unsigned long interfaces = 2;  // unknown: keep the number, as for a composite device
        (void)ReadNumberFile(usbDevice / "bNumInterfaces", 10, interfaces);
        record.interfaceNumber = interfaces > 1 ? static_cast<int>(value & 0xFF) : -1;
        if (ReadNumberFile(usbDevice / "bcdDevice", 16, value)) {
            record.versionNumber = static_cast<uint16_t>(value);
        }
    }
    if (record.interfaceNumber < 0 && record.versionNumber == 0) {
        // Not on USB (Bluetooth, uhid): the version is the HID id's, which the kernel gives
        // the input device it makes of the HID device.
        for (fs::directory_iterator input(hidDevice / "input", error);
             !error && input != fs::directory_iterator(); input.increment(error)) {
            if (ReadNumberFile(input->path() / "id" / "version", 16, value)) {
                record.versionNumber = static_cast<uint16_t>(value);
                break;
            }
        }
    }
    record.instanceId = node + "&" + sequence;
    record.sortKey = number;
    out = std::move(record);
    return true;
}

bool HidrawBackend::ListInterfaces(std::vector<HidInterfaceRecord>& out) {
    out.clear();
    if (!IsAllowed()) {
        return false;
    }
    const fs::path folder = roots_.sysfs / "class" / "hidraw";
    std::error_code error;
    if (!fs::exists(folder, error)) {
        return !error;  // no hidraw node at all: nothing present
    }
    fs::directory_iterator entries(folder, error);
    if (error) {
        DebugOutput("hidraw listing: " + error.message() + "\n");
        return false;
    }
    // Stepping with an error code: a folder that fails half-way ends the listing as a
    // failure rather than throwing out of it.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) {
            break;
        }
        HidInterfaceRecord record;
        // A node that vanishes while listed, or whose files cannot be read, is left out.
        if (ReadNode(entries->path().filename().string(), record)) {
            out.push_back(std::move(record));
        }
    }
    if (error) {
        DebugOutput("hidraw listing: " + error.message() + "\n");
        out.clear();
        return false;
    }
    return true;
}

bool HidrawBackend::DescribeInterface(std::string_view instanceId, HidInterfaceRecord& out) {
    if (!IsAllowed()) {
        return false;
    }
    const size_t amp = instanceId.find('&');
    if (amp == std::string_view::npos) {
        return false;
    }
    HidInterfaceRecord record;
    if (!ReadNode(std::string(instanceId.substr(0, amp)), record) ||
        record.instanceId != instanceId) {
        return false;  // the node now belongs to another connection, or is gone
    }
    out = std::move(record);
    return true;
}

std::unique_ptr<IHidTransport> HidrawBackend::OpenInterface(const HidInterfaceRecord& record,
                                                            HidAccess access, bool usesReportIds) {
    if (!IsAllowed() || access == HidAccess::None) {
        return nullptr;
    }
    const std::string node = record.instanceId.substr(0, record.instanceId.find('&'));
    unsigned number = 0;
    if (!NodeNumber(node, number)) {
        return nullptr;
    }
    const int mode = access == HidAccess::ReadWrite ? O_RDWR
                     : access == HidAccess::Read    ? O_RDONLY
                                                    : O_WRONLY;
    const int fd = ::open((roots_.dev / node).c_str(), mode | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A node our user may not open is the usual state of a desktop without the device
        // access rule; callers name the rule when they see this reason.
        SetHidOpenFailure(errno == EACCES || errno == EPERM ? HidOpenFailure::AccessDenied
                          : errno == ENOENT                 ? HidOpenFailure::NotFound
                                                            : HidOpenFailure::Failed);
        return nullptr;
    }
    // The node may have changed hands between the listing and the open.
    HidInterfaceRecord now;
    if (!ReadNode(node, now) || now.instanceId != record.instanceId) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawTransport>(fd, usesReportIds);
}

}  // namespace platform::hid
