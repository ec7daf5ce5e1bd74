#include <cstring>

#include "CfuUpdateFixture.h"

using namespace cfutest;

namespace {

class CfuEndpointTest : public CfuUpdateFixture {
protected:
    int Open() {
        const std::u16string path = FindUpdaterPath();
        EXPECT_FALSE(path.empty());
        ZTQCFUSetDeviceConfig(UpdaterConstraint(), 1);
        int handle = -1;
        EXPECT_EQ(ZTQCFUOpenEndPoint(path.c_str(), &handle), 0);
        EXPECT_NE(handle, -1);
        return handle;
    }
};

int g_secondCallbackCalls = 0;
void SecondCallback(int, CfuUpdateStatus) {
    ++g_secondCallbackCalls;
}

// A callback that tries to end its own endpoint, and everything, in the middle of the update.
std::vector<int> g_closeResults;
void ClosingCallback(int handle, CfuUpdateStatus) {
    g_closeResults.push_back(ZTQCFUCloseEndPoint(handle));
    ZTQCFUDeInit();
}

// A callback that starts another update, on its own endpoint, then tries to close it.
std::vector<int> g_nestedResults;
void NestingCallback(int handle, CfuUpdateStatus) {
    g_nestedResults.push_back(ZTQCFUStartUpdate(handle));
    g_nestedResults.push_back(ZTQCFUCloseEndPoint(handle));
}

// A callback that empties the image list in the middle of the update.
std::vector<int> g_emptyingResults;
void EmptyingCallback(int, CfuUpdateStatus) {
    g_emptyingResults.push_back(ZTQCFUAddImageStart());
    g_emptyingResults.push_back(ZTQCFUAddImageStop());
}

int32_t Int32At(const uint8_t* bytes) {
    int32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

}  // namespace

TEST_F(CfuEndpointTest, AHandleNamesOneEndpointUntilItIsClosed) {
    Plug({});
    int first = Open();
    // Opening with the handle of an open endpoint preset fails and leaves -1.
    int preset = first;
    EXPECT_EQ(ZTQCFUOpenEndPoint(FindUpdaterPath().c_str(), &preset), 1);
    EXPECT_EQ(preset, -1);

    EXPECT_EQ(ZTQCFUCloseEndPoint(first), 0);
    EXPECT_EQ(ZTQCFUCloseEndPoint(first), 1);
    // A new endpoint never takes an old handle, so a stale handle reaches nothing.
    const int second = Open();
    EXPECT_NE(second, first);
    EXPECT_EQ(ZTQCFUStartUpdate(first), CFU_ERR_FAILED);
    EXPECT_EQ(ZTQCFUCloseEndPoint(second), 0);
}

TEST_F(CfuEndpointTest, HandlesTheLibraryDidNotOpenAreRefused) {
    Plug({});
    ASSERT_EQ(AddImage(kNewVersion, 1, 3), CFU_OK);
    const int unknown = 4242;
    uint8_t description[145] = {};
    EXPECT_EQ(ZTQCFUGetDeivceDescription(unknown, description), 2);
    EXPECT_EQ(ZTQCFURegisterUpdateStatusCallback(unknown, &OnStatus), 1);
    EXPECT_EQ(ZTQCFUStartUpdate(unknown), CFU_ERR_FAILED);
    EXPECT_EQ(ZTQCFUUnRegisterUpdateStatusCallback(unknown), 1);
    EXPECT_EQ(ZTQCFUCloseEndPoint(unknown), 1);
    EXPECT_EQ(WatchedTarget()->OffersSeen(), 0);
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(CfuEndpointTest, ASecondCallbackIsRefusedAndTheFirstStays) {
    Plug({});
    ASSERT_EQ(AddImage(kNewVersion, 1, 2), CFU_OK);
    const int handle = Open();
    EXPECT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &OnStatus), 0);
    EXPECT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &SecondCallback), 1);
    g_secondCallbackCalls = 0;
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_OK);
    EXPECT_FALSE(Statuses().empty());
    EXPECT_EQ(g_secondCallbackCalls, 0);
    EXPECT_EQ(ZTQCFUUnRegisterUpdateStatusCallback(handle), 0);
    EXPECT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &SecondCallback), 0);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
}

TEST_F(CfuEndpointTest, InitEndsEveryOpenEndpoint) {
    Plug({});
    const int first = Open();
    const int second = Open();
    EXPECT_EQ(ZTQCFUInit(4096), 4096);
    uint8_t description[145] = {};
    EXPECT_EQ(ZTQCFUGetDeivceDescription(first, description), 2);
    EXPECT_EQ(ZTQCFUCloseEndPoint(first), 1);
    EXPECT_EQ(ZTQCFUCloseEndPoint(second), 1);
}

TEST_F(CfuEndpointTest, TheDescriptionHoldsOneEntryPerComponentAndAtMostSeven) {
    const struct {
        int components;
        size_t writtenEnd;  // bytes from here on stay untouched
    } cases[] = {{2, 45}, {9, 145}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.components);
        devsim::CfuTargetConfig config;
        config.componentCount = item.components;
        config.bank = 1;
        config.role = 2;
        config.firmwareVersion = 0x01020304;
        auto target = Plug(config);
        const int handle = Open();
        uint8_t buffer[2 * 145];
        std::memset(buffer, 0xEE, sizeof(buffer));
        ASSERT_EQ(ZTQCFUGetDeivceDescription(handle, buffer), 0);
        EXPECT_EQ(buffer[0], 0xEE);  // not written
        EXPECT_EQ(buffer[1], item.components);
        // Component 0 runs 0x01020304: under the updater's mode A = 1, B = 2, C = 3, D = 4,
        // stored as A, B, D, C.
        EXPECT_EQ(Int32At(buffer + 5), 1);
        EXPECT_EQ(Int32At(buffer + 9), 2);
        EXPECT_EQ(Int32At(buffer + 13), 4);
        EXPECT_EQ(Int32At(buffer + 17), 3);
        EXPECT_EQ(buffer[21] & 3, 1);            // current bank
        EXPECT_EQ((buffer[21] >> 2) & 3, 2);     // role
        EXPECT_EQ(buffer[22], 0x20);             // component id
        EXPECT_EQ(Int32At(buffer + 25 + 4), 1);  // component 1: 0x00010000, B = 1
        EXPECT_EQ(buffer[25 + 17], 0x21);
        for (size_t i = item.writtenEnd; i < sizeof(buffer); ++i) {
            ASSERT_EQ(buffer[i], 0xEE) << "byte " << i;
        }
        EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
        host_.Unplug(*target);
    }
}

TEST_F(CfuEndpointTest, AStatusCallbackCannotEndTheEndpointWhoseUpdateCallsIt) {
    auto target = Plug({});
    ASSERT_EQ(AddImage(kNewVersion, 1, 2), CFU_OK);
    const int handle = Open();
    g_closeResults.clear();
    ASSERT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &ClosingCallback), 0);
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_OK);
    EXPECT_EQ(g_closeResults, std::vector<int>({1, 1, 1}));  // 6, 7 and 100 percent
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);  // once the update has returned
}

TEST_F(CfuEndpointTest, AnUpdateSendsTheImagesItSelectedEvenWhenItsCallbackEmptiesTheList) {
    devsim::CfuTargetConfig config;
    config.offerAnswers = {devsim::CfuOfferAnswer::Accept};  // both images, one bank
    auto target = Plug(config);
    const auto payload = MakePayload(3);
    ASSERT_EQ(AddImageFiles(MakeOffer(kNewVersion, 1), payload), CFU_OK);
    ASSERT_EQ(AddImage(kNewVersion + 1, 1, 2), CFU_OK);
    const int handle = Open();
    g_emptyingResults.clear();
    ASSERT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &EmptyingCallback), 0);
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_OK);
    EXPECT_FALSE(g_emptyingResults.empty());
    EXPECT_EQ(target->OffersSeen(), 2);
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion + 1);
    // The emptied list is what the next update finds.
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_ERR_NO_IMAGE_FOR_BANK);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
}

TEST_F(CfuEndpointTest, AStatusCallbackCannotStartASecondUpdate) {
    auto target = Plug({});
    ASSERT_EQ(AddImage(kNewVersion, 1, 2), CFU_OK);
    const int handle = Open();
    g_nestedResults.clear();
    ASSERT_EQ(ZTQCFURegisterUpdateStatusCallback(handle, &NestingCallback), 0);
    EXPECT_EQ(ZTQCFUStartUpdate(handle), CFU_OK);
    // 6, 7 and 100 percent: each time the second update is refused and the endpoint stays.
    EXPECT_EQ(g_nestedResults,
              std::vector<int>({CFU_ERR_FAILED, 1, CFU_ERR_FAILED, 1, CFU_ERR_FAILED, 1}));
    EXPECT_EQ(target->OffersSeen(), 1);
    EXPECT_EQ(target->FirmwareVersion(), kNewVersion);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
}
