/*
 * Turns one JSON scenario entry into a device model with its options, fault plan and unasked
 * reports set. The public functions read their options first, then make the emulated device or
 * look it up, wrap it in a model and apply the faults last. Devices that go through Finish are
 * remembered by name in one table shared by all entries, so a receiver entry has to come after the
 * device it names. A wrong option ends in a null result.
 */
#include "devsim/models/vendor/VendorScenario.h"

#include <map>
#include <mutex>

#include "devsim/Scenario.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "platform/base/JsonText.h"

namespace devsim {

namespace {

// Devices made by earlier entries, by entry name, so a receiver entry can pair with one.
std::mutex g_namedLock;
// Weak pointers, so the table keeps no device alive: once its last owner is gone, the name finds
// nothing, just like a name that was never used.
std::map<std::string, std::weak_ptr<VendorDevice>> g_namedDevices;

void Remember(const Json::Value& entry, const std::shared_ptr<VendorDevice>& device) {
    // An entry without a name is no error; its device just cannot be paired by name. A later entry
    // with the same name replaces the earlier one in the table.
    if (!entry["name"].isString())
        return;
    std::lock_guard<std::mutex> guard(g_namedLock);
    g_namedDevices[entry["name"].asString()] = device;
}

std::shared_ptr<VendorDevice> Named(const std::string& name) {
    std::lock_guard<std::mutex> guard(g_namedLock);
    // Uses find, since indexing the map would add an empty record for each unknown name. The
    // result is a shared owner, so the device stays alive while the caller holds it.
    const auto found = g_namedDevices.find(name);
    return found == g_namedDevices.end() ? nullptr : found->second.lock();
}

// An optional number of the entry; false (with the error) when present but wrong.
bool Option(const Json::Value& entry, const char* key, uint32_t max, uint32_t& value,
            std::string& error) {
    // A missing key reads as null and leaves value alone, so the caller's initial value is the
    // default. An explicit null in the file counts as missing too.
    if (entry[key].isNull())
        return true;
    if (!ReadScenarioNumber(entry[key], max, value)) {
        error = std::string("\"") + key + "\" must be a number of 0.." + std::to_string(max);
        return false;
    }
    return true;
}

// Works like Option for a boolean: missing keeps the caller's value, and a number such as 1 is
// refused because it is not of the boolean type.
bool Flag(const Json::Value& entry, const char* key, bool& value, std::string& error) {
    if (entry[key].isNull())
        return true;
    if (!entry[key].isBool()) {
        error = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    value = entry[key].asBool();
    return true;
}

// Checks the fault name before any number is read, so the lookup with at() further down cannot
// miss. The rule's numbers are filled in only after all of them have been accepted.
bool ReadFault(const Json::Value& item, VendorFaultRule& rule, std::string& error) {
    static const std::map<std::string, VendorFault> kNames = {
        {"no-reply", VendorFault::NoReply},           {"late-reply", VendorFault::LateReply},
        {"foreign-reply", VendorFault::ForeignReply}, {"bad-integrity", VendorFault::BadIntegrity},
        {"status-ff", VendorFault::StatusFF},         {"status-fe", VendorFault::StatusFE},
        {"short-reply", VendorFault::ShortReply},
        {"unplug-before-reply", VendorFault::UnplugBeforeReply}};
    if (!item.isObject() || !item["fault"].isString() ||
        kNames.find(item["fault"].asString()) == kNames.end()) {
        error =
            "a fault needs \"fault\": no-reply, late-reply, foreign-reply, bad-integrity, "
            "status-ff, status-fe, short-reply or unplug-before-reply";
        return false;
    }
    rule.fault = kNames.at(item["fault"].asString());
    // The command starts at 0x100, one above the largest value Option lets through, to mark it as
    // not given. Below, 0x100 turns into -1, while a given "0x06" stays 6.
    uint32_t command = 0x100, skip = 0, delayMs = 0, foreign = 1, count = 1, shortBytes = 8;
    if (!Option(item, "command", 0xFF, command, error) ||
        !Option(item, "skip", 1000000, skip, error) ||
        !Option(item, "delayMs", 600000, delayMs, error) ||
        !Option(item, "foreignReplies", 8, foreign, error) ||
        !Option(item, "shortBytes", 63, shortBytes, error)) {
        return false;
    }
    // Tested ahead of Option, which accepts 0..1000000 only and would report -1 as an error.
    if (platform::JsonIntegerOf<int>(item["count"]) == -1) {
        rule.count = -1;
    } else if (!Option(item, "count", 1000000, count, error)) {
        return false;
    } else {
        rule.count = static_cast<int>(count);
    }
    rule.command = command > 0xFF ? -1 : static_cast<int>(command);
    rule.skip = static_cast<int>(skip);
    rule.delayMs = delayMs;
    rule.foreignReplies = static_cast<int>(foreign);
    // Zero is raised to 1. With the limit of 63 above, the length stays within 1..63, less than a
    // whole frame of 64 bytes.
    rule.shortBytes = static_cast<int>(shortBytes == 0 ? 1 : shortBytes);
    return true;
}

// "unasked" of any vendor entry: reports the device sends by itself after each plug-in.
bool ApplyUnasked(const Json::Value& entry, VendorProtocolModel& model, std::string& error) {
    std::vector<ScheduledUnaskedReport> schedule;
    if (!ReadUnaskedSchedule(entry, schedule, error))
        return false;
    model.SetUnaskedSchedule(std::move(schedule));
    return true;
}

// "faults", "unplugAfter" and "unasked" of any vendor entry.
bool ApplyFaults(const Json::Value& entry, VendorProtocolModel& model, std::string& error) {
    const Json::Value& faults = entry["faults"];
    if (!faults.isNull() && !faults.isArray()) {
        error = "\"faults\" must be a list";
        return false;
    }
    // Every rule is read before the plan is touched, so a wrong item in the list leaves the model
    // without half of its faults. With no "faults" at all the loop has nothing to walk.
    std::vector<VendorFaultRule> rules;
    for (const Json::Value& item : faults) {
        VendorFaultRule rule;
        if (!ReadFault(item, rule, error))
            return false;
        rules.push_back(rule);
    }
    uint32_t unplugAfter = 0;
    if (!Option(entry, "unplugAfter", 1000000, unplugAfter, error))
        return false;
    model.WithFaultPlan([&](VendorFaultPlan& plan) {
        for (const VendorFaultRule& rule : rules)
            plan.Add(rule);
        plan.SetUnplugAfter(static_cast<int>(unplugAfter));
    });
    return ApplyUnasked(entry, model, error);
}

bool SetPowerByte(const Json::Value& entry, const char* key, size_t byte, VendorDevice& device,
                  std::string& error) {
    // Starts from the byte the device has now, so a missing option writes the same value back and
    // the setup's default stays.
    uint32_t value = device.Power()[byte];
    if (!Option(entry, key, 0xFF, value, error))
        return false;
    device.Power()[byte] = static_cast<uint8_t>(value);
    return true;
}

// Also builds the mouse that a receiver entry describes inline, so the options and defaults are
// the same in both places.
std::shared_ptr<VendorDevice> MouseDevice(const Json::Value& entry, std::string& error) {
    uint32_t pid = 0x2289, firmware = 0x209, wireless = 0, sensor = 0x3950;
    if (!Option(entry, "productId", 0xFFFF, pid, error) ||
        !Option(entry, "firmware", 0xFFFF, firmware, error) ||
        !Option(entry, "wirelessMode", 0xFF, wireless, error) ||
        !Option(entry, "sensor", 0xFFFF, sensor, error)) {
        return nullptr;
    }
    auto mouse = std::make_shared<VendorDevice>(
        MouseSetup(static_cast<uint16_t>(pid), static_cast<uint16_t>(firmware),
                   static_cast<uint8_t>(wireless), static_cast<uint16_t>(sensor)));
    bool awake = true;
    if (!SetPowerByte(entry, "battery", 0, *mouse, error) || !Flag(entry, "awake", awake, error)) {
        return nullptr;
    }
    mouse->SetAwake(awake);
    return mouse;
}

// Shared ending of the entries that are devices themselves. A null device means that reading its
// options failed, and the error text is already there.
template <typename Make>
std::shared_ptr<DeviceModel> Finish(const Json::Value& entry, std::shared_ptr<VendorDevice> device,
                                    Make make, std::string& error) {
    if (!device)
        return nullptr;
    // Has to come before the next line, which moves the device pointer away and would leave a null
    // to remember.
    Remember(entry, device);
    auto model = make(std::move(device));
    if (!ApplyFaults(entry, *model, error))
        return nullptr;
    return model;
}

}  // namespace

std::shared_ptr<DeviceModel> VendorMouseFromScenario(const Json::Value& entry, std::string& error) {
    return Finish(entry, MouseDevice(entry, error), &MakeWiredMouseModel, error);
}

std::shared_ptr<DeviceModel> VendorReceiverFromScenario(const Json::Value& entry,
                                                        std::string& error) {
    uint32_t pid = 0, version = 0x0110, receiverClass = 3;
    // Tested apart, because Option treats a missing number as fine and the receiver would go on
    // with product id 0.
    if (entry["productId"].isNull()) {
        error = "a receiver needs its \"productId\"";
        return nullptr;
    }
    if (!Option(entry, "productId", 0xFFFF, pid, error) ||
        !Option(entry, "version", 0xFFFF, version, error) ||
        !Option(entry, "receiverClass", 0xFF, receiverClass, error)) {
        return nullptr;
    }
    std::shared_ptr<VendorDevice> paired;
    const Json::Value& pairedEntry = entry["paired"];
    // Three forms are accepted: a name, an object with mouse options, or nothing for a receiver
    // without a device. Any other JSON type is an error.
    if (pairedEntry.isString()) {
        paired = Named(pairedEntry.asString());
        if (!paired) {
            error = "\"paired\" names no earlier vendor-mouse or vendor-keyboard entry";
            return nullptr;
        }
    } else if (pairedEntry.isObject()) {
        // This mouse does not pass through Finish, so it is not remembered and no later entry can
        // pair with it, even if the object has a name.
        paired = MouseDevice(pairedEntry, error);
        if (!paired)
            return nullptr;
    } else if (!pairedEntry.isNull()) {
        error = "\"paired\" must name an entry or describe a mouse";
        return nullptr;
    }
    bool inRange = true;
    if (!Flag(entry, "inRange", inRange, error))
        return nullptr;
    auto model = MakeReceiverModel(static_cast<uint16_t>(pid), static_cast<uint16_t>(version),
                                   std::move(paired), static_cast<uint8_t>(receiverClass));
    model->WithReceiver([&](VendorReceiver& receiver) { receiver.SetInRange(inRange); });
    if (!ApplyFaults(entry, *model, error))
        return nullptr;
    return model;
}

std::shared_ptr<DeviceModel> VendorKeyboardFromScenario(const Json::Value& entry,
                                                        std::string& error) {
    // The configurator's tables give the keyboard the ids 0:0.
    uint32_t vid = 0, pid = 0, firmware = 0x0105;
    if (!Option(entry, "vendorId", 0xFFFF, vid, error) ||
        !Option(entry, "productId", 0xFFFF, pid, error) ||
        !Option(entry, "firmware", 0xFFFF, firmware, error)) {
        return nullptr;
    }
    VendorDeviceSetup setup = KeyboardSetup(static_cast<uint16_t>(vid), static_cast<uint16_t>(pid));
    // The firmware number is stored low byte first: 0x0105 gives 0x05 in byte 18 and 0x01 in byte
    // 19.
    setup.deviceInfo[18] = static_cast<uint8_t>(firmware);
    setup.deviceInfo[19] = static_cast<uint8_t>(firmware >> 8);
    auto keyboard = std::make_shared<VendorDevice>(setup);
    if (!SetPowerByte(entry, "battery", 0, *keyboard, error))
        return nullptr;
    return Finish(entry, std::move(keyboard), &MakeKeyboardModel, error);
}

std::shared_ptr<DeviceModel> VendorKeyboardReceiverFromScenario(const Json::Value& entry,
                                                                std::string& error) {
    uint32_t vid = 0, pid = 0, version = 0x0110;
    if (!Option(entry, "vendorId", 0xFFFF, vid, error) ||
        !Option(entry, "productId", 0xFFFF, pid, error) ||
        !Option(entry, "version", 0xFFFF, version, error)) {
        return nullptr;
    }
    const Json::Value& pairedEntry = entry["paired"];
    // Pairing is required here, unlike for the mouse receiver. A missing key, a value that is not
    // a string and an unknown name all end as null and share one error.
    std::shared_ptr<VendorDevice> paired = pairedEntry.isString() ? Named(pairedEntry.asString()) : nullptr;
    if (!paired) {
        error = "a keyboard receiver's \"paired\" must name an earlier vendor-keyboard entry";
        return nullptr;
    }
    bool inRange = true;
    if (!Flag(entry, "inRange", inRange, error))
        return nullptr;
    auto model = MakeKeyboardReceiverModel(std::move(paired), static_cast<uint16_t>(vid),
                                           static_cast<uint16_t>(pid), static_cast<uint16_t>(version));
    model->WithReceiver([&](VendorReceiver& receiver) { receiver.SetInRange(inRange); });
    if (!ApplyFaults(entry, *model, error))
        return nullptr;
    return model;
}

std::shared_ptr<DeviceModel> VendorMousePadFromScenario(const Json::Value& entry,
                                                        std::string& error) {
    auto pad = std::make_shared<VendorDevice>(MousePadSetup());
    // Battery and phone type are bytes 0 and 5 of the same power data, each limited to 0..255.
    if (!SetPowerByte(entry, "battery", 0, *pad, error) ||
        !SetPowerByte(entry, "phoneType", 5, *pad, error)) {
        return nullptr;
    }
    return Finish(entry, std::move(pad), &MakeMousePadModel, error);
}

std::shared_ptr<DeviceModel> VendorHeadsetFromScenario(const Json::Value& entry,
                                                       std::string& error) {
    auto headset = std::make_shared<VendorDevice>(HeadsetSetup());
    if (!SetPowerByte(entry, "battery", 0, *headset, error))
        return nullptr;
    return Finish(entry, std::move(headset), &MakeHeadsetModel, error);
}

}  // namespace devsim
