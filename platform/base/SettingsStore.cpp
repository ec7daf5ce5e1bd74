#include "platform/base/SettingsStore.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/base/AtomicFile.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/TextCase.h"
#include "platform/base/Utf.h"

// File layout (UTF-8 JSON):
//   { "keys": { "<key path>": { "<value name>": { "type": "dword", "data": 520 },
//                               "<value name>": { "type": "string", "data": "1.1.1" } } } }
// Anything of another shape is ignored where it is found: a whole file that does not parse
// reads as empty, an entry of the wrong shape as a missing key or value.

namespace platform {
namespace {

constexpr char kKeys[] = "keys";
constexpr char kType[] = "type";
constexpr char kData[] = "data";
constexpr char kDword[] = "dword";
constexpr char kString[] = "string";
// A settings file holds a few values; anything far larger is not ours.
constexpr std::streamsize kMaxFileBytes = 4 * 1024 * 1024;

// One process-wide lock: stores of the same file in one process must not interleave their
// read-modify-write cycles.
std::mutex& StoreLock() {
    static std::mutex lock;
    return lock;
}

struct Document {
    Json::Value root{Json::objectValue};
    bool corrupt = false;  // the file exists but is not a settings document
};

Document Load(const std::filesystem::path& file) {
    Document document;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return document;  // a missing file is an empty store
    }
    // What the file holds, a chunk at a time, up to one byte past the limit: every call reads
    // the store, so a buffer the size of the limit would cost each read far more than the file.
    std::string bytes;
    char chunk[4096];
    while (bytes.size() <= static_cast<size_t>(kMaxFileBytes) &&
           (in.read(chunk, sizeof(chunk)) || in.gcount() > 0)) {
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (bytes.size() > static_cast<size_t>(kMaxFileBytes)) {
        DebugOutput("settings " + file.string() + ": file too large; read as empty\n");
        document.corrupt = true;
        return document;
    }
    JsonReadRules rules;
    rules.strict = true;
    rules.maxDepth = 64;
    Json::Value root;
    std::string errors;
    const bool parsed = ReadJsonText(bytes, rules, root, errors);
    if (!parsed || !root.isObject()) {
        DebugOutput("settings " + file.string() + ": not a settings file (" + errors +
                    "); read as empty\n");
        document.corrupt = true;
        return document;
    }
    document.root = std::move(root);
    return document;
}

bool Save(const std::filesystem::path& file, const Document& document) {
    if (!EnsureFolder(file.parent_path())) {
        DebugOutput("settings " + file.string() + ": folder cannot be created\n");
        return false;
    }
    if (document.corrupt) {
        // Kept aside rather than overwritten, so whatever it held can still be looked at.
        const std::filesystem::path aside = file.string() + ".corrupt";
        if (std::rename(file.c_str(), aside.c_str()) == 0) {
            DebugOutput("settings " + file.string() + ": unreadable file kept as " +
                        aside.string() + "\n");
        }
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return WriteFileAtomically(file, Json::writeString(builder, document.root) + "\n");
}

// The member of `object` whose name matches without regard to case, if any.
std::optional<std::string> FindMember(const Json::Value& object, std::wstring_view name) {
    if (!object.isObject()) {
        return std::nullopt;
    }
    for (const std::string& member : object.getMemberNames()) {
        if (EqualsIgnoringCase(WideFromUtf8(member), name)) {
            return member;
        }
    }
    return std::nullopt;
}

const Json::Value* Keys(const Json::Value& root) {
    const Json::Value* keys = root.find(kKeys, kKeys + sizeof(kKeys) - 1);
    return keys && keys->isObject() ? keys : nullptr;
}

// The entry holding the key's values, when the key was created itself.
const Json::Value* FindKey(const Json::Value& root, std::wstring_view keyPath) {
    const Json::Value* keys = Keys(root);
    if (!keys) {
        return nullptr;
    }
    const auto member = FindMember(*keys, keyPath);
    if (!member) {
        return nullptr;
    }
    const Json::Value& key = (*keys)[*member];
    return key.isObject() ? &key : nullptr;
}

bool HasKey(const Json::Value& root, std::wstring_view keyPath) {
    if (FindKey(root, keyPath)) {
        return true;
    }
    const Json::Value* keys = Keys(root);
    if (!keys || keyPath.empty()) {
        return false;
    }
    // A key below this one makes it exist too, as creating "A\\B" creates "A" in the registry.
    for (const std::string& member : keys->getMemberNames()) {
        const std::wstring path = WideFromUtf8(member);
        if (path.size() > keyPath.size() && path[keyPath.size()] == L'\\' &&
            EqualsIgnoringCase(std::wstring_view(path).substr(0, keyPath.size()), keyPath) &&
            (*keys)[member].isObject()) {
            return true;
        }
    }
    return false;
}

// The value's data when it has the given type; WrongType or ValueNotFound otherwise.
SettingsResult FindValue(const Json::Value& root, std::wstring_view keyPath,
                         std::wstring_view valueName, const char* type, const Json::Value*& data) {
    if (!HasKey(root, keyPath)) {
        return SettingsResult::KeyNotFound;
    }
    const Json::Value* key = FindKey(root, keyPath);
    const auto member = key ? FindMember(*key, valueName) : std::nullopt;
    if (!member) {
        return SettingsResult::ValueNotFound;
    }
    const Json::Value& value = (*key)[*member];
    if (!value.isObject() || !value[kType].isString() || !value.isMember(kData)) {
        return SettingsResult::ValueNotFound;
    }
    const std::string storedType = value[kType].asString();
    const Json::Value& stored = value[kData];
    const bool wellFormed =
        (storedType == kDword && JsonIntegerOf<uint32_t>(stored)) ||
        (storedType == kString && stored.isString());
    if (!wellFormed) {
        return SettingsResult::ValueNotFound;
    }
    if (storedType != type) {
        return SettingsResult::WrongType;
    }
    data = &stored;
    return SettingsResult::Success;
}

SettingsResult WriteValue(const std::filesystem::path& file, std::wstring_view keyPath,
                          std::wstring_view valueName, const char* type, Json::Value data) {
    std::lock_guard<std::mutex> guard(StoreLock());
    Document document = Load(file);
    if (!HasKey(document.root, keyPath)) {
        return SettingsResult::KeyNotFound;
    }
    if (!document.root[kKeys].isObject()) {
        document.root[kKeys] = Json::Value(Json::objectValue);
    }
    Json::Value& keys = document.root[kKeys];
    const std::string keyMember = FindMember(keys, keyPath).value_or(Utf8FromWide(keyPath));
    if (!keys[keyMember].isObject()) {
        keys[keyMember] = Json::Value(Json::objectValue);
    }
    Json::Value& key = keys[keyMember];
    const std::string valueMember = FindMember(key, valueName).value_or(Utf8FromWide(valueName));
    Json::Value value(Json::objectValue);
    value[kType] = type;
    value[kData] = std::move(data);
    key[valueMember] = std::move(value);
    return Save(file, document) ? SettingsResult::Success : SettingsResult::WriteFailed;
}

}  // namespace

const char* SettingsResultText(SettingsResult result) {
    switch (result) {
        case SettingsResult::Success:
            return "success";
        case SettingsResult::KeyNotFound:
            return "key not found";
        case SettingsResult::ValueNotFound:
            return "value not found";
        case SettingsResult::WrongType:
            return "value of another type";
        case SettingsResult::WriteFailed:
            return "settings file not written";
    }
    return "unknown settings result";
}

SettingsStore::SettingsStore() : file_(DefaultFile()) {}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path SettingsStore::DefaultFile() {
    return ConfigFolder() / "ondrel" / "settings.json";
}

bool SettingsStore::KeyExists(std::wstring_view keyPath) const {
    std::lock_guard<std::mutex> guard(StoreLock());
    return HasKey(Load(file_).root, keyPath);
}

SettingsResult SettingsStore::CreateKey(std::wstring_view keyPath) {
    std::lock_guard<std::mutex> guard(StoreLock());
    Document document = Load(file_);
    if (FindKey(document.root, keyPath)) {
        return SettingsResult::Success;
    }
    if (!document.root[kKeys].isObject()) {
        document.root[kKeys] = Json::Value(Json::objectValue);
    }
    Json::Value& keys = document.root[kKeys];
    keys[FindMember(keys, keyPath).value_or(Utf8FromWide(keyPath))] =
        Json::Value(Json::objectValue);
    return Save(file_, document) ? SettingsResult::Success : SettingsResult::WriteFailed;
}

SettingsResult SettingsStore::ReadDword(std::wstring_view keyPath, std::wstring_view valueName,
                                        uint32_t& value) const {
    std::lock_guard<std::mutex> guard(StoreLock());
    const Document document = Load(file_);
    const Json::Value* data = nullptr;
    const SettingsResult result = FindValue(document.root, keyPath, valueName, kDword, data);
    if (result == SettingsResult::Success) {
        value = JsonIntegerOf<uint32_t>(*data).value_or(0);
    }
    return result;
}

SettingsResult SettingsStore::ReadString(std::wstring_view keyPath, std::wstring_view valueName,
                                         std::wstring& value) const {
    std::lock_guard<std::mutex> guard(StoreLock());
    const Document document = Load(file_);
    const Json::Value* data = nullptr;
    const SettingsResult result = FindValue(document.root, keyPath, valueName, kString, data);
    if (result == SettingsResult::Success) {
        value = WideFromUtf8(data->asString());
    }
    return result;
}

SettingsResult SettingsStore::WriteDword(std::wstring_view keyPath, std::wstring_view valueName,
                                         uint32_t value) {
    return WriteValue(file_, keyPath, valueName, kDword, Json::Value(value));
}

SettingsResult SettingsStore::WriteString(std::wstring_view keyPath, std::wstring_view valueName,
                                          std::wstring_view value) {
    return WriteValue(file_, keyPath, valueName, kString, Json::Value(Utf8FromWide(value)));
}

}  // namespace platform
