/*
 * Drives one update through the library's exports and records what its status callback reports.
 * SetUp puts the library into mode 4096 with an empty image list, a test plugs a target and adds
 * images, and RunUpdate goes from finding the path to closing the handle. The callback has no
 * pointer to the fixture, so its records and the watched target live in function statics, which
 * outlast a test and have to be reset around it.
 */
#include "CfuUpdateFixture.h"

#include "selvrin/CfuSettings.h"

namespace cfutest {

void CfuUpdateFixture::SetUp() {
    Statuses().clear();
    PacketsSeenAtStatus().clear();
    ZTQCFUInit(4096);
    ZTQCFUSetUpdateConfig({1, 0, 0, 0});
    ASSERT_EQ(ZTQCFUAddImageStart(), CFU_OK);
    ASSERT_EQ(ZTQCFUAddImageStop(), CFU_OK);
}

void CfuUpdateFixture::TearDown() {
    // The static pointer would otherwise keep the target alive after the test.
    WatchedTarget().reset();
    ZTQCFUDeInit();
    ZTQCFUAddImageStart();
    ZTQCFUAddImageStop();
    SetCfuMode(kCfuModeUninitialised);
    SetCfuUpdateConfig({});
}

std::shared_ptr<devsim::CfuUpdateTarget> CfuUpdateFixture::Plug(devsim::CfuTargetConfig config) {
    auto target = std::make_shared<devsim::CfuUpdateTarget>(std::move(config));
    EXPECT_NE(host_.Plug(target), 0u);
    // Lets OnStatus read the packet count of the target plugged last.
    WatchedTarget() = target;
    return target;
}

int CfuUpdateFixture::AddImage(uint32_t version, int bank, size_t records) {
    return AddImageFiles(MakeOffer(version, bank), MakePayload(records));
}

int CfuUpdateFixture::AddImageFiles(const std::vector<uint8_t>& offer,
                                    const std::vector<uint8_t>& payload) {
    // The counter gives each image its own file names, so adding a second image does not overwrite
    // the first.
    const std::string stem = "image" + std::to_string(imageCount_++);
    return ZTQCFUAddImage(folder_.Write(stem + ".offer.bin", offer).c_str(),
                          folder_.Write(stem + ".payload.bin", payload).c_str());
}

int CfuUpdateFixture::RunUpdate() {
    const std::u16string path = FindUpdaterPath();
    if (path.empty()) {
        // The negative values belong to this fixture: -1 when no path is found, -2 when the open
        // fails. Neither leaves a handle to close.
        return -1;
    }
    ZTQCFUSetDeviceConfig(UpdaterConstraint(), 1);
    int handle = -1;
    if (ZTQCFUOpenEndPoint(path.c_str(), &handle) != 0) {
        return -2;
    }
    uint8_t description[7 * 145] = {};
    int result = ZTQCFUGetDeivceDescription(handle, description);
    if (result == 0) {
        result = ZTQCFURegisterUpdateStatusCallback(handle, &OnStatus);
    }
    if (result == 0) {
        // Only the start call is timed, on the real clock, even when a test overrides the platform
        // clock.
        const auto start = std::chrono::steady_clock::now();
        result = ZTQCFUStartUpdate(handle);
        lastUpdateTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    }
    // Runs after a failed step too, so the handle is closed, while `result` keeps the first
    // failure.
    EXPECT_EQ(ZTQCFUUnRegisterUpdateStatusCallback(handle), 0);
    EXPECT_EQ(ZTQCFUCloseEndPoint(handle), 0);
    return result;
}

std::vector<CfuUpdateStatus>& CfuUpdateFixture::Statuses() {
    static std::vector<CfuUpdateStatus> statuses;
    return statuses;
}

std::vector<int>& CfuUpdateFixture::PacketsSeenAtStatus() {
    static std::vector<int> seen;
    return seen;
}

std::shared_ptr<devsim::CfuUpdateTarget>& CfuUpdateFixture::WatchedTarget() {
    static std::shared_ptr<devsim::CfuUpdateTarget> target;
    return target;
}

void CfuUpdateFixture::OnStatus(int, CfuUpdateStatus status) {
    Statuses().push_back(status);
    // One entry per status, so both lists share their indexes; -1 stands for no watched target.
    PacketsSeenAtStatus().push_back(WatchedTarget() ? WatchedTarget()->ContentPacketsSeen() : -1);
}

std::vector<int> PercentRange(int from, int to) {
    std::vector<int> percents;
    for (int percent = from; percent <= to; ++percent) {
        percents.push_back(percent);
    }
    return percents;
}

std::vector<int> Percents(const std::vector<CfuUpdateStatus>& statuses) {
    std::vector<int> percents;
    for (const CfuUpdateStatus& status : statuses) {
        percents.push_back(status.percent);
    }
    return percents;
}

}  // namespace cfutest
