// The device filter file's reader and writer.

#include <gtest/gtest.h>

#include "tovelin/DeviceFilterFile.h"
#include "tovelin/EmbeddedResources.h"

namespace {

using tovelin::DeviceFilterLines;
using tovelin::ParseDeviceFilterFile;

// The reader fills `lines` with the text of each line as well as returning the numbers. The writer
// works from those texts, so it can give back the exact spelling, such as 0x0104 with its leading
// zero.
TEST(DeviceFilterFile, TheEmbeddedFileRoundTripsThroughTheWriterAndTheReader) {
    const std::string_view embedded =
        tovelin::EmbeddedText(tovelin::kDeviceInfoResourceType, tovelin::kDeviceInfoResourceId);
    // Five lines of 6, 6, 6, 6 and 4 characters make 28 bytes, and a CR LF after each adds 10.
    ASSERT_EQ(embedded.size(), 38u);
    DeviceFilterLines lines;
    const auto values = ParseDeviceFilterFile(embedded, &lines);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->vendorId, 0x320F);
    EXPECT_EQ(values->productId, 0x2289);
    EXPECT_EQ(values->usage, 0x0104);
    EXPECT_EQ(values->usagePage, 0xFF0B);
    EXPECT_EQ(values->miFlag, 2);

    const auto written = tovelin::FormatDeviceFilterFile(lines);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, embedded);
    DeviceFilterLines again;
    ASSERT_TRUE(ParseDeviceFilterFile(*written, &again));
    EXPECT_EQ(again, lines);
}

TEST(DeviceFilterFile, DecimalAndPrefixedHexadecimalLinesGiveTheSameValues) {
    // 12815 is 0x320F, 8841 is 0x2289 and 260 is 0x0104. The text also shows that a bare LF is
    // accepted as a line break and that the last line needs none.
    const auto values = ParseDeviceFilterFile("12815\n8841\n260\n0xff0b\n2");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->vendorId, 0x320F);
    EXPECT_EQ(values->productId, 0x2289);
    EXPECT_EQ(values->usage, 0x0104);
    EXPECT_EQ(values->usagePage, 0xFF0B);
    EXPECT_EQ(values->miFlag, 2);
}

TEST(DeviceFilterFile, MalformedFilesAreRefusedInsteadOfReadAsZeros) {
    // The numeric limits are probed one step past the end: 0x10000 is the first value that does
    // not fit 16 bits, and 256 the first that does not fit 8. The "empty line" case still has five
    // lines, so a count of lines alone would not catch it.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"upper-case prefix", "0X320F\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"empty line", "0x320f\r\n\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"four lines", "0x320f\r\n0x2289\r\n0x0104\r\n0xff0b\r\n"},
        {"six lines", "0x320f\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n1\r\n"},
        {"vendor id too large", "0x10000\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"MI flag too large", "0x320f\r\n0x2289\r\n0x0104\r\n0xff0b\r\n256\r\n"},
        {"sign", "-1\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"blank", " 1\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"prefix alone", "0x\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"not hexadecimal", "0x32g0\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"trailing text", "0x320f usb\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseDeviceFilterFile(c.file)) << c.name;
    }
    // The writer checks its input too: 0x100 is 256, one too many for the MI flag, so no file
    // comes out that the reader would refuse.
    DeviceFilterLines bad = {"0x320f", "0x2289", "0x0104", "0xff0b", "0x100"};
    EXPECT_FALSE(tovelin::FormatDeviceFilterFile(bad));
}

}  // namespace
