#include "platform/hid/HidEnumeration.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/HidDevicePath.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace platform::hid {

namespace {

// A path writes the collection number in two hexadecimal digits, so collections past 255
// could only be named by a path that already names another one; they are left out.
constexpr size_t kMaxPathCollections = 0xFF;

// Discovery lists every 100 ms; a device whose descriptor cannot be used is reported once per
// connection, not at every pass.
void ReportOnce(const std::string& instanceId, const std::string& text) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (reported.size() >= 256) {
        reported.clear();
    }
    if (reported.insert(instanceId).second) {
        DebugOutput(text);
    }
}

}  // namespace

bool ListHidInterfaces(std::vector<HidInterfaceInfo>& out) {
    out.clear();
    std::vector<HidInterfaceRecord> records;
    if (!CurrentHidBackend()->ListInterfaces(records)) {
        return false;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const HidInterfaceRecord& a, const HidInterfaceRecord& b) {
                         return a.sortKey < b.sortKey;
                     });
    for (const HidInterfaceRecord& record : records) {
        HidReportDescriptor descriptor;
        std::string error;
        if (!ParseReportDescriptor(record.reportDescriptor, descriptor, &error)) {
            ReportOnce(record.instanceId,
                       "hid listing, " + record.instanceId + ": " + error + "\n");
            continue;
        }
        const size_t count = descriptor.collections.size();
        if (count > kMaxPathCollections) {
            ReportOnce(record.instanceId, "hid listing, " + record.instanceId + ": " +
                                              std::to_string(count) +
                                              " top-level collections, those past 255 left out\n");
        }
        for (size_t i = 0; i < std::min(count, kMaxPathCollections); ++i) {
            HidPathParts parts;
            parts.vendorId = record.vendorId;
            parts.productId = record.productId;
            parts.interfaceNumber = record.interfaceNumber;
            parts.collectionNumber = count > 1 ? static_cast<int>(i + 1) : 0;
            parts.instanceId = record.instanceId;
            HidInterfaceInfo info;
            info.path = BuildDevicePath(parts);
            if (info.path.empty() || info.path.size() > kMaxDevicePathChars) {
                ReportOnce(record.instanceId,
                           "hid listing, " + record.instanceId + ": no usable path\n");
                continue;
            }
            info.attributes = {record.vendorId, record.productId, record.versionNumber};
            info.interfaceNumber = parts.interfaceNumber;
            info.collectionNumber = parts.collectionNumber;
            info.usagePage = descriptor.collections[i].usagePage;
            info.usage = descriptor.collections[i].usage;
            out.push_back(std::move(info));
        }
    }
    return true;
}

bool ListHidInterfacePaths(std::vector<std::string>& out) {
    out.clear();
    std::vector<HidInterfaceInfo> infos;
    if (!ListHidInterfaces(infos)) {
        return false;
    }
    for (HidInterfaceInfo& info : infos) {
        out.push_back(std::move(info.path));
    }
    return true;
}

namespace {
// Paths are ASCII by construction, so each byte is one UTF-16 unit.
std::u16string MultiString(const std::vector<std::string>& paths) {
    std::u16string list;
    for (const std::string& path : paths) {
        list.append(path.begin(), path.end());
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    return list;
}
}  // namespace

HidListStatus GetHidInterfaceListSize(size_t& units) {
    units = 0;
    std::vector<std::string> paths;
    if (!ListHidInterfacePaths(paths)) {
        return HidListStatus::ListFailed;
    }
    units = MultiString(paths).size();
    return HidListStatus::Success;
}

HidListStatus GetHidInterfaceList(std::span<char16_t> buffer) {
    std::vector<std::string> paths;
    if (!ListHidInterfacePaths(paths)) {
        return HidListStatus::ListFailed;
    }
    const std::u16string list = MultiString(paths);
    if (buffer.size() < list.size()) {
        return HidListStatus::BufferTooSmall;
    }
    std::copy(list.begin(), list.end(), buffer.begin());
    return HidListStatus::Success;
}

}  // namespace platform::hid
