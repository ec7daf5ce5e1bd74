// The keyboard page against the emulated keyboard (ids 0:0), on its cable and through its
// receiver: the records it writes byte for byte, every keyboard setting in the profile file and
// in the keyboard's memory and back on a rebuilt page, the custom colour groups, the macro block
// at the keyboard's capacity, and the refusals (tables that cannot be read, a write refused).
//
// Device positions below come from the emulated keyboard's factory order: key A (page index 64)
// sits at device position 68, B (89) at 85, C (87) at 87, Esc (0) at 6; the emulated light
// position of device key k is 5k mod 126, so A lights position 88 and B position 47.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "../device_model/DevicePageFixture.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"
#include "tests/platform/base/YieldUntil.h"

namespace page_test {
namespace {

constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\keyboarddevice.xml";
constexpr int kDeviceIndex = 4;
constexpr int kKeyA = 64, kKeyB = 89, kKeyC = 87, kKeyEsc = 0;
constexpr int kPositionA = 68, kPositionB = 85, kPositionC = 87, kPositionEsc = 6;
constexpr int kLightA = 88, kLightB = 47;
// The keyboard's input reports come on the consumer collection of its interface 1.
constexpr uint16_t kConsumerCollection = 3;
// What an input thread says of every report it decodes, before it acts on the code.
constexpr const char* kReportTrace = "接收到自动添加设备的同步信息要求  TEST";

class KeyboardPageTest : public DevicePageFixture, public ::testing::WithParamInterface<bool> {
public:
    // The setting cases look at the rebuilt page through these.
    using DevicePageFixture::FindIn;
    bool Selected(CTessaronKeyboardDevice& page, const std::wstring& name) {
        auto* option = FindIn<COptionUI>(page, name);
        return option && option->IsSelected();
    }

protected:
    KeyboardPageTest() {
        keyboard_ = std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0));
        model_ = Receiver() ? devsim::MakeKeyboardReceiverModel(keyboard_) : devsim::MakeKeyboardModel(keyboard_);
        host_.Plug(model_);
    }

    bool Receiver() const { return GetParam(); }

    // A page of the plugged keyboard with its command channel open; connected when asked.
    CTessaronKeyboardDevice& Page(bool connect = true) {
        auto& page = BuildPage<CTessaronKeyboardDevice>(kLayout, L"keyboard", kDeviceIndex, 170, 170, 0);
        EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(0), Receiver()));
        page.InitDevicePage();
        if (connect) {
            page.OnDeviceConnected();
        }
        return page;
    }

    // A page of the same keyboard built from the profile alone.
    CTessaronKeyboardDevice& RebuiltPage() {
        CloseWindows();
        auto& page = Page(false);
        page.ReadDeviceInfo();
        page.LoadSelectedProfile();
        page.RefreshFromProfile();
        return page;
    }

    std::vector<uint8_t> Area(std::vector<uint8_t>& (devsim::VendorDevice::*area)(), size_t offset, size_t length) {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        const std::vector<uint8_t>& bytes = ((*keyboard_).*area)();
        return std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }
    std::vector<uint8_t> KeyTriple(int position) {
        return Area(&devsim::VendorDevice::KeyTable, static_cast<size_t>(3 * position), 3);
    }

    std::unique_ptr<CKeyboardProfiledata> ProfileFile(CTessaronKeyboardDevice& page) {
        auto data = std::make_unique<CKeyboardProfiledata>();
        data->SetDefaultProfilePath(page.GetDefaultProfilePath());
        data->SetDeviceIndex(0);
        data->LoadDeviceSection(page.GetProfilePath());
        return data;
    }

    // The user-data folder of the page, relative to the test folder.
    std::string UserFolder(CTessaronKeyboardDevice& page) {
        const std::filesystem::path userData = platform::PathFromWide(page.GetUserDataDir());
        return std::filesystem::relative(userData, folder_.Root()).generic_string();
    }
    // `count` macros in "macro.config", macro i in the time-id file of second i, with the
    // given numbers of key events (missing: none).
    void WriteMacros(CTessaronKeyboardDevice& page, int count, const std::map<int, int>& events) {
        Json::Value config;
        for (int i = 0; i < count; ++i) {
            const std::string guid = "2024_05_06_07_08_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_000";
            config["MacroInfo"][i]["Guid"] = guid;
            config["MacroInfo"][i]["MacroName"] = "macro " + std::to_string(i);
            Json::Value macro;
            macro["Events"] = Json::Value(Json::arrayValue);
            const auto found = events.find(i);
            for (int e = 0; found != events.end() && e < found->second; ++e) {
                Json::Value event;
                event["Action"] = e % 2 == 0 ? "down" : "up";
                event["Button"] = 4 + i;
                event["Delay"] = "40";
                event["Type"] = 10;
                macro["Events"].append(event);
            }
            folder_.WriteJson(UserFolder(page) + "/" + guid + ".mac", macro);
        }
        folder_.WriteJson(UserFolder(page) + "/macro.config", config);
    }


    // The input interface of the plugged keyboard: kind 1 on its cable, kind 9 through its
    // receiver.
    int InputKind() const {
        return Receiver() ? CTessaronKeyboardDevice::kInputReceiverLink : CTessaronKeyboardDevice::kInputCable;
    }
    static std::wstring InputPath() { return FindCollectionPath(0, kConsumerCollection); }
    // Sends the reports, then one of a code nothing answers, and waits until the input thread
    // has read that one: a thread handles each report whole before it reads the next.
    void SendReports(platform::ScopedDebugCapture& debug, const std::vector<std::string>& reports) {
        std::string error;
        for (const std::string& report : reports) {
            ASSERT_TRUE(model_->SendUnaskedReport(report, error)) << error;
        }
        ASSERT_TRUE(model_->SendUnaskedReport("code:0x700", error)) << error;
        sentReports_ += static_cast<int>(reports.size()) + 1;
        for (;;) {
            const std::vector<std::string> texts = debug.Texts();
            if (std::count(texts.begin(), texts.end(), kReportTrace) >= sentReports_) {
                break;
            }
            std::this_thread::yield();
        }
    }

    std::shared_ptr<devsim::VendorDevice> keyboard_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
    int sentReports_ = 0;
};

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, KeyboardPageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

TEST_P(KeyboardPageTest, ConnectionFindsEveryDrawnKeyAndItsLightPosition) {
    CTessaronKeyboardDevice& page = Page();
    const CKeyboardDeviceRecords& records = page.Records();
    EXPECT_EQ(records.KeyPositionCount(), 126);
    const struct {
        int key, position, light;
    } cases[] = {{kKeyA, kPositionA, kLightA}, {kKeyB, kPositionB, kLightB}, {kKeyC, kPositionC, 57},
                 {kKeyEsc, kPositionEsc, 30}, {110, 106, 26}};
    for (const auto& c : cases) {
        EXPECT_EQ(records.KeyPosition(c.key), c.position) << c.key;
        EXPECT_EQ(records.LightPosition(c.key), c.light) << c.key;
    }
    // The empty rows (no key drawn, and every row from 126 on) take the first device position
    // without a function.
    for (int empty : {18, 104, 126, 169}) {
        EXPECT_EQ(records.KeyPosition(empty), 14) << empty;
    }
    // An index outside the 170 LEDs has none.
    EXPECT_EQ(records.KeyPosition(170), CKeyboardDeviceRecords::kNoEntry);
    EXPECT_EQ(records.LightPosition(-1), CKeyboardDeviceRecords::kNoEntry);
    // The page filed a key button at every drawn key and an LED button at every LED.
    int keys = 0, leds = 0;
    for (auto* b : page.KeyButtons()) keys += b != nullptr;
    for (auto* b : page.LedButtons()) leds += b != nullptr;
    EXPECT_EQ(keys, 122);
    EXPECT_EQ(leds, 170);
}

TEST_P(KeyboardPageTest, TablesThatCannotBeReadChangeNoMap) {
    CTessaronKeyboardDevice& page = Page();
    // A refused default-table read on the next connection keeps the maps of the last one.
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Add({devsim::VendorFault::StatusFE, 0x07, 0, 1}); });
    EXPECT_FALSE(page.Records().ReadDeviceInfo());
    EXPECT_EQ(page.Records().KeyPosition(kKeyA), kPositionA);
    // A keyboard claiming more key positions than a table holds is refused the same way.
    {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        keyboard_->DeviceInfo()[5] = 171;
        keyboard_->DefaultKeys()[3 * kPositionA + 2] = 0x05;  // would move A if it were read
    }
    EXPECT_FALSE(page.Records().ReadDeviceInfo());
    EXPECT_EQ(page.Records().KeyPosition(kKeyA), kPositionA);
    EXPECT_EQ(page.Records().KeyPositionCount(), 170) << "blocks stay within 512 bytes";
}

TEST_P(KeyboardPageTest, TheSettingsRecordIsWrittenByteForByte) {
    {
        // Bytes the keyboard keeps for itself go back as they were; byte 16 goes back cleared.
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        std::vector<uint8_t>& area = keyboard_->Profile();
        area[9] = 0x99;
        area[16] = 0x66;
        area[17] = 0x77;
        area[23] = 0x23;
        area[33] = 0x33;
    }
    CTessaronKeyboardDevice& page = Page();
    LightInfo light = page.GetLightSettings();
    light.mode = 6;
    light.brightness = 3;
    light.speed = 1;
    light.direction = 1;
    light.multiColor = 0;
    light.red = 0x12;
    light.green = 0x34;
    light.blue = 0x56;
    light.zzccMode = 2;
    light.customGroup = 5;
    page.SetLightSettings(light);
    page.SetSystemStages({7, 2, 1, 3, 1, 1});  // repeat, delay, 6-key, polling, W, Win
    page.SaveProfile();
    EXPECT_EQ(page.SendDeviceSettings(0, 0, 1, 1920, 1080), 1);

    std::vector<uint8_t> expected(34, 0);
    expected[1] = 6;     // the mode's code (the keyboard's codes are the mode numbers)
    expected[2] = 3;
    expected[3] = 4 - 1; // speed 1
    expected[4] = 1;
    expected[6] = 0x12;
    expected[7] = 0x34;
    expected[8] = 0x56;
    expected[9] = 0x99;
    expected[17] = 0x77;
    expected[18] = 2;
    expected[19] = 1;    // WFlag
    expected[20] = 1;    // Key6Flag
    expected[21] = 1;    // WinFlag
    expected[22] = 3;    // polling rate
    expected[23] = 0x23;
    expected[25] = 5;
    expected[33] = 0x33;
    EXPECT_EQ(Area(&devsim::VendorDevice::Profile, 0, 34), expected);

    // The music modes leave the keyboard showing what the page sends.
    light.mode = 29;
    page.SetLightSettings(light);
    page.SendDeviceSettings(0, 0, 1, 1920, 1080);
    EXPECT_EQ(Area(&devsim::VendorDevice::Profile, 1, 1)[0], CKeyboardDeviceRecords::kHostModeCode);
}

TEST_P(KeyboardPageTest, ASettingsReadTakesTheActiveProfilesWindow) {
    CTessaronKeyboardDevice& page = Page();
    LightInfo light = page.GetLightSettings();
    light.mode = 29;
    page.SetLightSettings(light);
    {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        std::vector<uint8_t>& area = keyboard_->Profile();
        area[0] = 2;             // profile 2 is active: its window starts at 66
        area[66 + 1] = 0xFE;     // the keyboard shows the page's frames
        area[66 + 3] = 3;        // speed 1
        area[66 + 19] = 1;       // WFlag
        area[66 + 22] = 4;       // polling rate: never taken from the keyboard
        area[66 + 25] = 6;
    }
    int active = -1;
    EXPECT_EQ(page.ReadDeviceSettings(active), 1);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(page.GetLightSettings().mode, 29) << "0xFE keeps the page's mode";
    EXPECT_EQ(page.GetLightSettings().speed, 1);
    EXPECT_EQ(page.GetLightSettings().customGroup, 6);
    EXPECT_EQ(page.Records().SettingsRecord()[0], 2) << "byte 0 is the active profile";
    EXPECT_EQ(page.GetSystemStages().wFlag, 1);
    EXPECT_EQ(page.GetSystemStages().pollingRate, 0);
    EXPECT_EQ(ProfileFile(page)->GetSystemStages().wFlag, 1);

    // A read that fails changes nothing the page or the profile holds, and says so.
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Add({devsim::VendorFault::StatusFF, 0x05, 1, 1}); });
    {
        std::lock_guard<std::mutex> lock(keyboard_->Lock());
        keyboard_->Profile()[66 + 19] = 0;
    }
    EXPECT_EQ(page.ReadDeviceSettings(active), 0);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(page.GetSystemStages().wFlag, 1);
    EXPECT_EQ(ProfileFile(page)->GetSystemStages().wFlag, 1);
}

TEST_P(KeyboardPageTest, KeyTableRenumbersMacrosAndTheMacroBlockFollowsTheSameOrder) {
    CTessaronKeyboardDevice& page = Page();
    WriteMacros(page, 6, {{5, 3}, {2, 1}});
    std::vector<KeyListEntry> keys = page.GetKeyList();
    ASSERT_GE(keys.size(), 126u);
    const auto assign = [&](int key, uint8_t type, uint8_t macro, uint8_t mode) {
        keys[static_cast<size_t>(key)].current.type = type;
        keys[static_cast<size_t>(key)].current.value1 = macro;
        keys[static_cast<size_t>(key)].current.value2 = mode;
    };
    assign(kKeyA, 0x70, 5, 1);
    assign(kKeyB, 0x70, 5, 1);
    assign(kKeyC, 0x71, 2, 3);
    assign(kKeyEsc, 0x70, 9, 1);  // a macro that no longer exists
    page.SetKeyList(keys);
    page.SaveProfile();
    EXPECT_EQ(page.GetMacroList(), (std::vector<int>{5, 2}));
    EXPECT_EQ(page.SendMacros(page.GetMacroList()), 0);
    EXPECT_EQ(page.SendCurrentKeyList(0), 1);

    EXPECT_EQ(KeyTriple(kPositionA), (std::vector<uint8_t>{0x70, 0, 1}));
    EXPECT_EQ(KeyTriple(kPositionB), (std::vector<uint8_t>{0x70, 0, 1}));
    EXPECT_EQ(KeyTriple(kPositionC), (std::vector<uint8_t>{0x71, 1, 3}));
    EXPECT_EQ(KeyTriple(kPositionEsc), (std::vector<uint8_t>{0x20, 0, 0x29})) << "its factory function";
    EXPECT_EQ(page.GetKeyList()[kKeyEsc].current.value1, 9) << "the profile keeps the key as it is";

    // 16 header bytes, two offsets, macro 5 (three events) at 20, macro 2 (one event) at 36.
    const std::vector<uint8_t> block = Area(&devsim::VendorDevice::MacroBlock, 0, 44);
    const std::vector<uint8_t> expected = {
        0xAA, 0x55, 44, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
        20, 0, 36, 0,                                           // offsets
        3, 0, 0, 0, 40, 0, 0x8A, 9, 40, 0, 0x0A, 9, 40, 0, 0x8A, 9,  // macro 5
        1, 0, 0, 0, 40, 0, 0x8A, 6};                            // macro 2
    EXPECT_EQ(block, expected);
}

TEST_P(KeyboardPageTest, TheMacroBlockFitsTheKeyboardsCapacityExactlyAndNotTwoBytesMore) {
    CTessaronKeyboardDevice& page = Page();
    // Capacity 4 x 128 = 512 bytes. Two macros of 60 and 61 events: 16 + 12 + 4 x 121 = 512.
    WriteMacros(page, 3, {{0, 60}, {1, 61}, {2, 123}});
    EXPECT_EQ(page.SendMacros({0, 1}), 0);
    EXPECT_EQ(Area(&devsim::VendorDevice::MacroBlock, 2, 2), (std::vector<uint8_t>{0x00, 0x02}));
    // One macro of 123 events: 16 + 6 + 492 = 514, the smallest block over the capacity (a block
    // grows in steps of two bytes): refused with ((514 - 512) >> 2) + 1, and nothing is sent.
    EXPECT_EQ(page.SendMacros({2}), 1);
    EXPECT_EQ(Area(&devsim::VendorDevice::MacroBlock, 2, 2), (std::vector<uint8_t>{0x00, 0x02}));
    // 130 events: 542 bytes, eight events too many.
    WriteMacros(page, 1, {{0, 130}});
    EXPECT_EQ(page.SendMacros({0}), 8);
}

TEST_P(KeyboardPageTest, CustomColoursGoToTheGroupScaledByEachKeysLevel) {
    CTessaronKeyboardDevice& page = Page();
    LightInfo light = page.GetLightSettings();
    light.customGroup = 3;
    page.SetLightSettings(light);
    std::vector<CustomLightColor> colours(170, CustomLightColor{});
    colours[kKeyA] = {200, 100, 50, 255};
    colours[kKeyB] = {200, 100, 50, 128};
    page.ProfileData().SetCustomLightColors(colours, 3);
    EXPECT_EQ(page.SendCustomKeyColours(), 0);
    const size_t group = 3 * 512;
    EXPECT_EQ(Area(&devsim::VendorDevice::KeyColours, group + 3 * kLightA, 3), (std::vector<uint8_t>{199, 99, 49}));
    EXPECT_EQ(Area(&devsim::VendorDevice::KeyColours, group + 3 * kLightB, 3), (std::vector<uint8_t>{100, 50, 25}));
    EXPECT_EQ(Area(&devsim::VendorDevice::KeyColours, 2 * 512 + 3 * kLightA, 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_P(KeyboardPageTest, APaintedKeyLandsInTheProfileAndTheKeyboardsGroupOnlyInCustomMode) {
    CTessaronKeyboardDevice& page = Page();
    LightInfo light = page.GetLightSettings();
    light.mode = 5;
    light.red = 10;
    light.green = 20;
    light.blue = 30;
    light.customGroup = 2;
    page.SetLightSettings(light);
    page.SetCustomGroup(2);
    // The light thread's frames would change the LEDs under the test.
    page.StopLightThread();
    const uint32_t before = page.Light().GetLedColor(kKeyA);
    page.SetCustomKeyColour(kKeyA);
    EXPECT_EQ(page.Light().GetLedColor(kKeyA), before) << "mode 5 paints nothing";
    EXPECT_EQ(Area(&devsim::VendorDevice::KeyColours, 2 * 512 + 3 * kLightA, 3), (std::vector<uint8_t>{0, 0, 0}));

    light.mode = CTessaronKeyboardDevice::kCustomColourMode;
    page.SetLightSettings(light);
    page.SetCustomKeyColour(kKeyA);
    page.SetCustomKeyColour(170);  // no such LED: nothing
    EXPECT_EQ(page.Light().GetLedColor(kKeyA) & 0xFFFFFF, 0x1E140Au);
    EXPECT_EQ(Area(&devsim::VendorDevice::KeyColours, 2 * 512 + 3 * kLightA, 3), (std::vector<uint8_t>{10, 20, 30}));
    const auto stored = ProfileFile(page)->GetCustomLightColors(2, 170);
    ASSERT_EQ(stored.size(), 170u);
    EXPECT_EQ(stored[kKeyA].red, 10);
    EXPECT_EQ(stored[kKeyA].blue, 30);

    // A group the light control does not offer selects nothing.
    page.SetCustomGroup(8);
    page.SetCustomGroup(-1);
    EXPECT_EQ(page.GetLightControl()->GetCustomModeSel(), 2);
    EXPECT_EQ(ProfileFile(page)->GetCustomLightGroup(), 2);
}

// One keyboard setting as the main window changes it: the page's setter, then the save and the
// write; where it shows in the keyboard's record (byte, value; -1: not sent) and on a rebuilt page.
struct SettingCase {
    const char* name;
    std::function<void(CTessaronKeyboardDevice&)> change;
    int recordByte;
    int recordValue;
    std::function<bool(KeyboardPageTest&, CTessaronKeyboardDevice&)> shown;
};

TEST_P(KeyboardPageTest, EverySettingLandsInTheProfileAndTheKeyboardAndShowsOnARebuiltPage) {
    const auto stages = [](auto change) {
        return [change](CTessaronKeyboardDevice& page) {
            KeyboardSystemSettings s = page.GetSystemStages();
            change(s);
            page.SetSystemStages(s);
        };
    };
    const auto lightChange = [](auto change) {
        return [change](CTessaronKeyboardDevice& page) {
            LightInfo info = page.GetLightSettings();
            change(info);
            page.SetLightSettings(info);
        };
    };
    const SettingCase cases[] = {
        {"polling rate", stages([](auto& s) { s.pollingRate = 2; }), 22, 2,
         [](auto& t, auto& p) { return t.Selected(p, L"polling_rate_option_2"); }},
        {"win lock", stages([](auto& s) { s.winFlag = 1; }), 21, 1,
         [](auto& t, auto& p) { return t.Selected(p, L"winlockflag_option"); }},
        {"W flag", stages([](auto& s) { s.wFlag = 1; }), 19, 1,
         [](auto& t, auto& p) { return t.Selected(p, L"wflag_option"); }},
        {"6-key flag", stages([](auto& s) { s.key6Flag = 1; }), 20, 1,
         [](auto& t, auto& p) { return t.Selected(p, L"6flag_option"); }},
        {"repeat rate", stages([](auto& s) { s.repeat = 17; }), -1, 0,
         [](auto& t, auto& p) { return t.template FindIn<CSliderUI>(p, L"repeat_rate_slider")->GetValue() == 17; }},
        {"repeat delay", stages([](auto& s) { s.repeatDelay = 2; }), -1, 0,
         [](auto& t, auto& p) {
             return t.Selected(p, L"repeat_delay_check_2") &&
                    t.template FindIn<CControlUI>(p, L"repeat_delay_time_label1")->GetText() ==
                        L"Delay before a key repeats: 750ms";
         }},
        {"light mode", lightChange([](auto& i) { i.mode = 12; }), 1, 12,
         [](auto&, auto& p) { return p.GetLightControl()->GetModeSel() == 12; }},
        {"brightness", lightChange([](auto& i) { i.brightness = 1; }), 2, 1,
         [](auto&, auto& p) { return p.GetLightControl()->GetBrightness() == 1; }},
        {"speed", lightChange([](auto& i) { i.speed = 4; }), 3, 0,
         [](auto&, auto& p) { return p.GetLightControl()->GetSpeed() == 4; }},
        {"colour", lightChange([](auto& i) { i.red = 1; i.green = 2; i.blue = 3; i.multiColor = 0; }), 7, 2,
         [](auto&, auto& p) { return p.GetLightSettings().green == 2; }},
        {"custom group", [](CTessaronKeyboardDevice& p) {
             p.SetCustomGroup(4);
             LightInfo info = p.GetLightSettings();
             info.customGroup = 4;
             p.SetLightSettings(info);
         }, 25, 4, [](auto&, auto& p) { return p.GetLightControl()->GetCustomModeSel() == 4; }},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaronKeyboardDevice& page = Page();
        c.change(page);
        page.SaveProfile();
        page.SendDeviceSettings(0, 0, 1, 1920, 1080);
        if (c.recordByte >= 0) {
            EXPECT_EQ(Area(&devsim::VendorDevice::Profile, static_cast<size_t>(c.recordByte), 1)[0], c.recordValue);
        }
        const KeyboardSystemSettings chosen = page.GetSystemStages();
        const LightInfo chosenLight = page.GetLightSettings();
        const auto file = ProfileFile(page);
        const KeyboardSystemSettings stored = file->GetSystemStages();
        const LightInfo storedLight = file->GetLightInfo();
        EXPECT_EQ(std::memcmp(&stored, &chosen, sizeof stored), 0);
        EXPECT_EQ(storedLight.mode, chosenLight.mode);
        EXPECT_EQ(storedLight.brightness, chosenLight.brightness);
        EXPECT_EQ(storedLight.speed, chosenLight.speed);
        EXPECT_EQ(storedLight.green, chosenLight.green);
        EXPECT_EQ(storedLight.customGroup, chosenLight.customGroup);
        CTessaronKeyboardDevice& rebuilt = RebuiltPage();
        EXPECT_TRUE(c.shown(*this, rebuilt));
        CloseWindows();
    }
}

TEST_P(KeyboardPageTest, ARefusedWriteIsShownAndTheProfileKeepsTheUsersChoice) {
    CTessaronKeyboardDevice& page = Page();
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Add({devsim::VendorFault::StatusFF, 0x06, 0, -1}); });
    KeyboardSystemSettings stages = page.GetSystemStages();
    stages.pollingRate = 3;
    page.SetSystemStages(stages);
    page.SaveProfile();
    EXPECT_EQ(page.SendDeviceSettings(0, 0, 1, 1920, 1080), -102) << "the refusal's status";
    EXPECT_TRUE(FindIn<CControlUI>(page, L"device_tishi_info")->IsVisible());
    EXPECT_EQ(ProfileFile(page)->GetSystemStages().pollingRate, 3);
    EXPECT_EQ(page.GetSystemStages().pollingRate, 3);
}

// A macro block the keyboard does not take leaves the result 0, so the caller goes on to send the
// key list and save the profile; the page shows the failed write, also after the key list went
// through, until a block is taken.
TEST_P(KeyboardPageTest, ARefusedMacroBlockIsShownAndTheCallerStillSavesTheKeys) {
    CTessaronKeyboardDevice& page = Page();
    WriteMacros(page, 1, {{0, 2}});
    auto* tip = FindIn<CControlUI>(page, L"device_tishi_info");
    ASSERT_NE(tip, nullptr);
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Add({devsim::VendorFault::StatusFF, 0x15, 0, 1}); });
    EXPECT_EQ(page.SendMacros({0}), 0);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(page.SendCurrentKeyList(0), 1);
    EXPECT_TRUE(tip->IsVisible()) << "the keys went through, the macros did not";
    // 16 header bytes, one offset, the macro's count word and two reserved bytes, two events: 30.
    EXPECT_EQ(page.SendMacros({0}), 0);
    EXPECT_EQ(Area(&devsim::VendorDevice::MacroBlock, 2, 2), (std::vector<uint8_t>{30, 0}));
    EXPECT_EQ(page.SendCurrentKeyList(0), 1);
    EXPECT_FALSE(tip->IsVisible());
}

// Key events come from the keyboard's input interface of kind 1 (its cable) and reach the light
// effects there; through its receiver (kind 9) they do nothing. Key A (device position 68, code
// 0x544 pressed, 0x644 released) is LED 64, at column 2, row 3 of the key grid. A ripple ring at
// distance d lights d frames after the key; each frame of a ripple fades a light 255, 215, 175,
// 135; a glow or splash key held rises 15 a frame to at most 255 and, released, falls 5 a frame.
TEST_P(KeyboardPageTest, KeyEventsFromTheCableStartTheKeyReactiveModes) {
    platform::ScopedDebugCapture debug;
    CTessaronKeyboardDevice& page = Page();
    // The test runs each frame itself, as the light thread does when the mode's period is over.
    page.StopLightThread();
    page.OpenInputInterface(InputPath(), InputKind());
    ASSERT_TRUE(page.IsInputThreadRunning(InputKind()));
    struct Case {
        const char* what;
        uint8_t mode;
        std::vector<std::string> reports;
        int frames;
        std::map<int, int> levels;  // every LED lit, with its level
    };
    const Case cases[] = {
        {"ripple", 8, {"code:0x544"}, 3,
         {{64, 135}, {63, 175}, {65, 175}, {43, 175}, {102, 175}, {122, 215}, {66, 215}, {42, 215},
          {44, 215}, {84, 215}, {85, 215}, {22, 215}, {106, 215}}},
        {"side wave", 9, {"code:0x544"}, 3, {{64, 135}, {63, 175}, {65, 175}, {122, 215}, {66, 215}}},
        {"glow held", 7, {"code:0x544"}, 3, {{64, 255}}},
        {"glow released", 7, {"code:0x544", "code:0x644"}, 2, {{64, 245}}},
        // Pressed: the key at 255, its neighbours raised by 150 (beside and above or below),
        // 90 (diagonal, two rows away) and 60 (two columns away), then 15 a frame.
        {"splash held", 25, {"code:0x544"}, 2,
         {{64, 255}, {43, 180}, {102, 180}, {63, 180}, {65, 180}, {22, 120}, {106, 120}, {42, 120},
          {84, 120}, {44, 120}, {85, 120}, {122, 90}, {66, 90}}},
        // A code outside the key events, and a key position no LED has: nothing lights.
        {"other codes", 8, {"code:0x7FF", "code:0x5FF"}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LightInfo info = page.Light().Settings();
        info.mode = c.mode;
        info.brightness = 4;
        page.Light().SetSettings(info);
        page.Effects().StartMode(c.mode, KeyboardLightEffects::SettingsSource::Profile);
        ASSERT_NO_FATAL_FAILURE(SendReports(debug, c.reports));
        for (int frame = 0; frame < c.frames; ++frame) {
            ASSERT_TRUE(page.Effects().RunFrame(c.mode));
        }
        std::map<int, int> lit;
        for (int led = 0; led < KeyboardLightEffects::kLedCount; ++led) {
            if (page.Light().LevelEntry(led) != 0) {
                lit[led] = page.Light().LevelEntry(led);
            }
        }
        const std::map<int, int> expected = Receiver() ? std::map<int, int>{} : c.levels;
        EXPECT_EQ(lit, expected);
        // Whatever stays held is let go before the next case.
        ASSERT_NO_FATAL_FAILURE(SendReports(debug, {"code:0x644"}));
    }
}

// While the page's preview is seen and its frames show only there, the light thread wakes once
// a repaint and runs the passes of the milliseconds in between, so the mode keeps its pace: the
// column wave in many colours moves its position one step a frame, and at speed 2 a frame
// comes every 3 ticks of 2 ms. Frames the keyboard shows itself (the music mode) keep a pass a
// millisecond.
TEST_P(KeyboardPageTest, ASeenPreviewWakesTheLightThreadOnceARepaintAndKeepsTheModesPace) {
    CTessaronKeyboardDevice& page = Page();
    ASSERT_TRUE(page.IsLightThreadRunning());
    page.SetLightOutput(true);  // a command to the keyboard: sent while the ticker runs
    LightInfo info = page.Light().Settings();
    info.mode = 1;
    info.speed = 2;
    info.multiColor = 1;
    info.direction = 1;
    // New settings wake the thread at once: its turn is over when it waits on the clock again,
    // and only then is the light state ours to read.
    auto takeSettings = [&](const LightInfo& settings) {
        const uint64_t begun = clock_.WaitsBegun();
        page.Light().SetSettings(settings);
        return YieldUntil([&] { return clock_.WaitsBegun() != begun; });
    };
    ASSERT_TRUE(takeSettings(info));
    page.SetPanelRepaint(true);
    HoldTicker(true);
    // Milliseconds of the clock, each stepped with the light thread: the frames (steps of the
    // position, which wraps at 192) and the turns the thread took.
    auto run = [&](int ms) {
        const uint8_t position = page.Light().Position();
        const uint64_t turns = page.LightTurnsTaken();
        for (int step = 0; step < ms; ++step) {
            if (!StepWithThread(clock_)) {
                ADD_FAILURE() << "the light thread stopped waiting on the clock";
                break;
            }
        }
        const int frames = (page.Light().Position() + 192 - position) % 192;
        return std::make_pair(frames, static_cast<int>(page.LightTurnsTaken() - turns));
    };
    run(50);
    const auto [frames, turns] = run(600);
    // 100 frames in 600 ms; the first and the last turn may each lie a wait from the ends.
    EXPECT_NEAR(frames, 100, 7);
    EXPECT_LE(turns, 600 / static_cast<int>(CTessaronKeyboardDevice::kPreviewTurnMs) + 2);

    info.mode = CKeyboardDeviceRecords::kMusicMode;
    ASSERT_TRUE(takeSettings(info));
    ASSERT_TRUE(page.SendsLightFramesToDevice());
    run(5);
    EXPECT_GE(run(100).second, 95) << "frames for the keyboard: a pass every millisecond";
    HoldTicker(false);
}

// A page destroyed while both of its input threads wait in reads that nothing answers: every
// thread of the page ends within its bound and is joined (the sanitizers see no thread outlive
// the page).
TEST_P(KeyboardPageTest, DestroyedWhileBothInputThreadsBlockInReadsEveryThreadEnds) {
    platform::ScopedDebugCapture debug;
    CTessaronKeyboardDevice& page = Page();
    // Both ways to the keyboard plugged: the cable's interface kind 1, the receiver's kind 9.
    auto other = Receiver() ? devsim::MakeKeyboardModel(keyboard_) : devsim::MakeKeyboardReceiverModel(keyboard_);
    host_.Plug(other);
    std::vector<std::wstring> paths;
    {
        CHidEndpoint lister;
        ASSERT_TRUE(lister.BeginEnumeration());
        while (const wchar_t* path = lister.NextInterfacePath()) {
            if (ParsePidFromPath(path) == 0 && ParseCollectionFromPath(path) == kConsumerCollection) {
                paths.push_back(path);
            }
        }
        lister.FreeInterfaceList();
    }
    ASSERT_EQ(paths.size(), 2u);
    page.OpenInputInterface(paths[0], CTessaronKeyboardDevice::kInputCable);
    page.OpenInputInterface(paths[1], CTessaronKeyboardDevice::kInputReceiverLink);
    ASSERT_TRUE(page.IsLightThreadRunning());
    ASSERT_TRUE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputCable));
    ASSERT_TRUE(page.IsInputThreadRunning(CTessaronKeyboardDevice::kInputReceiverLink));
    // A report on each: once both are read, both threads are back in reads nothing answers.
    std::string error;
    ASSERT_TRUE(model_->SendUnaskedReport("code:0x700", error)) << error;
    ASSERT_TRUE(other->SendUnaskedReport("code:0x700", error)) << error;
    auto count = [&](const std::string& text) {
        const auto texts = debug.Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    };
    while (count(kReportTrace) < 2) {
        std::this_thread::yield();
    }
    CloseWindows();
    EXPECT_EQ(count("线程退出：：对象处于激发状态\n"), 3);
    EXPECT_EQ(count("线程退出：：对象处于非激发状态，超时\n"), 0);
    EXPECT_EQ(count("MS 设备同步线程设定退出"), 2);
    EXPECT_EQ(count("KB灯光线程设定退出"), 1);
}

}  // namespace
}  // namespace page_test
