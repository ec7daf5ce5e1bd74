// The fault matrix over the keyboard page (ids 0:0, on its cable and through its receiver):
// every command the page sends to connect, read and write its settings window, its key table
// and macro block, its custom colour groups, its live light frame, host lighting and its power
// record, each met by every fault.

#include <json/value.h>

#include "FaultMatrix.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_model/LightEngine.h"
#include "platform/base/Folders.h"

namespace fault_matrix {
namespace {

constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\keyboarddevice.xml";
constexpr int kDeviceIndex = 4;
// Key A: page index 64, device position 68, light position 88 on the emulated keyboard.
constexpr int kKeyA = 64, kPositionA = 68, kLightA = 88;
constexpr int kColourGroup = 3;
constexpr size_t kCustomGroupByte = 25;  // of profile 0's settings window
constexpr size_t kColourGroupBytes = 512;

// A colour component of its own for every run, and what a full level makes of it.
uint8_t RoundColour(int round) { return static_cast<uint8_t>(10 + round % 200); }
uint8_t AtFullLevel(uint8_t component) { return static_cast<uint8_t>((component * 255) >> 8); }

// Media keys key A takes in turn (play/pause, next track): each run differs from the one before.
uint8_t MediaKey(int round) { return round % 2 == 0 ? 0xCD : 0xB5; }

using Param = std::tuple<bool, VendorFault>;

class KeyboardFaultMatrix : public FaultMatrixFixture, public ::testing::WithParamInterface<Param> {
protected:
    KeyboardFaultMatrix() {
        keyboard_ = std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0));
        // The keyboard keeps the colour group the page works on, so settings reads keep it too.
        keyboard_->Profile().at(kCustomGroupByte) = kColourGroup;
        UseDevice(Receiver() ? devsim::MakeKeyboardReceiverModel(keyboard_) : devsim::MakeKeyboardModel(keyboard_), 0, 4,
                  Receiver());
    }
    bool Receiver() const { return std::get<0>(GetParam()); }
    VendorFault Fault() const { return std::get<1>(GetParam()); }

    // The page connected as the device manager connects it, without its light thread.
    CTessaronKeyboardDevice& Page() {
        auto& page = BuildPage<CTessaronKeyboardDevice>(kLayout, L"keyboard", kDeviceIndex, 170, 170, 0);
        EXPECT_TRUE(Attach(page.CommandChannel()));
        page.InitDevicePage();
        page.ReadDeviceInfo();
        page.LoadSelectedProfile();
        int index = 0;
        EXPECT_EQ(page.ReadDeviceSettings(index), 1);
        page.RefreshFromProfile();
        EXPECT_EQ(page.GetLightSettings().customGroup, kColourGroup);
        return page;
    }

    uint8_t At(std::vector<uint8_t>& (devsim::VendorDevice::*area)(), size_t offset) {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        return ((*keyboard_).*area)().at(offset);
    }
    void Set(std::vector<uint8_t>& (devsim::VendorDevice::*area)(), size_t offset, uint8_t value) {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        ((*keyboard_).*area)().at(offset) = value;
    }
    std::string UserFolder(CTessaronKeyboardDevice& page) {
        return std::filesystem::relative(platform::PathFromWide(page.GetUserDataDir()), folder_.Root()).generic_string();
    }

    std::vector<Operation> Operations(CTessaronKeyboardDevice& page) {
        std::vector<Operation> ops;
        ops.push_back({"connect: information, key table and light positions", {}, false, false, false, nullptr,
                       [&page] {
                           page.ReadDeviceInfo();
                           return true;
                       },
                       [&page](int) { return page.Records().KeyPosition(kKeyA) == kPositionA; }});
        // The settings window of profile 0 starts at offset 0; its red is byte 6.
        ops.push_back({"settings read", {CMD_READ_PROFILE}, true, false, true,
                       [this](int round) { Set(&devsim::VendorDevice::Profile, 6, RoundColour(round)); },
                       [&page] {
                           int index = 0;
                           return page.ReadDeviceSettings(index) == 1;
                       },
                       [&page](int round) {
                           return page.GetLightSettings().red == RoundColour(round) &&
                                  page.ProfileData().GetLightInfo().red == RoundColour(round);
                       }});
        ops.push_back({"settings write", {CMD_WRITE_PROFILE}, true, true, false,
                       [&page](int round) {
                           LightInfo light = page.GetLightSettings();
                           light.red = RoundColour(round);
                           page.SetLightSettings(light);
                           page.SaveProfile();
                       },
                       [&page] { return page.SendDeviceSettings(0, 0, 1, 0, 0) == 1; },
                       [this](int round) { return At(&devsim::VendorDevice::Profile, 6) == RoundColour(round); }});
        ops.push_back({"key table write", {CMD_WRITE_KEYS}, true, true, false,
                       [&page](int round) {
                           std::vector<KeyListEntry> keys = page.GetKeyList();
                           keys.at(kKeyA).current.type = 0x30;
                           keys.at(kKeyA).current.value1 = MediaKey(round);
                           keys.at(kKeyA).current.value2 = 0;
                           page.SetKeyList(keys);
                           page.SaveProfile();
                       },
                       [&page] { return page.SendCurrentKeyList(0) == 1; },
                       [this](int round) {
                           return At(&devsim::VendorDevice::KeyTable, 3 * kPositionA) == 0x30 &&
                                  At(&devsim::VendorDevice::KeyTable, 3 * kPositionA + 1) == MediaKey(round);
                       }});
        // A failed block is told on the page's tip; the result stays 0 either way.
        ops.push_back({"macro block write", {CMD_WRITE_MACROS}, true, true, false,
                       [this, &page](int round) {
                           Json::Value config;
                           config["MacroInfo"][0]["Guid"] = "2024_05_06_07_08_09_000";
                           config["MacroInfo"][0]["MacroName"] = "Reload";
                           folder_.WriteJson(UserFolder(page) + "/macro.config", config);
                           Json::Value macro;
                           macro["Events"][0]["Action"] = "down";
                           macro["Events"][0]["Button"] = 4;
                           macro["Events"][0]["Delay"] = std::to_string(10 + round);
                           macro["Events"][0]["Type"] = 1;
                           folder_.WriteJson(UserFolder(page) + "/2024_05_06_07_08_09_000.mac", macro);
                       },
                       [this, &page] { return page.SendMacros({0}) == 0 && !TipShown(); },
                       [this](int round) {
                           // One entry: header 16, one offset, count and reserved, then the delay.
                           return At(&devsim::VendorDevice::MacroBlock, 22) == ((10 + round) & 0xFF) &&
                                  At(&devsim::VendorDevice::MacroBlock, 23) == (10 + round) >> 8;
                       }});
        // The user's colour for key A in the custom group, sent whole; a failed write is told on
        // the tip (the result stays 0).
        ops.push_back({"custom colour group write", {CMD_WRITE_KEY_COLORS}, true, true, false,
                       [&page](int round) {
                           std::vector<CustomLightColor> colours(170, CustomLightColor{});
                           colours[kKeyA] = {RoundColour(round), 1, 2, 255};
                           page.ProfileData().SetCustomLightColors(colours, kColourGroup);
                           page.SaveProfile();
                       },
                       [this, &page] { return page.SendCustomKeyColours() == 0 && !TipShown(); },
                       [this](int round) {
                           return At(&devsim::VendorDevice::KeyColours, kColourGroup * kColourGroupBytes + 3 * kLightA) ==
                                  AtFullLevel(RoundColour(round));
                       }});
        // The group read back from the keyboard into the page's profile (in custom mode the page
        // then sends the group again).
        ops.push_back({"custom colour group read", {CMD_READ_KEY_COLORS}, true, false, false,
                       [this](int round) {
                           readGreen_ = RoundColour(round);
                           Set(&devsim::VendorDevice::KeyColours, kColourGroup * kColourGroupBytes + 3 * kLightA + 1,
                               readGreen_);
                       },
                       [this, &page] {
                           page.ReadCustomKeyColours();
                           return page.ProfileData().GetCustomLightColors(kColourGroup, 170).at(kKeyA).green == readGreen_;
                       },
                       nullptr});
        // Host lighting on, then the music mode's live frame of key A's LED.
        ops.push_back({"light output on", {}, false, false, false, nullptr,
                       [&page] {
                           page.SetLightOutput(false);
                           page.SetLightOutput(true);
                           return true;
                       },
                       [this](int) {
                           std::lock_guard<std::mutex> lock(keyboard_->Lock());
                           return keyboard_->IsHostLightingOn();
                       }});
        ops.push_back({"live light frame", {}, false, false, false,
                       [&page](int round) {
                           LightInfo light = page.GetLightSettings();
                           light.mode = 29;
                           page.SetLightSettings(light);
                           page.Light().SetLedColor(kKeyA, LightEngine::PackEntry(RoundColour(round), 0, 0, 255));
                       },
                       [&page] {
                           page.OutputLightFrame();
                           return true;
                       },
                       [this](int round) {
                           return At(&devsim::VendorDevice::LightFrame, 3 * kLightA) == AtFullLevel(RoundColour(round));
                       }});
        ops.push_back({"power poll", {CMD_READ_POWER, CMD_RECEIVER_STATUS}, true, false, false,
                       [this](int round) { Set(&devsim::VendorDevice::Power, 4, static_cast<uint8_t>(round % 100)); },
                       [this, &page] {
                           const int before = main_.Count(WM_DEVICE_POWER_MSG);
                           page.QueryPowerState();
                           return main_.Count(WM_DEVICE_POWER_MSG) > before;
                       },
                       [this](int round) {
                           return !main_.messages.empty() &&
                                  main_.messages.back().wParam == static_cast<platform::ui::WPARAM>(round % 100);
                       }});
        return ops;
    }

    std::set<uint8_t> Coverage() const {
        std::set<uint8_t> commands = {CMD_BEGIN_SESSION, CMD_END_SESSION,     CMD_READ_DEVICE_INFO,  CMD_READ_PROFILE,
                                      CMD_WRITE_PROFILE, CMD_READ_DEFAULT_KEYS, CMD_READ_KEY_CODES,  CMD_WRITE_KEYS,
                                      CMD_WRITE_MACROS,  CMD_WRITE_KEY_COLORS, CMD_READ_KEY_COLORS,  CMD_HOST_LIGHTING,
                                      CMD_WRITE_LIGHT_FRAME, CMD_READ_POWER};
        if (Receiver()) {
            commands.insert(CMD_RECEIVER_STATUS);
        }
        return commands;
    }

    std::shared_ptr<devsim::VendorDevice> keyboard_;
    uint8_t readGreen_ = 0;
};

TEST_P(KeyboardFaultMatrix, EveryCommandMeetsTheFault) {
    CTessaronKeyboardDevice& page = Page();
    RunMatrix("keyboard", page, Operations(page), Fault(), Coverage());
}

INSTANTIATE_TEST_SUITE_P(Cells, KeyboardFaultMatrix,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(AllFaults())),
                         [](const auto& info) {
                             return LinkFaultName(std::get<0>(info.param), std::get<1>(info.param));
                         });

}  // namespace
}  // namespace fault_matrix
