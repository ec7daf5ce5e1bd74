/*
 * Turns scenario JSON into a list of named devices with their models built, and supplies the
 * number, id and descriptor readers that factories use. Load reads a file and hands its text to
 * Parse, which checks the root, then takes the entries in order and has the catalog build each
 * model. The first problem ends the parse with a message, and the caller's Scenario is replaced
 * only after the last entry has passed.
 */
#include "devsim/Scenario.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "devsim/ReportDescriptors.h"
#include "platform/base/JsonText.h"

namespace devsim {

// Leaves `out` unchanged on failure. With max 0xFFFF, "0x320F" builds up as 3, 0x32, 0x320, 0x320F
// and gives 12815, while "0x12345" is refused at its fifth digit.
bool ReadScenarioNumber(const Json::Value& value, uint32_t max, uint32_t& out) {
    uint64_t number = 0;
    if (value.isNumeric()) {
        const std::optional<uint32_t> whole = platform::JsonIntegerOf<uint32_t>(value);
        if (!whole) {
            return false;
        }
        number = *whole;
    } else if (value.isString()) {
        const std::string text = value.asString();
        // A bare "0x" is too short to count as hexadecimal, so it is read as decimal and fails at
        // the x.
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const std::string digits = hex ? text.substr(2) : text;
        // The limit counts leading zeros too, which the check against `max` would let through at
        // any length.
        if (digits.empty() || digits.size() > 16) {
            return false;
        }
        for (char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            }
            if (digit < 0) {
                return false;
            }
            number = number * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
            // Checked after each digit so that `number` cannot overflow: it is at most a 32-bit
            // `max` before the next step multiplies it by 16 or less, which fits 64 bits easily.
            if (number > max) {
                return false;
            }
        }
    } else {
        return false;
    }
    // Numbers given as JSON integers meet `max` only here.
    if (number > max) {
        return false;
    }
    out = static_cast<uint32_t>(number);
    return true;
}

bool ReadScenarioIdentity(const Json::Value& entry, ModelIdentity& out, std::string& error) {
    uint32_t vendor = 0, product = 0, version = 0;
    if (!ReadScenarioNumber(entry["vendorId"], 0xFFFF, vendor) ||
        !ReadScenarioNumber(entry["productId"], 0xFFFF, product)) {
        error = "\"vendorId\" and \"productId\" must be 16-bit numbers";
        return false;
    }
    // A missing version stays 0, but one that is present must be valid, so "version": null is
    // refused.
    if (entry.isMember("version") && !ReadScenarioNumber(entry["version"], 0xFFFF, version)) {
        error = "\"version\" must be a 16-bit number";
        return false;
    }
    out = {static_cast<uint16_t>(vendor), static_cast<uint16_t>(product),
           static_cast<uint16_t>(version)};
    return true;
}

namespace {

// Appends to `out` only once the whole part has been read, so a bad part adds nothing.
bool ReadDescriptorPart(const std::string& name, std::vector<uint8_t>& out, std::string& error) {
    auto reportId = [&](const std::string& text, uint8_t& id) {
        uint32_t value = 0;
        // Wrapping the text in a Json::Value reuses the number rules, so "consumer:3" and
        // "consumer:0x03" both give id 3. An empty id fails there, and 0 is refused because HID
        // reserves it.
        if (!ReadScenarioNumber(Json::Value(text), 0xFF, value) || value == 0) {
            error = "report id in \"" + name + "\" must be 1..255";
            return false;
        }
        id = static_cast<uint8_t>(value);
        return true;
    };
    std::vector<uint8_t> part;
    uint8_t id = 0;
    if (name == "boot-mouse") {
        part = BootMouseDescriptor();
    } else if (name == "boot-keyboard") {
        part = BootKeyboardDescriptor();
    } else if (name.rfind("consumer:", 0) == 0) {
        // The 9 skips "consumer:", as the 7 and 4 below skip "vendor:" and "hex:"; each must
        // change together with its prefix.
        if (!reportId(name.substr(9), id)) {
            return false;
        }
        part = ConsumerControlDescriptor(id);
    } else if (name.rfind("vendor:", 0) == 0) {
        if (!reportId(name.substr(7), id)) {
            return false;
        }
        part = VendorCollectionDescriptor(id);
    } else if (name.rfind("hex:", 0) == 0) {
        if (!ParseHexBytes(name.substr(4), part)) {
            error = "\"" + name + "\" is not hexadecimal bytes";
            return false;
        }
    } else {
        error = "unknown descriptor \"" + name + "\"";
        return false;
    }
    out.insert(out.end(), part.begin(), part.end());
    return true;
}

}  // namespace

bool ReadScenarioDescriptor(const Json::Value& value, std::vector<uint8_t>& out,
                            std::string& error) {
    out.clear();
    if (value.isString()) {
        return ReadDescriptorPart(value.asString(), out, error);
    }
    if (!value.isArray() || value.empty()) {
        error = "\"descriptor\" must be a text or a list of texts";
        return false;
    }
    // Parts join in list order, so ["consumer:3", "vendor:4"] gives one descriptor with both
    // collections. On failure `out` can still hold the parts before the bad one.
    for (const Json::Value& part : value) {
        if (!part.isString() || !ReadDescriptorPart(part.asString(), out, error)) {
            // ReadDescriptorPart gives its own reason; a part that is not text never reaches it
            // and gets this one.
            if (error.empty()) {
                error = "\"descriptor\" parts must be texts";
            }
            return false;
        }
    }
    return true;
}

bool Scenario::Parse(std::string_view json, const ModelCatalog& catalog, Scenario& out,
                     std::string& error) {
    Json::Value root;
    std::string parseError;
    if (!platform::ReadJsonText(json, platform::JsonReadRules(), root, parseError)) {
        error = "scenario is not JSON: " + parseError;
        return false;
    }
    // The root's type is checked before a member is looked up: a lookup by name on a list or
    // a number throws.
    if (!root.isObject() || !root["devices"].isArray()) {
        error = "scenario needs a \"devices\" list";
        return false;
    }
    const Json::Value& devices = root["devices"];
    Scenario scenario;
    std::set<std::string> names;
    for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
        const Json::Value& entry = devices[i];
        // Errors point to the device by index until its name is known to be present and unique,
        // and by name after that.
        const std::string where = "device " + std::to_string(i);
        if (!entry.isObject() || !entry["name"].isString() || entry["name"].asString().empty()) {
            error = where + ": needs a \"name\" text";
            return false;
        }
        ScenarioDevice device;
        device.name = entry["name"].asString();
        if (!names.insert(device.name).second) {
            error = where + ": name \"" + device.name + "\" used twice";
            return false;
        }
        std::string why;
        device.model = catalog.Create(entry, why);
        if (!device.model) {
            error = "device \"" + device.name + "\": " + why;
            return false;
        }
        // Create has accepted this entry, so "model" is known to be text here.
        device.modelName = entry["model"].asString();
        const Json::Value& plugged = entry["plugged"];
        if (!plugged.isNull() && !plugged.isBool()) {
            error = "device \"" + device.name + "\": \"plugged\" must be true or false";
            return false;
        }
        // A missing or null "plugged" means the device starts plugged in.
        device.pluggedAtStart = plugged.isNull() || plugged.asBool();
        scenario.devices_.push_back(std::move(device));
    }
    out = std::move(scenario);
    return true;
}

bool Scenario::Load(const std::filesystem::path& file, const ModelCatalog& catalog, Scenario& out,
                    std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(text, catalog, out, error);
}

const ScenarioDevice* Scenario::Find(std::string_view name) const {
    // The pointer returned aims into devices_, so it holds only while this Scenario is neither
    // assigned to nor destroyed.
    for (const ScenarioDevice& device : devices_) {
        if (device.name == name) {
            return &device;
        }
    }
    return nullptr;
}

}  // namespace devsim
