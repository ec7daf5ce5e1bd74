// The fault matrix over the mouse page (0x2289, on its cable and through its 0x228A receiver):
// every command the page sends to connect, read and write its settings, its key table, its
// macro and recoil blocks and its power record, and through the receiver its link test and its
// active-stage read, each met by every fault.

#include <json/value.h>

#include "FaultMatrix.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_model/MouseProfileRecord.h"
#include "platform/base/Folders.h"

namespace fault_matrix {
namespace {

constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\mousedevice_Quenta.xml";
constexpr int kDeviceIndex = 3;

using page_test::Dpi;
using page_test::SetDpi;
// Media keys the left button takes in turn (play/pause, next track): each run differs from the
// one before.
uint8_t MediaKey(int round) { return round % 2 == 0 ? 0xCD : 0xB5; }
// A DPI value of its own for every run, within the sensor's range.
int RoundDpi(int round) { return 400 + 50 * (round % 400); }

using Param = std::tuple<bool, VendorFault>;

class MouseFaultMatrix : public FaultMatrixFixture, public ::testing::WithParamInterface<Param> {
protected:
    MouseFaultMatrix() {
        mouse_ = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
        UseDevice(Receiver() ? devsim::MakeReceiverModel(0x228A, 0x0110, mouse_) : devsim::MakeWiredMouseModel(mouse_),
                  Pid(), 4, Receiver());
    }
    bool Receiver() const { return std::get<0>(GetParam()); }
    VendorFault Fault() const { return std::get<1>(GetParam()); }
    uint16_t Pid() const { return Receiver() ? 0x228A : 0x2289; }

    // The page connected as the device manager connects it, without its light thread: only
    // the channel's own waits move the clock while an operation runs.
    CTessaronMouseDevice& Page() {
        auto& page = BuildPage<CTessaronMouseDevice>(kLayout, L"mouse", kDeviceIndex, 15, 11, Pid());
        EXPECT_TRUE(Attach(page.CommandChannel()));
        page.InitDevicePage();
        page.ReadDeviceInfo(0);
        page.LoadSelectedProfile();
        int index = 0;
        EXPECT_EQ(page.ReadDeviceSettings(index, 10), 1);
        page.RefreshFromProfile();
        return page;
    }

    // The active settings record in the mouse's memory.
    template <typename Change>
    void WithRecord(Change change) {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        std::vector<uint8_t>& area = mouse_->Profile();
        change(area.data() + static_cast<size_t>(area.at(0)) * kMouseProfileRecordBytes);
    }
    int RecordDpi(int stage) {
        int dpi = 0;
        WithRecord([&](uint8_t* r) { dpi = r[14 + 9 * stage + 2] | r[14 + 9 * stage + 3] << 8; });
        return dpi;
    }

    std::string UserFolder(CTessaronMouseDevice& page) {
        return std::filesystem::relative(platform::PathFromWide(page.GetUserDataDir()), folder_.Root()).generic_string();
    }
    // One event of its own delay per run, in the macro list's only macro or the first gun's
    // recoil file: the user's saved edit.
    Json::Value OneEvent(int round) {
        Json::Value events;
        events["Events"][0]["Action"] = "down";
        events["Events"][0]["Button"] = 21;
        events["Events"][0]["Delay"] = std::to_string(10 + round);
        events["Events"][0]["Type"] = 10;
        return events;
    }
    static bool BlockHasDelay(const std::vector<uint8_t>& block, int round) {
        // One entry: header 16, one offset, count and reserved, then the event's delay.
        const size_t at = 16 + 2 * (block.size() > 4 ? (block.at(4) | block.at(5) << 8) : 0) + 4;
        return block.size() > at + 1 && (block[at] | block[at + 1] << 8) == 10 + round;
    }

    std::vector<Operation> Operations(CTessaronMouseDevice& page) {
        std::vector<Operation> ops;
        ops.push_back({"connect: information and key tables",
                       {CMD_READ_DEVICE_INFO, CMD_READ_DEFAULT_KEYS, CMD_RECEIVER_STATUS},
                       false, false, false, nullptr, [&page] {
                           page.ReadDeviceInfo(0);
                           return true;
                       },
                       [&page](int) { return page.Records().GetKeyIndexMap().at(1) != 170; }});
        ops.push_back({"settings read", {CMD_READ_PROFILE, CMD_RECEIVER_STATUS}, true, false, true,
                       [this](int round) {
                           WithRecord([&](uint8_t* r) {
                               r[14 + 9 * 2 + 2] = r[14 + 9 * 2 + 4] = static_cast<uint8_t>(RoundDpi(round));
                               r[14 + 9 * 2 + 3] = r[14 + 9 * 2 + 5] = static_cast<uint8_t>(RoundDpi(round) >> 8);
                           });
                       },
                       [&page] {
                           int index = 0;
                           return page.ReadDeviceSettings(index, 10) == 1;
                       },
                       [&page](int round) {
                           return Dpi(page.GetDPIStages().at(2)) == RoundDpi(round) &&
                                  Dpi(page.ProfileData().GetDPIStages().at(2)) == RoundDpi(round);
                       }});
        ops.push_back({"settings write", {CMD_WRITE_PROFILE, CMD_RECEIVER_STATUS}, true, true, false,
                       [&page](int round) {
                           std::vector<DpiStage> stages = page.GetDPIStages();
                           SetDpi(stages.at(1), RoundDpi(round));
                           page.SetDPIStages(stages);
                           page.SaveProfile();
                       },
                       [&page] { return page.SendDeviceSettings(0, 0, 1, 0, 0) == 1; },
                       [this](int round) { return RecordDpi(1) == RoundDpi(round); }});
        ops.push_back({"key table write", {CMD_READ_DEVICE_INFO, CMD_WRITE_KEYS, CMD_RECEIVER_STATUS}, true, true, false,
                       [&page](int round) {
                           std::vector<KeyListEntry> keys = page.GetKeyList();
                           keys.at(1).current.type = 0x30;
                           keys.at(1).current.value1 = MediaKey(round);
                           keys.at(1).current.value2 = 0;
                           page.SetKeyList(keys);
                           page.SaveProfile();
                       },
                       [&page] { return page.SendCurrentKeyList(0) == 1; },
                       [this, &page](int round) {
                           const size_t at = static_cast<size_t>(page.Records().GetKeyIndexMap().at(1)) * 3;
                           std::lock_guard<std::mutex> lock(mouse_->Lock());
                           return mouse_->KeyTable().at(at) == 0x30 && mouse_->KeyTable().at(at + 1) == MediaKey(round);
                       }});
        // A block the mouse did not take (refused, or the link down) is told on the page's tip
        // and the result stays 0, so that the caller goes on to the key table; a link lost
        // while the block was built gives -1, which the main window tells.
        ops.push_back({"macro block write", {CMD_WRITE_MACROS, CMD_RECEIVER_STATUS}, true, true, false,
                       [this, &page](int round) {
                           Json::Value config;
                           config["MacroInfo"][0]["Guid"] = "2024_05_06_07_08_09_000";
                           config["MacroInfo"][0]["MacroName"] = "Reload";
                           folder_.WriteJson(UserFolder(page) + "/macro.config", config);
                           folder_.WriteJson(UserFolder(page) + "/2024_05_06_07_08_09_000.mac", OneEvent(round));
                       },
                       [this, &page] {
                           macroResult_ = page.SendMacros({0});
                           return macroResult_ == 0 && !TipShown();
                       },
                       [this](int round) {
                           std::lock_guard<std::mutex> lock(mouse_->Lock());
                           return BlockHasDelay(mouse_->MacroBlock(), round);
                       },
                       [this] { return TipShown() || macroResult_ == -1; }});
        ops.push_back({"recoil block write", {}, false, false, false,
                       [this, &page](int round) {
                           folder_.WriteJson(UserFolder(page) + "/ShootData_0.Shoot", OneEvent(round));
                       },
                       [&page] {
                           page.SendShootData();
                           return true;
                       },
                       [this](int round) {
                           std::lock_guard<std::mutex> lock(mouse_->Lock());
                           const std::vector<uint8_t>& block = mouse_->ShootBlock();
                           // Four entries: the first gun's event follows the header and offsets.
                           const size_t at = 16 + 2 * 4 + 4;
                           return block.size() > at + 1 && (block[at] | block[at + 1] << 8) == 10 + round;
                       }});
        ops.push_back({"power poll", {CMD_READ_POWER, CMD_RECEIVER_STATUS}, true, false, false,
                       [this](int round) {
                           std::lock_guard<std::mutex> lock(mouse_->Lock());
                           mouse_->Power().at(4) = static_cast<uint8_t>(round % 100);
                       },
                       [this, &page] {
                           const size_t before = main_.messages.size();
                           page.QueryPowerState();
                           return main_.Count(WM_DEVICE_POWER_MSG) > 0 && main_.messages.size() > before &&
                                  main_.messages.back().msg == WM_DEVICE_POWER_MSG;
                       },
                       [this](int round) {
                           return !main_.messages.empty() &&
                                  main_.messages.back().wParam == static_cast<platform::ui::WPARAM>(round % 100);
                       }});
        if (Receiver()) {
            // The receiver's sync request reads the active DPI stage alone.
            ops.push_back({"sync request: active stage", {CMD_READ_ACTIVE_STAGE}, true, false, true,
                           [this](int round) {
                               stage_ = round % 6;
                               WithRecord([&](uint8_t* r) { r[12] = static_cast<uint8_t>(stage_); });
                           },
                           [this, &page] {
                               // The mouse's stage is new in every run: it reaches the profile only
                               // with a read that went through.
                               page.OnDeviceSyncRequest();
                               return page.ProfileData().GetActiveStage() == stage_;
                           },
                           [&page](int round) { return page.ProfileData().GetActiveStage() == round % 6; }});
        }
        return ops;
    }

    std::set<uint8_t> Coverage() const {
        std::set<uint8_t> commands = {CMD_BEGIN_SESSION,     CMD_END_SESSION,  CMD_READ_DEVICE_INFO, CMD_READ_PROFILE,
                                      CMD_WRITE_PROFILE,     CMD_READ_DEFAULT_KEYS, CMD_READ_KEYS, CMD_WRITE_KEYS,
                                      CMD_WRITE_MACROS,      CMD_WRITE_SHOOT,  CMD_READ_POWER};
        if (Receiver()) {
            commands.insert({CMD_RECEIVER_STATUS, CMD_READ_ACTIVE_STAGE});
        }
        return commands;
    }

    std::shared_ptr<devsim::VendorDevice> mouse_;
    int stage_ = 0;
    int macroResult_ = 0;
};

TEST_P(MouseFaultMatrix, EveryCommandMeetsTheFault) {
    CTessaronMouseDevice& page = Page();
    RunMatrix("mouse", page, Operations(page), Fault(), Coverage());
}

INSTANTIATE_TEST_SUITE_P(Cells, MouseFaultMatrix, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(AllFaults())),
                         [](const auto& info) {
                             return LinkFaultName(std::get<0>(info.param), std::get<1>(info.param));
                         });

}  // namespace
}  // namespace fault_matrix
