#pragma once
// The properties the library keeps, per endpoint name, as the texts a read returns. They live
// in one small JSON file, rewritten whole and atomically after each change, so values survive
// a restart; a missing or damaged file reads as no stored property.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace osconflib {

class PropertyStore {
public:
    // An empty path keeps everything in memory only.
    explicit PropertyStore(std::filesystem::path file);

    std::optional<std::string> Get(const std::string& endpoint, const std::string& name) const;
    // False when the file could not be written (the value is kept in memory all the same).
    bool Set(const std::string& endpoint, const std::string& name, const std::string& text);

    // $XDG_DATA_HOME (else ~/.local/share) + "/osConfLib/properties.json"; empty when neither
    // is known.
    static std::filesystem::path DefaultFile();

private:
    void Load();
    bool Save() const;

    std::filesystem::path file_;
    std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace osconflib
