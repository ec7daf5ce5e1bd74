#pragma once
// One firmware image as the update sends it: the 16-byte offer and the payload records, both
// read whole from their files when the image is added, so later changes to the files never
// reach an update.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "selvrin/CfuPayloadRecord.h"

class CCFUImage {
public:
    enum Result : int {
        kOk = 0,
        // The reader's results (-1 cannot open, -2 empty, -3 too large) pass through unchanged.
        kOfferNotSixteenBytes = -1,
        kPayloadNotWholeRecords = -2,
        kRecordLengthInvalid = -4,   // a record's length byte is 0 or above 52
        kRecordAddressInvalid = -5,  // a record's address lies below the first record's
    };

    // The offer, then the payload; the first failure is returned as it came.
    [[nodiscard]] int Load(const std::u16string& offerPath, const std::u16string& payloadPath);
    [[nodiscard]] int LoadOffer(const std::u16string& path);
    [[nodiscard]] int LoadPayload(const std::u16string& path);

    // Offer byte 12, bits 4-5: the bank the image is built for.
    int GetBank() const { return bank_; }
    const std::array<uint8_t, kCfuOfferBytes>& GetOffer() const { return offer_; }
    size_t GetRecordCount() const { return records_.size(); }
    const std::vector<CfuPayloadRecord>& GetRecords() const { return records_; }

private:
    int bank_ = 0;
    std::array<uint8_t, kCfuOfferBytes> offer_{};
    std::vector<CfuPayloadRecord> records_;
};
