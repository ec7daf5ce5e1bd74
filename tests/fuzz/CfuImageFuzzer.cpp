// The CFU offer and payload files. Input: a 1-byte split, then the offer file's bytes up to
// the split (mod the input) and the payload file's bytes after it.
#include "FuzzSupport.h"
#include "selvrin/CCFUImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view rest = fuzz::Text(data + 1, size - 1);
    const size_t split = std::min<size_t>(rest.size(), data[0]);
    const auto offer = fuzz::WriteFile("image.offer.bin", rest.substr(0, split));
    const auto payload = fuzz::WriteFile("image.payload.bin", rest.substr(split));
    const std::string offerText = offer.string();
    const std::string payloadText = payload.string();
    CCFUImage image;
    if (image.Load(std::u16string(offerText.begin(), offerText.end()),
                   std::u16string(payloadText.begin(), payloadText.end())) == 0) {
        size_t dataBytes = 0;
        for (const CfuPayloadRecord& record : image.GetRecords()) {
            if (record.length == 0 || record.length > kCfuRecordDataBytes) {
                fuzz::Fail("a loaded record's length is outside 1..52");
            }
            dataBytes += record.length;
        }
        (void)dataBytes;
        (void)image.GetBank();
    }
    return 0;
}
