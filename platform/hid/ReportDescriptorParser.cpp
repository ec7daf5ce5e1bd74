/*
 * Walks a HID report descriptor once, front to back, and builds its top-level collections with
 * their nodes, reports and main items. Run cuts the bytes into items and Item dispatches them:
 * global and local items change the parser's state, and main and collection items turn that state
 * into output. Order matters, because a main item's bit offset is the length its report has
 * reached so far. The first error stops the walk and leaves an empty result.
 */
#include "platform/hid/ReportDescriptorParser.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace platform::hid {

// Returns null when this collection has no such report. The pointer refers into the reports
// vector, so it holds only while that vector is unchanged.
const HidReportLayout* HidTopLevelCollection::FindReport(HidReportType type,
                                                         uint8_t reportId) const {
    for (const HidReportLayout& report : reports) {
        if (report.type == type && report.reportId == reportId) {
            return &report;
        }
    }
    return nullptr;
}

namespace {

// Item tags of HID 1.11 6.2.2.4 (main), 6.2.2.7 (global) and 6.2.2.8 (local); the byte is the
// item prefix with its size bits cleared.
enum Tag : uint8_t {
    kInput = 0x80,
    kOutput = 0x90,
    kFeature = 0xB0,
    kCollection = 0xA0,
    kEndCollection = 0xC0,
    kUsagePage = 0x04,
    kLogicalMin = 0x14,
    kLogicalMax = 0x24,
    kPhysicalMin = 0x34,
    kPhysicalMax = 0x44,
    kUnitExponent = 0x54,
    kUnit = 0x64,
    kReportSize = 0x74,
    kReportId = 0x84,
    kReportCount = 0x94,
    kPush = 0xA4,
    kPop = 0xB4,
    kUsage = 0x08,
    kUsageMin = 0x18,
    kUsageMax = 0x28,
    kDelimiter = 0xA8,
};

constexpr uint8_t kLongItemPrefix = 0xFE;
// Exceeding any of the limits below fails the whole parse. The usage limit counts usages listed
// singly; a range is stored as its two ends and does not count towards it.
constexpr size_t kMaxGlobalStackDepth = 16;
constexpr size_t kMaxCollectionDepth = 32;
constexpr size_t kMaxUsagesPerItem = 1024;
constexpr uint16_t kMaxReportCount = 4096;
// The kernel's bound; fields wider than 32 bits decode to their low 32 bits.
constexpr uint16_t kMaxReportSize = 256;

// Values that stay in force from one main item to the next until overwritten or restored by a pop.
// A reportSize of 0 means that none was declared, as an explicit 0 is rejected.
struct GlobalState {
    uint16_t usagePage = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    // The maxima are also kept as raw bits, because only MainItem, which knows the minimum too,
    // can tell whether they were meant as signed.
    uint32_t logicalMaxUnsigned = 0;
    uint32_t physicalMaxUnsigned = 0;
    uint32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// A usage as declared: the 16-bit form takes the usage page in force at the main item; the
// 32-bit form carries its own page.
struct DeclaredUsage {
    uint32_t value = 0;
    bool extended = false;
};

// Values that describe just the next main or collection item and are then reset. The ends of a
// usage range have flags of their own, since 0 is a possible usage value.
struct LocalState {
    std::vector<DeclaredUsage> usages;
    bool hasMin = false;
    bool hasMax = false;
    bool inDelimiterSet = false;
    size_t usagesInSet = 0;
    DeclaredUsage usageMin;
    DeclaredUsage usageMax;
};

// Puts the page in the upper 16 bits: page 0x01 with usage 0x30 gives 0x00010030. An extended
// usage is returned as it is, whatever the current page.
uint32_t Combine(const DeclaredUsage& usage, uint16_t page) {
    return usage.extended ? usage.value
                          : (static_cast<uint32_t>(page) << 16) | (usage.value & 0xFFFF);
}

// Holds the state of one pass. Run resets the output but not the stacks or the report owners, so a
// parser object serves for one descriptor.
class Parser {
public:
    Parser(std::span<const uint8_t> bytes, HidReportDescriptor& out, std::string* error)
        : bytes_(bytes), out_(out), error_(error) {}

    bool Run() {
        out_ = HidReportDescriptor{};
        if (bytes_.size() > kMaxReportDescriptorBytes) {
            return Fail(0, "descriptor longer than " + std::to_string(kMaxReportDescriptorBytes) +
                               " bytes");
        }
        size_t pos = 0;
        while (pos < bytes_.size()) {
            const uint8_t prefix = bytes_[pos];
            // Must be tested on the whole prefix: with its low two bits cleared it would be taken
            // for a short item with two data bytes.
            if (prefix == kLongItemPrefix) {
                // Long items carry no data this parser uses (HID 1.11 6.2.2.3); skip them whole.
                if (pos + 3 > bytes_.size()) {
                    return Fail(pos, "long item cut short");
                }
                // A long item has three bytes ahead of its data: prefix, data length and tag.
                const size_t length = bytes_[pos + 1];
                if (pos + 3 + length > bytes_.size()) {
                    return Fail(pos, "long item cut short");
                }
                pos += 3 + length;
                continue;
            }
            // The low two bits give the data size, where code 3 stands for 4 bytes. For the bytes
            // 26 FF 00, the prefix 0x26 splits into tag 0x24 (logical maximum) and size 2, and the
            // little-endian data is 0x00FF, or 255.
            const size_t size = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
            if (pos + 1 + size > bytes_.size()) {
                return Fail(pos, "item data cut short");
            }
            uint32_t data = 0;
            for (size_t i = 0; i < size; ++i) {
                data |= static_cast<uint32_t>(bytes_[pos + 1 + i]) << (8 * i);
            }
            if (!Item(pos, static_cast<uint8_t>(prefix & 0xFC), size, data)) {
                return false;
            }
            pos += 1 + size;
        }
        if (depth_ != 0) {
            return Fail(bytes_.size(), "collection not closed");
        }
        return true;
    }

private:
    // Extends the sign from the size the item was written in: 0xFF in one byte is -1, but 0x00FF
    // in two bytes is 255. An item without data gives 0.
    static int32_t Signed(uint32_t data, size_t size) {
        switch (size) {
            case 1:
                return static_cast<int8_t>(data);
            case 2:
                return static_cast<int16_t>(data);
            default:
                return static_cast<int32_t>(data);
        }
    }

    // Clears the output so that a caller never sees a half-built descriptor, and returns false so
    // that a check can end with return Fail(...).
    bool Fail(size_t pos, const std::string& why) {
        if (error_) {
            *error_ = "report descriptor, byte " + std::to_string(pos) + ": " + why;
        }
        out_ = HidReportDescriptor{};
        return false;
    }

    bool Item(size_t pos, uint8_t tag, size_t size, uint32_t data) {
        switch (tag) {
            case kInput:
                return MainItem(pos, HidReportType::Input, data);
            case kOutput:
                return MainItem(pos, HidReportType::Output, data);
            case kFeature:
                return MainItem(pos, HidReportType::Feature, data);
            case kCollection:
                return BeginCollection(pos, data);
            case kEndCollection:
                return EndCollection(pos);
            case kUsagePage:
                global_.usagePage = static_cast<uint16_t>(data);
                return true;
            case kLogicalMin:
                global_.logicalMin = Signed(data, size);
                return true;
            case kLogicalMax:
                global_.logicalMax = Signed(data, size);
                global_.logicalMaxUnsigned = data;
                return true;
            case kPhysicalMin:
                global_.physicalMin = Signed(data, size);
                return true;
            case kPhysicalMax:
                global_.physicalMax = Signed(data, size);
                global_.physicalMaxUnsigned = data;
                return true;
            case kUnitExponent:
                global_.unitExponent = data;
                return true;
            case kUnit:
                global_.unit = data;
                return true;
            case kReportSize:
                if (data == 0 || data > kMaxReportSize) {
                    return Fail(pos, "report size " + std::to_string(data) + " out of range");
                }
                global_.reportSize = data;
                return true;
            case kReportCount:
                // A count of 0 is accepted; such a main item is recorded but adds no bits to its
                // report.
                if (data > kMaxReportCount) {
                    return Fail(pos, "report count " + std::to_string(data) + " out of range");
                }
                global_.reportCount = data;
                return true;
            case kReportId:
                // Id 0 is reserved: here it marks the reports of a descriptor that declares no
                // ids.
                if (data == 0 || data > 0xFF) {
                    return Fail(pos, "report id " + std::to_string(data) + " out of range");
                }
                global_.reportId = static_cast<uint8_t>(data);
                out_.usesReportIds = true;
                return true;
            case kPush:
                if (stack_.size() >= kMaxGlobalStackDepth) {
                    return Fail(pos, "global item stack too deep");
                }
                // Saves a copy of all global values, the report id included. A later pop restores
                // them together, but usesReportIds stays set.
                stack_.push_back(global_);
                return true;
            case kPop:
                if (stack_.empty()) {
                    return Fail(pos, "pop without push");
                }
                global_ = stack_.back();
                stack_.pop_back();
                return true;
            case kUsage:
                // Within a delimiter set the first usage is the one meant; the others are
                // aliases of it (HID 1.11 6.2.2.8) and must not take fields of their own.
                if (local_.inDelimiterSet && local_.usagesInSet++ > 0) {
                    return true;
                }
                if (local_.usages.size() >= kMaxUsagesPerItem) {
                    return Fail(pos, "too many usages");
                }
                // The written size decides, not the value: a 4-byte usage is taken as carrying its
                // page even when its upper half is 0.
                local_.usages.push_back({data, size == 4});
                return true;
            case kDelimiter:
                // Data 1 opens a set and any other value closes it. The counter restarts both
                // times, so the first usage of the next set is kept.
                local_.inDelimiterSet = data == 1;
                local_.usagesInSet = 0;
                return true;
            case kUsageMin:
                local_.hasMin = true;
                local_.usageMin = {data, size == 4};
                return true;
            case kUsageMax:
                local_.hasMax = true;
                local_.usageMax = {data, size == 4};
                return true;
            default:
                // Designators, strings and reserved tags carry nothing we use.
                return true;
        }
    }

    bool BeginCollection(size_t pos, uint32_t type) {
        if (depth_ >= kMaxCollectionDepth) {
            return Fail(pos, "collections nested too deep");
        }
        // The first usage names the collection and further ones are ignored. Without a usage both
        // page and usage become 0, even if a usage page is in force.
        const uint32_t usage =
            local_.usages.empty() ? 0 : Combine(local_.usages.front(), global_.usagePage);
        HidCollectionNode node;
        node.usagePage = static_cast<uint16_t>(usage >> 16);
        node.usage = static_cast<uint16_t>(usage);
        node.collectionType = static_cast<uint8_t>(type);
        if (depth_ == 0) {
            HidTopLevelCollection collection;
            collection.usagePage = node.usagePage;
            collection.usage = node.usage;
            collection.nodes.push_back(node);
            out_.collections.push_back(std::move(collection));
            // Node 0 is the top-level collection itself, so the stack of open nodes starts again
            // from it.
            nodeStack_.assign(1, 0);
        } else {
            HidTopLevelCollection& top = out_.collections.back();
            // Node indices are stored in 16 bits.
            if (top.nodes.size() >= 0xFFFF) {
                return Fail(pos, "too many collections");
            }
            node.parent = nodeStack_.back();
            top.nodes.push_back(node);
            nodeStack_.push_back(static_cast<uint16_t>(top.nodes.size() - 1));
        }
        ++depth_;
        local_ = LocalState{};
        return true;
    }

    bool EndCollection(size_t pos) {
        if (depth_ == 0) {
            return Fail(pos, "end of collection without a collection");
        }
        --depth_;
        nodeStack_.pop_back();
        // Drops local items left over before the end of the collection. Global items are kept and
        // carry on into the next collection.
        local_ = LocalState{};
        return true;
    }

    bool MainItem(size_t pos, HidReportType type, uint32_t flags) {
        // Taken out and reset here, so these usages cannot leak into the next main item. The move
        // alone would leave the range flags set.
        LocalState local = std::move(local_);
        local_ = LocalState{};
        if (depth_ == 0) {
            return Fail(pos, "main item outside a collection");
        }
        // An item with no fields needs no size, so only a non-zero count demands one.
        if (global_.reportSize == 0 && global_.reportCount != 0) {
            return Fail(pos, "main item without a report size");
        }
        if (local.hasMin != local.hasMax) {
            return Fail(pos, "usage range without both ends");
        }
        HidTopLevelCollection& top = out_.collections.back();
        // Type and id together identify a report, so input report 1 and output report 1 have
        // separate layouts and lengths.
        const auto key = std::make_pair(static_cast<int>(type), global_.reportId);
        auto owner = reportOwner_.find(key);
        const size_t topIndex = out_.collections.size() - 1;
        if (owner == reportOwner_.end()) {
            reportOwner_[key] = topIndex;
            top.reports.push_back({type, global_.reportId, 0});
        } else if (owner->second != topIndex) {
            // A report belongs to the top-level collection that used it first, so its whole bit
            // layout is found in one place.
            return Fail(pos, "report " + std::to_string(global_.reportId) +
                                 " spans two top-level collections");
        }
        // Looked up after the push_back above, which may move the vector's elements. A match is
        // certain: the report was either just added or is already owned by this collection.
        HidReportLayout* report = nullptr;
        for (HidReportLayout& candidate : top.reports) {
            if (candidate.type == type && candidate.reportId == global_.reportId) {
                report = &candidate;
            }
        }
        HidMainItem item;
        item.reportType = type;
        item.reportId = global_.reportId;
        // Fields follow one another without gaps. Three 1-bit fields and then one 5-bit field in
        // the same report get offsets 0 and 3, and the report's length becomes 8 bits.
        item.bitOffset = report->bitLength;
        item.reportSize = static_cast<uint16_t>(global_.reportSize);
        item.reportCount = static_cast<uint16_t>(global_.reportCount);
        item.flags = static_cast<uint16_t>(flags);
        for (const DeclaredUsage& usage : local.usages) {
            item.usages.push_back(Combine(usage, global_.usagePage));
        }
        if (local.hasMin) {
            item.hasUsageRange = true;
            item.usageMin = Combine(local.usageMin, global_.usagePage);
            item.usageMax = Combine(local.usageMax, global_.usagePage);
            // Compares page and usage together, so ends with different pages are ordered by page
            // first.
            if (item.usageMax < item.usageMin) {
                return Fail(pos, "usage maximum below usage minimum");
            }
        }
        // Many devices write a maximum such as 255 in one byte (0xFF), which reads as -1;
        // with a minimum of 0 or more the maximum can only be meant unsigned.
        item.logicalMin = global_.logicalMin;
        item.logicalMax = global_.logicalMax;
        if (item.logicalMin >= 0 && item.logicalMax < 0) {
            // With minimum 0 and a one-byte maximum of 0xFF, the raw value 255 replaces -1. A
            // four-byte 0xFFFFFFFF does not fit the signed field and is capped at INT32_MAX. A
            // negative minimum leaves the maximum signed.
            item.logicalMax =
                static_cast<int32_t>(std::min<uint32_t>(global_.logicalMaxUnsigned, INT32_MAX));
        }
        item.physicalMin = global_.physicalMin;
        item.physicalMax = global_.physicalMax;
        // The physical range follows the same rule, judged by its own minimum.
        if (item.physicalMin >= 0 && item.physicalMax < 0) {
            item.physicalMax =
                static_cast<int32_t>(std::min<uint32_t>(global_.physicalMaxUnsigned, INT32_MAX));
        }
        item.unit = global_.unit;
        item.unitExponent = global_.unitExponent;
        // The innermost open collection. The stack cannot be empty here, because the depth was
        // checked above.
        item.linkCollection = nodeStack_.back();

        // Summed in 64 bits and checked before it is stored, so the report length never exceeds
        // the limit. One item can add at most 256 * 4096 = 1048576 bits.
        const uint64_t bits = static_cast<uint64_t>(report->bitLength) +
                              static_cast<uint64_t>(global_.reportSize) * global_.reportCount;
        if (bits > static_cast<uint64_t>(kMaxReportDataBytes) * 8) {
            return Fail(pos,
                        "report longer than " + std::to_string(kMaxReportDataBytes) + " bytes");
        }
        report->bitLength = static_cast<uint32_t>(bits);
        top.items.push_back(std::move(item));
        return true;
    }

    std::span<const uint8_t> bytes_;
    HidReportDescriptor& out_;
    std::string* error_;
    GlobalState global_;
    std::vector<GlobalState> stack_;
    LocalState local_;
    // Equals the size of nodeStack_ between items; the collection methods must change both
    // together.
    size_t depth_ = 0;
    std::vector<uint16_t> nodeStack_;
    // Index of the owning top-level collection by report type and id. It outlives the single
    // collection, which is how a report used again in a later one is noticed.
    std::map<std::pair<int, uint8_t>, size_t> reportOwner_;
};

}  // namespace

// The error pointer may be null. The text is written only on failure, so a successful parse leaves
// the caller's string as it was.
bool ParseReportDescriptor(std::span<const uint8_t> bytes, HidReportDescriptor& out,
                           std::string* error) {
    return Parser(bytes, out, error).Run();
}

}  // namespace platform::hid
