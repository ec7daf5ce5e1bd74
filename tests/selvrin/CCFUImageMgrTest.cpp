/*
 * Checks how a list of firmware images is filled, opened, closed and searched, and which files it
 * refuses, using real offer and payload files in a temporary folder. A test builds the bytes in
 * memory, writes them out, hands the two paths to AddImage and then looks at the result code,
 * GetCount and what SelectImagesForBank returns. Reading a version stands apart from the list: it
 * is a static call that takes one offer file, and its test sets the mode first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "CfuTestFiles.h"
#include "common/CfuResult.h"
#include "selvrin/CCFUImageMgr.h"
#include "selvrin/CfuSettings.h"
#include "selvrin/FirmwareVersion.h"

using cfutest::MakeOffer;
using cfutest::MakePayload;

namespace {

// GoogleTest makes a new fixture object for each test, so neither the folder object nor the list
// carries over. The mode is set through a free function and not through images_, so it would
// outlive the fixture; TearDown puts it back whether or not the test changed it.
class CCFUImageMgrTest : public ::testing::Test {
protected:
    void TearDown() override { SetCfuMode(kCfuModeUninitialised); }

    cfutest::TempFolder folder_;
    CCFUImageMgr images_;
};

// Lays out one 57-byte record: the address in four bytes, lowest first, then the length, then 52
// data bytes of 0xA5. Address 0x8034 becomes 34 80 00 00. The length is stored unchecked and does
// not alter the record's size, so lengths 0 and 53 give records that are wrong in that field
// alone.
std::vector<uint8_t> Record(uint32_t address, uint8_t length) {
    std::vector<uint8_t> record(57, 0xA5);
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<uint8_t>(address >> (8 * i));
    }
    record[4] = length;
    return record;
}

// Appends the parts in the order given; a part of one byte is how an offer is made one byte too
// long.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

}  // namespace

// The second address is the first plus its length, 0x8000 + 52 = 0x8034, so the two records
// adjoin.
TEST_F(CCFUImageMgrTest, AnImageKeepsItsOfferBankAndRecordsAsRead) {
    const auto offer = MakeOffer(0x01020304, 1);
    const auto payload = Join({Record(0x8000, 52), Record(0x8034, 7)});
    EXPECT_EQ(
        images_.AddImage(folder_.Write("a.offer", offer), folder_.Write("a.payload", payload)),
        CFU_OK);
    std::vector<std::shared_ptr<const CCFUImage>> selected;
    ASSERT_EQ(images_.SelectImagesForBank(1, selected), CFU_OK);
    ASSERT_EQ(selected.size(), 1u);
    const CCFUImage& image = *selected[0];
    EXPECT_EQ(image.GetBank(), 1);
    EXPECT_EQ(std::vector<uint8_t>(image.GetOffer().begin(), image.GetOffer().end()), offer);
    ASSERT_EQ(image.GetRecordCount(), 2u);
    EXPECT_EQ(uint32_t{image.GetRecords()[1].address}, 0x8034u);
    EXPECT_EQ(int{image.GetRecords()[1].length}, 7);
    // Byte 51 is the last of the 52 and lies well past the length of 7: a short record keeps its
    // whole data area, not only the part in use.
    EXPECT_EQ(int{image.GetRecords()[1].data[51]}, 0xA5);
}

// AddImage works in either state, while Start and Stop must alternate. Only a Start that succeeds
// empties the list: the count goes from 1 to 0, back to 1, stays there through the refused Start,
// and Stop keeps it.
TEST_F(CCFUImageMgrTest, AListIsOpenedAndClosedOnceAndStartEmptiesIt) {
    const auto offer = folder_.Write("o", MakeOffer(2, 0));
    const auto payload = folder_.Write("p", MakePayload(1));
    EXPECT_EQ(images_.AddImageStop(), CFU_ERR_IMAGE_ADD_NOT_OPEN);
    EXPECT_EQ(images_.AddImage(offer, payload), CFU_OK);  // listed even while not open
    EXPECT_EQ(images_.AddImageStart(), CFU_OK);
    EXPECT_EQ(images_.GetCount(), 0u);
    EXPECT_EQ(images_.AddImage(offer, payload), CFU_OK);
    EXPECT_EQ(images_.AddImageStart(), CFU_ERR_IMAGE_ADD_OPEN);
    EXPECT_EQ(images_.GetCount(), 1u);  // the second start changed nothing
    EXPECT_EQ(images_.AddImageStop(), CFU_OK);
    EXPECT_EQ(images_.AddImageStop(), CFU_ERR_IMAGE_ADD_NOT_OPEN);
    EXPECT_EQ(images_.GetCount(), 1u);
}

// The same pair of files is added eight times, so duplicates are accepted and each one counts
// towards the limit.
TEST_F(CCFUImageMgrTest, ANinthImageIsRefusedBeforeItsFilesAreOpened) {
    const auto offer = folder_.Write("o", MakeOffer(2, 0));
    const auto payload = folder_.Write("p", MakePayload(1));
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(images_.AddImage(offer, payload), CFU_OK);
    }
    // Files that do not exist would give 15 if they were opened.
    EXPECT_EQ(images_.AddImage(folder_.PathOf("missing.offer"), folder_.PathOf("missing.payload")),
              CFU_ERR_IMAGE_LIST_FULL);
    EXPECT_EQ(images_.GetCount(), 8u);
}

TEST_F(CCFUImageMgrTest, MalformedImageFilesAreRefusedAndLeaveTheListAsItWas) {
    const auto goodOffer = MakeOffer(2, 0);
    const auto goodPayload = MakePayload(3);
    std::filesystem::create_directory(folder_.Path() / "folder");
    // A blocking open of a pipe that has no writer waits for one, so reading this path like a
    // plain file would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((folder_.Path() / "fifo").c_str(), 0600), 0);
    {
        // 17 MiB, sparse: over the limit without costing the disk.
        const auto path = folder_.Path() / "huge.payload";
        // truncate works on an existing file, so an empty one is written first and then stretched.
        folder_.Write("huge.payload", {});
        // The size is 17,825,838 bytes, 46 more than 17 MiB; being a multiple of 57, it cannot be
        // refused for a partial record.
        ASSERT_EQ(truncate(path.c_str(), 57 * 312734), 0);  // just over 17 MiB, whole records
    }
    auto truncated = goodPayload;
    // 134 bytes: two whole records and 20 bytes of a third.
    truncated.resize(57 * 2 + 20);
    // An offer must be exactly 16 bytes, so 15 and 17 both fail. A payload of 115 bytes is two
    // records and one byte over. Record lengths fail on both sides of the range 1 to 52, and 0xFC
    // lies below the first record's address of 0x100.
    const struct {
        const char* what;
        std::vector<uint8_t> offer;
        std::vector<uint8_t> payload;
        const char* offerFile;    // used instead of the offer bytes when set
        const char* payloadFile;  // used instead of the payload bytes when set
    } cases[] = {
        {"empty offer", {}, goodPayload, nullptr, nullptr},
        {"offer of 17 bytes", Join({goodOffer, {0}}), goodPayload, nullptr, nullptr},
        {"offer of 15 bytes", std::vector<uint8_t>(15, 0), goodPayload, nullptr, nullptr},
        {"empty payload", goodOffer, {}, nullptr, nullptr},
        {"payload of 115 bytes", goodOffer, std::vector<uint8_t>(115, 0), nullptr, nullptr},
        {"truncated record", goodOffer, truncated, nullptr, nullptr},
        {"record length 0", goodOffer, Join({Record(0x100, 52), Record(0x134, 0)}), nullptr,
         nullptr},
        {"record length 53", goodOffer, Join({Record(0x100, 53)}), nullptr, nullptr},
        {"address below the first", goodOffer, Join({Record(0x100, 52), Record(0xFC, 52)}), nullptr,
         nullptr},
        {"offer is a folder", {}, goodPayload, "folder", nullptr},
        {"payload is a folder", goodOffer, {}, nullptr, "folder"},
        {"payload is a pipe", goodOffer, {}, nullptr, "fifo"},
        {"offer is missing", {}, goodPayload, "missing", nullptr},
        {"payload of 17 MiB", goodOffer, {}, nullptr, "huge.payload"},
    };
    // One good image goes in first, so a count of 1 after a refusal shows both that nothing was
    // added and that nothing was lost.
    ASSERT_EQ(images_.AddImage(folder_.Write("good.offer", goodOffer),
                               folder_.Write("good.payload", goodPayload)),
              CFU_OK);
    for (const auto& item : cases) {
        const auto offer = item.offerFile ? folder_.PathOf(item.offerFile)
                                          : folder_.Write("case.offer", item.offer);
        const auto payload = item.payloadFile ? folder_.PathOf(item.payloadFile)
                                              : folder_.Write("case.payload", item.payload);
        EXPECT_EQ(images_.AddImage(offer, payload), CFU_ERR_IMAGE_INVALID) << item.what;
        EXPECT_EQ(images_.GetCount(), 1u) << item.what;
    }
}

// One payload serves both banks, because the bank comes from the offer.
TEST_F(CCFUImageMgrTest, ImagesAreSelectedByTheBankTheyAreBuiltFor) {
    const auto bank0 = folder_.Write("b0", MakeOffer(2, 0));
    const auto bank1 = folder_.Write("b1", MakeOffer(3, 1));
    const auto payload = folder_.Write("p", MakePayload(1));
    ASSERT_EQ(images_.AddImage(bank0, payload), CFU_OK);
    std::vector<std::shared_ptr<const CCFUImage>> selected;
    EXPECT_EQ(images_.SelectImagesForBank(1, selected), CFU_ERR_NO_IMAGE_FOR_BANK);
    ASSERT_EQ(images_.AddImage(bank1, payload), CFU_OK);
    ASSERT_EQ(images_.AddImage(bank0, payload), CFU_OK);
    EXPECT_EQ(images_.SelectImagesForBank(1, selected), CFU_OK);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetBank(), 1);
    EXPECT_EQ(images_.SelectImagesForBank(0, selected), CFU_OK);
    // The vector still held one image from the selection before; a size of 2 and not 3 shows that
    // a selection replaces the contents instead of appending to them.
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_EQ(images_.SelectImagesForBank(2, selected), CFU_ERR_BANK_INVALID);
    EXPECT_EQ(images_.SelectImagesForBank(-1, selected), CFU_ERR_BANK_INVALID);
}

// Bytes 4 to 7 of the offer hold the version lowest byte first, so 04 03 02 01 is 0x01020304, with
// A = 1, B = 2, C = 3 and D = 4. The output swaps the last two: 1, 2, 4, 3.
TEST_F(CCFUImageMgrTest, ImageVersionIsReadFromTheOfferInTheOrderABDC) {
    SetCfuMode(4096);
    auto offer = MakeOffer(0, 0);
    offer[4] = 0x04;
    offer[5] = 0x03;
    offer[6] = 0x02;
    offer[7] = 0x01;
    int version[4] = {};
    EXPECT_EQ(CCFUImageMgr::GetImageVersion(folder_.Write("o", offer), version), 0);
    EXPECT_EQ(version[0], 1);
    EXPECT_EQ(version[1], 2);
    EXPECT_EQ(version[2], 4);
    EXPECT_EQ(version[3], 3);

    EXPECT_EQ(CCFUImageMgr::GetImageVersion(folder_.PathOf("missing"), version), -1);
    // An empty file has its own result, -2; a missing file, a folder and an offer of 17 bytes
    // share -1.
    EXPECT_EQ(CCFUImageMgr::GetImageVersion(folder_.Write("e", {}), version), -2);
    EXPECT_EQ(CCFUImageMgr::GetImageVersion(folder_.Write("l", Join({offer, {1}})), version), -1);
    std::filesystem::create_directory(folder_.Path() / "folder");
    EXPECT_EQ(CCFUImageMgr::GetImageVersion(folder_.PathOf("folder"), version), -1);
}
