/*
 * Reads an offer file and a payload file into memory, checking their shape on the way. Load takes
 * the offer first and returns the first failure's code, so the offer and its bank are already
 * stored when the payload is read. The payload is parsed into a local vector, which replaces the
 * stored records only once all of them have passed.
 */
#include "selvrin/CCFUImage.h"

#include <cstring>

#include "selvrin/CImageFileReader.h"
#include "selvrin/LittleEndian.h"

namespace {

constexpr size_t kOfferBankByte = 12;

}  // namespace

int CCFUImage::Load(const std::u16string& offerPath, const std::u16string& payloadPath) {
    if (const int result = LoadOffer(offerPath); result != kOk) {
        return result;
    }
    return LoadPayload(payloadPath);
}

int CCFUImage::LoadOffer(const std::u16string& path) {
    CImageFileReader reader;
    if (const int result = reader.Open(path); result != CImageFileReader::kOk) {
        // A file too large for the reader is also not a sixteen-byte offer, so it gets that code;
        // other reader errors pass through unchanged.
        return result == CImageFileReader::kTooLarge ? kOfferNotSixteenBytes : result;
    }
    if (reader.GetLength() != kCfuOfferBytes) {
        return kOfferNotSixteenBytes;
    }
    std::memcpy(offer_.data(), reader.GetBytes().data(), kCfuOfferBytes);
    // The bank is bits 4 and 5 of the byte: 0x2A gives 2, and 0xF0 gives 3 because the mask drops
    // the top two bits.
    bank_ = (offer_[kOfferBankByte] >> 4) & 3;
    return kOk;
}

int CCFUImage::LoadPayload(const std::u16string& path) {
    CImageFileReader reader;
    if (const int result = reader.Open(path); result != CImageFileReader::kOk) {
        return result;
    }
    const std::vector<uint8_t>& bytes = reader.GetBytes();
    if (bytes.size() % sizeof(CfuPayloadRecord) != 0) {
        return kPayloadNotWholeRecords;
    }
    std::vector<CfuPayloadRecord> records(bytes.size() / sizeof(CfuPayloadRecord));
    for (size_t i = 0; i < records.size(); ++i) {
        // Fields are read at offsets 0, 4 and 5 while the stride is sizeof, so CfuPayloadRecord
        // must stay free of padding.
        const uint8_t* field = bytes.data() + i * sizeof(CfuPayloadRecord);
        CfuPayloadRecord& record = records[i];
        record.address = ReadU32Le(field);
        record.length = field[4];
        // The whole data area is copied whatever the length says, so a bad length cannot overrun
        // it before the check below.
        std::memcpy(record.data, field + 5, kCfuRecordDataBytes);
        // The device gets each address as an offset from the first record's, and at most 52
        // data bytes per packet: anything else is a malformed image, not something to send.
        if (record.length == 0 || record.length > kCfuRecordDataBytes) {
            return kRecordLengthInvalid;
        }
        // Compared with the first record only, so later ones may come in any order: 0x100, 0x300,
        // 0x200 passes, but a following 0xF0 fails, since its unsigned offset would wrap.
        if (record.address < records[0].address) {
            return kRecordAddressInvalid;
        }
    }
    records_ = std::move(records);
    return kOk;
}
