// The fault matrix over the mouse pad page (0x1004) and the headset page (0C76:1630), both on
// their cables: every command each page sends to connect, read and write its settings block
// and read its power record, each met by every fault.

#include "FaultMatrix.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "tests/ondrel/keyboard_headset/HeadsetPageFixture.h"

namespace fault_matrix {
namespace {

constexpr uint16_t kPadPid = 0x1004;
constexpr uint16_t kHeadsetPid = 0x1630;
// Both keep the block read from the active slot at a stride of 33 and written at offset 0
// (profile 0); red is byte 6 of the block.
constexpr size_t kReadStride = 33;
constexpr size_t kRedByte = 6;

uint8_t RoundColour(int round) { return static_cast<uint8_t>(10 + round % 200); }

// The operations both pages share: their settings block and their power record.
template <typename Page>
std::vector<Operation> BlockOperations(Page& page, devsim::VendorDevice& device, std::function<uint8_t()> pageRed,
                                       page_test::MessageWindow& main) {
    auto setDevice = [&device](size_t offset, uint8_t value) {
        std::lock_guard<std::mutex> lock(device.Lock());
        device.Profile().at(offset) = value;
    };
    auto atDevice = [&device](size_t offset) {
        std::lock_guard<std::mutex> lock(device.Lock());
        return device.Profile().at(offset);
    };
    std::vector<Operation> ops;
    ops.push_back({"settings read", {CMD_READ_PROFILE}, true, false, false,
                   [=](int round) { setDevice(atDevice(0) * kReadStride + kRedByte, RoundColour(round)); },
                   [&page] {
                       int index = 0;
                       return page.ReadDeviceSettings(index) == 1;
                   },
                   [pageRed](int round) { return pageRed() == RoundColour(round); }});
    ops.push_back({"settings write", {CMD_WRITE_PROFILE}, true, false, false,
                   [&page](int round) {
                       LightInfo light = page.GetLightSettings();
                       light.red = RoundColour(round);
                       page.SetLightSettings(light);
                       page.ApplyLightSettings();
                       page.SaveProfile();
                   },
                   [&page] { return page.SendDeviceSettings(0, 0, 0, 0, 0) == 1; },
                   [=](int round) { return atDevice(kRedByte) == RoundColour(round); }});
    ops.push_back({"power poll", {CMD_READ_POWER}, true, false, false,
                   [&device](int round) {
                       std::lock_guard<std::mutex> lock(device.Lock());
                       device.Power().at(4) = static_cast<uint8_t>(round % 100);
                   },
                   [&page, &main] {
                       const int before = main.Count(WM_DEVICE_POWER_MSG);
                       page.QueryPowerState();
                       return main.Count(WM_DEVICE_POWER_MSG) > before;
                   },
                   [&main](int round) {
                       return !main.messages.empty() &&
                              main.messages.back().wParam == static_cast<platform::ui::WPARAM>(round % 100);
                   }});
    return ops;
}

class PadFaultMatrix : public FaultMatrixFixture, public ::testing::WithParamInterface<VendorFault> {
protected:
    PadFaultMatrix() {
        pad_ = std::make_shared<devsim::VendorDevice>(devsim::MousePadSetup());
        UseDevice(devsim::MakeMousePadModel(pad_), kPadPid, 2, false);
    }
    std::shared_ptr<devsim::VendorDevice> pad_;
};

TEST_P(PadFaultMatrix, EveryCommandMeetsTheFault) {
    auto& page = BuildPage<CTessaronMousePadDevice>(L"XML\\DeviceXml\\mousepaddevice.xml", L"MousePad", 5, 15, 0, kPadPid);
    ASSERT_TRUE(Attach(page.CommandChannel()));
    page.InitDevicePage();
    page.ReadDeviceInfo(0);
    page.LoadSelectedProfile();
    page.RefreshFromProfile();
    std::vector<Operation> ops = BlockOperations(page, *pad_, [&page] { return page.GetSettingsBlock()[kRedByte]; }, main_);
    // The pad's page tells of a write the pad did not take.
    ops[1].showsTip = true;
    ops.insert(ops.begin(), Operation{"connect: information", {}, false, false, false, nullptr, [&page] {
                                          page.ReadDeviceInfo(0);
                                          return true;
                                      },
                                      nullptr});
    RunMatrix("pad", page, ops, GetParam(),
              {CMD_BEGIN_SESSION, CMD_END_SESSION, CMD_READ_DEVICE_INFO, CMD_READ_PROFILE, CMD_WRITE_PROFILE,
               CMD_READ_POWER});
}

INSTANTIATE_TEST_SUITE_P(Cells, PadFaultMatrix, ::testing::ValuesIn(AllFaults()),
                         [](const auto& info) { return LinkFaultName(false, info.param); });

// The headset page with our audio library beside it, as HeadsetPageFixture stages it; the
// matrix runs on the headset that fixture plugs in.
class HeadsetFaultMatrix : public FaultMatrixOn<headset_test::HeadsetPageFixture>,
                           public ::testing::WithParamInterface<VendorFault> {
protected:
    HeadsetFaultMatrix() { UseDevice(model_, kHeadsetPid, 2, false); }
};

TEST_P(HeadsetFaultMatrix, EveryCommandMeetsTheFault) {
    CTessaronHS6533Device& page = Page();
    page.LoadSelectedProfile();
    page.RefreshFromProfile();
    RunMatrix("headset", page,
              BlockOperations(page, *headset_, [&page] { return page.GetSettings()[kRedByte]; }, main_), GetParam(),
              {CMD_BEGIN_SESSION, CMD_END_SESSION, CMD_READ_PROFILE, CMD_WRITE_PROFILE, CMD_READ_POWER});
}

INSTANTIATE_TEST_SUITE_P(Cells, HeadsetFaultMatrix, ::testing::ValuesIn(AllFaults()),
                         [](const auto& info) { return LinkFaultName(false, info.param); });

}  // namespace
}  // namespace fault_matrix
