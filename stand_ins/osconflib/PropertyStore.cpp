/*
 * Holds a two-level map, endpoint to property name to text, and mirrors it in a JSON file of the
 * same shape. The constructor reads the file once; later reads are answered from the map alone, so
 * edits made to the file meanwhile go unseen and are overwritten by the next Set. Nothing here
 * locks, so threads sharing a store must take turns.
 */
#include "stand_ins/osconflib/PropertyStore.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/AtomicFile.h"

namespace osconflib {

namespace {

// At most this many bytes are read from the file: it holds a few dozen short texts.
constexpr std::streamsize kMaxFileBytes = 1 << 20;
constexpr size_t kMaxTextBytes = 64;

}  // namespace

PropertyStore::PropertyStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

std::filesystem::path PropertyStore::DefaultFile() {
    std::filesystem::path base;
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return base / "osConfLib" / "properties.json";
}

void PropertyStore::Load() {
    values_.clear();
    if (file_.empty()) {
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return;
    }
    std::string text(static_cast<size_t>(kMaxFileBytes), '\0');
    in.read(text.data(), kMaxFileBytes);
    // Cuts the buffer to what was read: a 40-byte file leaves 40 characters, without the zero
    // padding that would otherwise reach the parser.
    text.resize(static_cast<size_t>(in.gcount()));
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(text);
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject()) {
        return;  // damaged: nothing stored
    }
    for (const std::string& endpoint : root.getMemberNames()) {
        const Json::Value& properties = root[endpoint];
        // Checked first because getMemberNames accepts only an object or null; other endpoints
        // still load.
        if (!properties.isObject()) {
            continue;
        }
        for (const std::string& name : properties.getMemberNames()) {
            const Json::Value& value = properties[name];
            if (value.isString() && value.asString().size() <= kMaxTextBytes) {
                values_[endpoint][name] = value.asString();
            }
        }
    }
}

bool PropertyStore::Save() const {
    if (file_.empty()) {
        return true;
    }
    Json::Value root(Json::objectValue);
    for (const auto& [endpoint, properties] : values_) {
        for (const auto& [name, text] : properties) {
            root[endpoint][name] = text;
        }
    }
    std::error_code error;
    // The error_code overload keeps a failure from throwing; only the write's result is reported.
    std::filesystem::create_directories(file_.parent_path(), error);
    Json::StreamWriterBuilder writer;
    return platform::WriteFileAtomically(file_, Json::writeString(writer, root) + "\n");
}

std::optional<std::string> PropertyStore::Get(const std::string& endpoint, const std::string& name) const {
    const auto found = values_.find(endpoint);
    if (found == values_.end()) {
        return std::nullopt;
    }
    const auto value = found->second.find(name);
    if (value == found->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

bool PropertyStore::Set(const std::string& endpoint, const std::string& name, const std::string& text) {
    // Stored before saving, so a value whose write failed goes out with the next successful save.
    values_[endpoint][name] = text;
    return Save();
}

}  // namespace osconflib
