/*
 * Answers the library's calls from endpoints held in memory and a property store, and passes
 * microphone and monitoring changes on to the headset mixer. A caller gets an id from
 * GetDeviceById; PropertyControl turns it back into an endpoint and hands over to Read or Write.
 * The calls made on an instance take the lock, and the private helpers do not, because a
 * std::mutex must not be locked twice by one thread. Reset, and SetMixer outside a scenario,
 * rebuild the endpoints, so an id from before may then match another endpoint or none.
 */
#include "stand_ins/osconflib/ConfLibStandIn.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/JsonText.h"

namespace osconflib {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = -1;
constexpr int kRender = 0;
constexpr int kCapture = 1;
// A read's text holds at most this many units before its terminating NUL.
constexpr size_t kMaxReadUnits = 63;
// Property names longer than this are not ours.
constexpr size_t kMaxNameUnits = 64;

// The level properties take a float; every other property an integer.
bool IsLevel(const std::string& name) {
    return name == "VolumeControl" || name == "VolumeScalarControl" || name == "AAVolumeControl" ||
           name == "AAVolumeScalarControl";
}

// Read-only facts of every endpoint (levels in dB).
const char* FixedText(const std::string& name) {
    if (name == "GetMaxVol" || name == "GetAAMaxVol") return "0.000000";
    if (name == "GetMinVol" || name == "GetAAMinVol") return "-48.000000";
    if (name == "GetVolStep" || name == "GetAAVolStep") return "0.187500";
    return nullptr;
}

// A wide name as ASCII; empty for a name with other characters or too long.
std::string NameOf(const char16_t* name) {
    std::string out;
    for (size_t i = 0; name[i] != 0; ++i) {
        // A name of exactly 64 units passes and a 65th makes the result empty, so the scan stays
        // bounded even when the terminator is absent.
        if (i >= kMaxNameUnits || name[i] > 0x7E || name[i] < 0x20) {
            return {};
        }
        out.push_back(static_cast<char>(name[i]));
    }
    return out;
}

// Copies the bytes, so the buffer need not be aligned for an integer. There is no size to check
// against: the caller must supply at least index + 1 integers.
int32_t IntAt(const void* buffer, size_t index) {
    int32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(buffer) + index * sizeof(int32_t), sizeof(value));
    return value;
}

std::string FloatText(float value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.75 becomes "0.75", 0.12345678
    // becomes "0.123457" and -48 becomes "-48". This is the text a later read returns.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

}  // namespace

ConfLibStandIn& ConfLibStandIn::Instance() {
    // The initialiser runs once, even with several threads arriving together, so the scenario is
    // in place before a caller gets the instance.
    static ConfLibStandIn& instance = [] () -> ConfLibStandIn& {
        static ConfLibStandIn made(PropertyStore(PropertyStore::DefaultFile()), OpenHeadsetCardMixer());
        // A scenario file named by OSCONFLIB_SCENARIO stands for the machine (demos, tests of
        // whole programs).
        if (const char* file = std::getenv("OSCONFLIB_SCENARIO"); file && *file) {
            // A file that cannot be opened gives empty text, which Reset takes as a request for
            // the machine's endpoints.
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            made.Reset(text.str().c_str());
        }
        return made;
    }();
    return instance;
}

ConfLibStandIn::ConfLibStandIn(PropertyStore store, std::unique_ptr<IHeadsetMixer> mixer)
    : store_(std::move(store)), mixer_(std::move(mixer)) {
    DiscoverEndpoints();
}

void ConfLibStandIn::DiscoverEndpoints() {
    flows_[kRender].clear();
    flows_[kCapture].clear();
    // The mixer stands for the card: without one both lists stay empty. The capture endpoint's
    // kind 2 matters later, as Write drives the mixer for that kind alone.
    if (mixer_) {
        flows_[kRender].push_back({"render", 1, 1, "0,0,0,0,0,0,0"});
        flows_[kCapture].push_back({"capture", 2, 0, "131072,0,0,0,0,0,0"});
    }
}

void ConfLibStandIn::Record(std::string line) { record_.push_back(std::move(line)); }

int ConfLibStandIn::Init() {
    std::lock_guard<std::mutex> guard(lock_);
    Record("ConfLibInit");
    return initResult_;
}

int ConfLibStandIn::CreateDeviceList() {
    std::lock_guard<std::mutex> guard(lock_);
    Record("CreateDeviceList");
    return kOk;
}

int ConfLibStandIn::Unused(const char* name) {
    std::lock_guard<std::mutex> guard(lock_);
    Record(name);
    return kOk;
}

int ConfLibStandIn::GetDeviceCount(int flow, int32_t* count) {
    std::lock_guard<std::mutex> guard(lock_);
    Record("GetDeviceCount " + std::to_string(flow));
    // flows_ has two entries, so the flow must be checked before it is used as an index. The call
    // has already been recorded, so refused calls show up in the record too.
    if (flow != kRender && flow != kCapture) {
        return kFailed;
    }
    if (count) {
        *count = static_cast<int32_t>(flows_[flow].size());
    }
    return count ? kOk : kFailed;
}

int ConfLibStandIn::GetDeviceById(int flow, int index, ConfLibDeviceId* id) {
    std::lock_guard<std::mutex> guard(lock_);
    Record("GetDeviceById " + std::to_string(flow) + " " + std::to_string(index));
    if (!id || (flow != kRender && flow != kCapture) || index < 0 ||
        index >= static_cast<int>(flows_[flow].size())) {
        return kFailed;
    }
    // The first word is the index plus one, which leaves 0 free to mean no device. The second
    // capture endpoint, with kind 2 and flag 0, gets the words 2, 2, 1, 0.
    const Endpoint& endpoint = flows_[flow][static_cast<size_t>(index)];
    *id = {{static_cast<uint32_t>(index + 1), endpoint.kind, static_cast<uint32_t>(flow), endpoint.flag}};
    return kOk;
}

// Reverses GetDeviceById from words 0 and 2; kind and flag are not compared. Handle 0 has to be
// refused before the subtraction, which would wrap. The pointer goes stale once the endpoint lists
// are rebuilt, so it is used under the same lock.
const ConfLibStandIn::Endpoint* ConfLibStandIn::Find(const ConfLibDeviceId& id) const {
    const uint32_t flow = id.words[2];
    const uint32_t handle = id.words[0];
    if (flow > kCapture || handle == 0 || handle > flows_[flow].size()) {
        return nullptr;
    }
    return &flows_[flow][handle - 1];
}

int ConfLibStandIn::PropertyControl(const ConfLibDeviceId& id, const char16_t* name, void** value,
                                    void** param, int set) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::string property = name ? NameOf(name) : std::string();
    const Endpoint* endpoint = Find(id);
    // The line is built before the arguments are judged, so a failing call is recorded as well,
    // with "none" for an unknown endpoint and "?" for an unusable name. A typical line is
    // "PropertyControl capture set VolumeScalarControl float=0.75".
    std::string line = "PropertyControl " + (endpoint ? endpoint->name : std::string("none")) +
                       (set ? " set " : " get ") + (property.empty() ? std::string("?") : property);
    const bool hasValue = value && *value;
    if (set && hasValue) {
        line += IsLevel(property) ? " float=" + FloatText([&] {
            float level = 0;
            std::memcpy(&level, *value, sizeof(level));
            return level;
        }())
                                  : " int=" + std::to_string(IntAt(*value, 0));
    }
    // The parameter goes into the record and has no effect on the result. For the surround
    // property it must point at three integers, for the others at one.
    if (param && *param) {
        line += " param=" + std::to_string(IntAt(*param, 0));
        if (property == "VirtualSurroundEffectControl") {
            line += "," + std::to_string(IntAt(*param, 1)) + "," + std::to_string(IntAt(*param, 2));
        }
    }
    Record(line);
    if (!endpoint || property.empty() || !hasValue) {
        return kFailed;
    }
    return set ? Write(*endpoint, property, *value)
               : Read(*endpoint, property, static_cast<char16_t*>(*value));
}

// The out buffer must have room for 64 units, the longest text plus its NUL; its size is not
// passed in. On failure it is left untouched.
int ConfLibStandIn::Read(const Endpoint& endpoint, const std::string& name, char16_t* out) {
    // Checked first, so a scenario can make even the fixed facts and the feature list fail.
    if (failReads_.count(name)) {
        return kFailed;
    }
    std::string text;
    if (name == "GetSupportFeature") {
        text = endpoint.features;
    } else if (const char* fixed = FixedText(name)) {
        // Fixed facts come before the store, so a scenario value given for "GetMaxVol" is not what
        // a read returns.
        text = fixed;
    } else if (auto stored = store_.Get(endpoint.name, name)) {
        text = *stored;
    } else {
        return kFailed;  // never set
    }
    const size_t units = std::min(text.size(), kMaxReadUnits);
    for (size_t i = 0; i < units; ++i) {
        // Each byte becomes one unit without decoding. Going through unsigned char keeps a byte
        // such as 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
        out[i] = static_cast<unsigned char>(text[i]);
    }
    out[units] = 0;
    return kOk;
}

int ConfLibStandIn::Write(const Endpoint& endpoint, const std::string& name, const void* value) {
    if (failWrites_.count(name) || name == "GetSupportFeature" || FixedText(name)) {
        return kFailed;
    }
    std::string text;
    if (IsLevel(name)) {
        float level = 0;
        std::memcpy(&level, value, sizeof(level));
        // Infinity and NaN are turned away before they can reach the mixer or the store.
        if (!std::isfinite(level)) {
            return kFailed;
        }
        text = FloatText(level);
        // The mixer goes first: if it refuses, the return below leaves the stored value as it was.
        // The endpoint's kind decides, not its name, so a scenario endpoint of kind 2 drives a
        // present mixer too. Other levels, such as VolumeControl, count as taken and are just
        // stored.
        if (mixer_ && endpoint.kind == 2) {
            const bool taken = name == "VolumeScalarControl"     ? mixer_->SetMicLevel(level)
                               : name == "AAVolumeScalarControl" ? mixer_->SetMonitorLevel(level)
                                                                 : true;
            if (!taken) {
                return kFailed;
            }
        }
    } else {
        // Any nonzero number mutes, but the store keeps the number as given, so writing 5 reads
        // back as "5".
        const int32_t number = IntAt(value, 0);
        text = std::to_string(number);
        if (mixer_ && endpoint.kind == 2) {
            const bool taken = name == "MuteControl"     ? mixer_->SetMicMuted(number != 0)
                               : name == "AAMuteControl" ? mixer_->SetMonitorMuted(number != 0)
                                                         : true;
            if (!taken) {
                return kFailed;
            }
        }
    }
    // The value holds for this run even when the file could not be rewritten.
    (void)store_.Set(endpoint.name, name, text);
    return kOk;
}

std::string ConfLibStandIn::CallRecord() {
    std::lock_guard<std::mutex> guard(lock_);
    std::string text;
    for (const std::string& line : record_) {
        text += line;
        text += '\n';
    }
    return text;
}

void ConfLibStandIn::SetMixer(std::unique_ptr<IHeadsetMixer> mixer) {
    std::lock_guard<std::mutex> guard(lock_);
    mixer_ = std::move(mixer);
    // A scenario's endpoints outlive a change of mixer; otherwise having a mixer or not decides
    // whether there are endpoints.
    if (!scenario_) {
        DiscoverEndpoints();
    }
}

bool ConfLibStandIn::Reset(const char* scenarioJson) {
    std::lock_guard<std::mutex> guard(lock_);
    record_.clear();
    // The user-data folder may have changed since the last reset (tests give each their own).
    store_ = PropertyStore(PropertyStore::DefaultFile());
    failReads_.clear();
    failWrites_.clear();
    initResult_ = 0;
    scenario_ = false;
    // Everything is back to the machine's state before the text is parsed, so the early returns
    // below need no clean-up. The mixer itself is kept.
    DiscoverEndpoints();
    if (!scenarioJson || !*scenarioJson) {
        return true;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(scenarioJson);
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject()) {
        return false;
    }
    scenario_ = true;
    initResult_ = platform::JsonIntegerOf<int>(root["initResult"]).value_or(0);
    const char* flowNames[2] = {"render", "capture"};
    for (int flow = kRender; flow <= kCapture; ++flow) {
        // Cleared before the type check, so a scenario that leaves out "capture" has no capture
        // endpoints, rather than the machine's.
        flows_[flow].clear();
        const Json::Value& list = root[flowNames[flow]];
        if (!list.isArray()) {
            continue;
        }
        for (const Json::Value& item : list) {
            // JsonCpp does not allow member lookup by name on a number or string, so such items
            // are passed over.
            if (!item.isObject()) {
                continue;
            }
            Endpoint endpoint;
            // An unnamed item is numbered by the endpoints accepted so far: the first in "render"
            // becomes "render0". The name is also the key its properties are stored under.
            endpoint.name = item["name"].isString() ? item["name"].asString()
                                                    : flowNames[flow] + std::to_string(flows_[flow].size());
            endpoint.kind = platform::JsonIntegerOf<uint32_t>(item["kind"]).value_or(flow == kRender ? 1u : 2u);
            endpoint.flag = platform::JsonIntegerOf<uint32_t>(item["flag"]).value_or(flow == kRender ? 1u : 0u);
            endpoint.features = item["features"].isString() ? item["features"].asString() : "0,0,0,0,0,0,0";
            flows_[flow].push_back(endpoint);
        }
    }
    for (const char* key : {"failReads", "failWrites"}) {
        auto& into = std::strcmp(key, "failReads") == 0 ? failReads_ : failWrites_;
        for (const Json::Value& name : root[key]) {
            if (name.isString()) {
                into.insert(name.asString());
            }
        }
    }
    // These go straight to the store, past the mixer and the failWrites check, so a property can
    // have a value and still refuse writes. The endpoint name need not be in either list.
    const Json::Value& values = root["values"];
    if (values.isObject()) {
        for (const std::string& endpoint : values.getMemberNames()) {
            if (!values[endpoint].isObject()) {
                continue;
            }
            for (const std::string& name : values[endpoint].getMemberNames()) {
                // Values must be JSON strings: "0.75" is taken, a bare 0.75 is skipped.
                if (values[endpoint][name].isString()) {
                    (void)store_.Set(endpoint, name, values[endpoint][name].asString());
                }
            }
        }
    }
    return true;
}

}  // namespace osconflib
