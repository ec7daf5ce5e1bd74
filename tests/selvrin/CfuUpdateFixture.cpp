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
    WatchedTarget().reset();
    ZTQCFUDeInit();
    ZTQCFUAddImageStart();
    ZTQCFUAddImageStop();
    SetCfuMode(kCfuModeUninitialised);
    SetCfuUpdateConfig({});
}

DeviceConstraint CfuUpdateFixture::UpdaterConstraint() {
    DeviceConstraint constraint{};
    constraint.vendorId = 0x320F;
    constraint.productId = 0x2289;
    constraint.usagePage = 0xFF0B;
    constraint.usage = 0x0104;
    constraint.miFlag = 2;
    const struct {
        uint16_t usage;
        uint32_t type;
    } roles[] = {{0x62, kReportTypeFeature},
                 {0x8A, kReportTypeInput},
                 {0x66, kReportTypeInput},
                 {0x8E, kReportTypeOutput},
                 {0x61, kReportTypeOutput}};
    for (int i = 0; i < kEntryRoleCount; ++i) {
        constraint.entries[i].usage = roles[i].usage;
        constraint.entries[i].reportType = roles[i].type;
    }
    return constraint;
}

std::shared_ptr<devsim::CfuUpdateTarget> CfuUpdateFixture::Plug(devsim::CfuTargetConfig config) {
    auto target = std::make_shared<devsim::CfuUpdateTarget>(std::move(config));
    EXPECT_NE(host_.Plug(target), 0u);
    WatchedTarget() = target;
    return target;
}

int CfuUpdateFixture::AddImage(uint32_t version, int bank, size_t records) {
    return AddImageFiles(MakeOffer(version, bank), MakePayload(records));
}

int CfuUpdateFixture::AddImageFiles(const std::vector<uint8_t>& offer,
                                    const std::vector<uint8_t>& payload) {
    const std::string stem = "image" + std::to_string(imageCount_++);
    return ZTQCFUAddImage(folder_.Write(stem + ".offer.bin", offer).c_str(),
                          folder_.Write(stem + ".payload.bin", payload).c_str());
}

std::u16string CfuUpdateFixture::FindPath() {
    ZTQHIDSetDeviceConstraint(UpdaterConstraint());
    const int units = ZTQHIDGetDeviceEPPathListSize();
    if (units < 1) {
        return {};
    }
    std::vector<char16_t> list(static_cast<size_t>(units), u'\0');
    if (ZTQHIDGetDeviceEPPathList(list.data(), units) != 0) {
        return {};
    }
    return std::u16string(list.data());
}

int CfuUpdateFixture::RunUpdate() {
    const std::u16string path = FindPath();
    if (path.empty()) {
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
        const auto start = std::chrono::steady_clock::now();
        result = ZTQCFUStartUpdate(handle);
        lastUpdateTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    }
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
