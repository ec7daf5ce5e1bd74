#pragma once
// Image files for the update tests: offers, payloads of address records, and a scratch folder
// that is removed with the fixture.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cfutest {

// A fresh folder under the temporary folder, removed when this object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to a file of the folder; its path as UTF-16, as the library takes it.
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::u16string PathOf(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// A 16-byte offer for `bank` carrying `version` at bytes 4-7.
std::vector<uint8_t> MakeOffer(uint32_t version, int bank);
// `count` full records from `baseAddress`, 52 bytes apart, with data that differs per record.
std::vector<uint8_t> MakePayload(size_t count, uint32_t baseAddress = 0x00010000);
// The data bytes of such a payload in address order (what the device must end up holding).
std::vector<uint8_t> PayloadData(const std::vector<uint8_t>& payload);

}  // namespace cfutest
