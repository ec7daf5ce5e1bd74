/*
 * Builds the offer and payload bytes for the update tests and writes them into a scratch folder
 * that goes away with its object. A payload is a run of 57-byte records: a 4-byte little-endian
 * address, a length byte and 52 data bytes. PayloadData undoes MakePayload by stripping the 5-byte
 * headers, so the two must agree on that layout.
 */
#include "CfuTestFiles.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "platform/base/Utf.h"

namespace cfutest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "selvrin-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern has to be writable and afterwards
    // holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload reports failure without throwing filesystem errors out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::u16string TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return PathOf(name);
}

std::u16string TempFolder::PathOf(const std::string& name) const {
    return platform::Utf16FromUtf8((path_ / name).string());
}

std::vector<uint8_t> MakeOffer(uint32_t version, int bank) {
    std::vector<uint8_t> offer(16, 0);
    offer[2] = 0x20;  // component id
    offer[3] = 0x5A;  // token
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: version 0x01020000 is stored as 00 00 02 01.
        offer[4 + i] = static_cast<uint8_t>(version >> (8 * i));
    }
    // The bank sits in bits 4 and 5, so bank 1 gives 0x10.
    offer[12] = static_cast<uint8_t>((bank & 3) << 4);
    offer[15] = 0x02;  // protocol revision
    return offer;
}

std::vector<uint8_t> MakePayload(size_t count, uint32_t baseAddress) {
    std::vector<uint8_t> payload;
    payload.reserve(count * 57);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t address = baseAddress + static_cast<uint32_t>(k * 52);
        for (int i = 0; i < 4; ++i) {
            payload.push_back(static_cast<uint8_t>(address >> (8 * i)));
        }
        payload.push_back(52);
        for (size_t i = 0; i < 52; ++i) {
            // Wraps at 256; record 1 starts at 7, record 2 at 14.
            payload.push_back(static_cast<uint8_t>(k * 7 + i));
        }
    }
    return payload;
}

std::vector<uint8_t> PayloadData(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> data;
    for (size_t offset = 0; offset + 57 <= payload.size(); offset += 57) {
        data.insert(data.end(), payload.begin() + static_cast<long>(offset) + 5,
                    payload.begin() + static_cast<long>(offset) + 5 + payload[offset + 4]);
    }
    return data;
}

}  // namespace cfutest
