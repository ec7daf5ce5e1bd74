#include "platform/hid/HidEnumeration.h"

#include <algorithm>
#include <memory>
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

// Discovery lists every 100 ms; a device whose descriptor cannot be used is told once per
// connection, not at every pass. A connection is known by its instance id while the listing
// of one backend shows it: an id that left the listing (or came back with a usable
// descriptor) is forgotten, and so is every id when another backend lists (a test's new
// in-process host), so a later connection under the same id (a devsim started again, or a new
// host, counts its serials from 1 again) is told again. What is remembered is at most one
// listing's ids.
class ListingProblems {
public:
    // Notes a problem of this pass; only the first one of an id is kept.
    void Note(const std::string& instanceId, std::string text) {
        for (const auto& [id, ignored] : found_) {
            if (id == instanceId) {
                return;
            }
        }
        found_.emplace_back(instanceId, std::move(text));
    }

    // Tells the problems of ids the backend's previous pass did not have, and keeps this
    // pass's ids.
    void Tell(const std::shared_ptr<IHidBackend>& backend) {
        static std::mutex lock;
        static std::weak_ptr<IHidBackend> toldBackend;  // guarded by lock
        static std::set<std::string> told;              // guarded by lock
        std::set<std::string> now;
        std::lock_guard<std::mutex> guard(lock);
        if (toldBackend.lock() != backend) {
            told.clear();
            toldBackend = backend;
        }
        for (auto& [id, text] : found_) {
            if (told.count(id) == 0) {
                DebugOutput(text);
            }
            now.insert(id);
        }
        told.swap(now);
    }

private:
    std::vector<std::pair<std::string, std::string>> found_;
};

}  // namespace

bool ListHidInterfaces(std::vector<HidInterfaceInfo>& out) {
    out.clear();
    std::vector<HidInterfaceRecord> records;
    const std::shared_ptr<IHidBackend> backend = CurrentHidBackend();
    if (!backend->ListInterfaces(records)) {
        return false;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const HidInterfaceRecord& a, const HidInterfaceRecord& b) {
                         return a.sortKey < b.sortKey;
                     });
    ListingProblems problems;
    for (const HidInterfaceRecord& record : records) {
        HidReportDescriptor descriptor;
        std::string error;
        if (!ParseReportDescriptor(record.reportDescriptor, descriptor, &error)) {
            problems.Note(record.instanceId,
                          "hid listing, " + record.instanceId + ": " + error + "\n");
            continue;
        }
        const size_t count = descriptor.collections.size();
        if (count > kMaxPathCollections) {
            problems.Note(record.instanceId,
                          "hid listing, " + record.instanceId + ": " + std::to_string(count) +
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
                problems.Note(record.instanceId,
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
    problems.Tell(backend);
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
