// The device access rule the build writes, read as udev reads it: which hidraw nodes it tags
// for the seat's user. Every product of the device tables is tagged, on USB and on Bluetooth;
// no node of another vendor or another product is, nor any other kind of node; and the rule
// does nothing but tag (no mode, group, owner or program).

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ondrel/device_io/DeviceAccessRule.h"
#include "ondrel/device_io/DeviceTypeTable.h"
#include "ondrel/device_io/SupportedDeviceTable.h"

namespace {

// One device of the sysfs chain udev walks: the node itself, then its parents upwards.
struct SysDevice {
    std::string subsystem;
    std::string kernel;
    std::map<std::string, std::string> attributes;
};

// A hidraw node of a HID device on `bus` (0003 USB, 0005 Bluetooth), below its USB interface
// and device when on USB.
std::vector<SysDevice> HidrawNode(unsigned bus, unsigned vid, unsigned pid,
                                  const std::string& subsystem = "hidraw") {
    char hid[32];
    std::snprintf(hid, sizeof hid, "%04X:%04X:%04X.0007", bus, vid, pid);
    char ids[2][8];
    std::snprintf(ids[0], sizeof ids[0], "%04x", vid);
    std::snprintf(ids[1], sizeof ids[1], "%04x", pid);
    std::vector<SysDevice> chain{{subsystem, subsystem == "hidraw" ? "hidraw3" : "event5", {}},
                                 {"hid", hid, {}}};
    if (bus == 3) {
        chain.push_back({"usb", "1-2:1.1", {{"bInterfaceNumber", "01"}}});
        chain.push_back({"usb", "1-2", {{"idVendor", ids[0]}, {"idProduct", ids[1]}}});
    }
    return chain;
}

struct Match {
    std::string key;  // "SUBSYSTEM", "KERNELS", "ATTRS{idVendor}", ...
    std::string op;
    std::string value;
};

// One rule line as udev splits it: KEY[{attribute}] OP "value", separated by commas.
std::vector<Match> ParseLine(const std::string& line) {
    std::vector<Match> items;
    std::stringstream parts(line);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const size_t begin = part.find_first_not_of(' ');
        const size_t quote = part.find('"');
        if (begin == std::string::npos || quote == std::string::npos || part.back() != '"') {
            ADD_FAILURE() << "cannot read \"" << part << "\" in: " << line;
            return {};
        }
        std::string head = part.substr(begin, quote - begin);
        size_t opStart = head.find_first_of("=!+:-");
        Match item{head.substr(0, opStart), head.substr(opStart),
                   part.substr(quote + 1, part.size() - quote - 2)};
        items.push_back(item);
    }
    return items;
}

bool Glob(const std::string& pattern, const std::string& text) {
    return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

// The tags the rule gives the node. Keys this reader does not know fail the test: the rule
// must stay within matching and tagging.
std::set<std::string> TagsFor(const std::string& rule, const std::vector<SysDevice>& chain) {
    std::set<std::string> tags;
    std::istringstream lines(rule);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        bool matched = true;
        std::vector<Match> parentKeys;
        std::vector<std::string> added;
        for (const Match& item : ParseLine(line)) {
            if (item.key == "SUBSYSTEM" && item.op == "==") {
                matched = matched && Glob(item.value, chain[0].subsystem);
            } else if ((item.key == "SUBSYSTEMS" || item.key == "KERNELS" ||
                        item.key.rfind("ATTRS{", 0) == 0) &&
                       item.op == "==") {
                parentKeys.push_back(item);
            } else if (item.key == "TAG" && item.op == "+=") {
                added.push_back(item.value);
            } else {
                ADD_FAILURE() << "the rule does more than match and tag: " << item.key << item.op
                              << "\"" << item.value << "\"";
                matched = false;
            }
        }
        // udev: every parent key must hold on one and the same device of the chain.
        bool parentMatched = parentKeys.empty();
        for (const SysDevice& device : chain) {
            bool all = true;
            for (const Match& item : parentKeys) {
                if (item.key == "SUBSYSTEMS") {
                    all = all && Glob(item.value, device.subsystem);
                } else if (item.key == "KERNELS") {
                    all = all && Glob(item.value, device.kernel);
                } else {
                    const std::string name = item.key.substr(6, item.key.size() - 7);
                    const auto found = device.attributes.find(name);
                    all = all && found != device.attributes.end() && Glob(item.value, found->second);
                }
            }
            parentMatched = parentMatched || all;
        }
        if (matched && parentMatched) {
            tags.insert(added.begin(), added.end());
        }
    }
    return tags;
}

std::string BuiltRule() {
    std::ifstream in(ONDREL_UDEV_RULE_FILE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DeviceAccessRule, TagsTheNodesOfEveryProductOfTheTablesAndOfNothingElse) {
    const std::string rule = BuiltRule();
    ASSERT_FALSE(rule.empty()) << ONDREL_UDEV_RULE_FILE;
    EXPECT_EQ(rule, DeviceAccessRuleText()) << "the build wrote another rule than the tables give";
    const std::set<std::string> uaccess{"uaccess"};

    std::set<std::pair<unsigned, unsigned>> products;
    for (const DeviceSlot& row : SupportedDeviceTable()) {
        if (row.vid != 0) {
            products.insert({row.vid, row.pid});
        }
    }
    for (const DeviceTypeRow& row : DeviceTypeTable()) {
        if (row.vid != 0) {
            products.insert({static_cast<unsigned>(row.vid), static_cast<unsigned>(row.pid)});
        }
    }
    ASSERT_GE(products.size(), 9u);
    for (const auto& [vid, pid] : products) {
        SCOPED_TRACE(::testing::Message() << std::hex << vid << ":" << pid);
        EXPECT_EQ(TagsFor(rule, HidrawNode(3, vid, pid)), uaccess);
        EXPECT_EQ(TagsFor(rule, HidrawNode(5, vid, pid)), uaccess) << "over Bluetooth";
        EXPECT_TRUE(TagsFor(rule, HidrawNode(3, vid, pid, "input")).empty())
            << "only the hidraw node, not the input device";
        EXPECT_TRUE(TagsFor(rule, HidrawNode(3, pid, vid)).empty()) << "ids swapped";
    }
    // Nothing of another vendor, nor our vendor's products that the tables do not name.
    for (const auto& [vid, pid] : {std::pair{0x046Du, 0xC52Bu}, std::pair{0x320Fu, 0xFFFFu},
                                   std::pair{0x320Fu, 0x2288u}, std::pair{0x0C76u, 0x1631u},
                                   std::pair{0x1320u, 0x2289u}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << vid << ":" << pid);
        EXPECT_TRUE(TagsFor(rule, HidrawNode(3, vid, pid)).empty());
    }
}

TEST(DeviceAccessRule, IsNumberedBeforeTheSeatRulesThatApplyTheTag) {
    const std::string name(DeviceAccessRuleName());
    ASSERT_GE(name.size(), 3u);
    EXPECT_LT(std::stoi(name.substr(0, 2)), 73) << name;
    EXPECT_EQ(name.substr(name.size() - 6), ".rules");
    EXPECT_EQ(std::string(ONDREL_UDEV_RULE_FILE).substr(std::string(ONDREL_UDEV_RULE_FILE).size() - name.size()),
              name);
}

}  // namespace
