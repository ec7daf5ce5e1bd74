// The mouse page's device-side records against the emulated mouse (0x2289), on its cable and
// through its 0x228A receiver: information and firmware rules, the settings record, the key
// table, the macro and recoil blocks, failures the device reports.

#include "ondrel/device_model/MouseDeviceRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProfileTestFolder.h"
#include "ondrel/device_model/DeviceMessages.h"
#include "ondrel/device_model/MouseProfiledata.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/ui/CWindowWnd.h"
#include "tests/ondrel/device_io/ChannelFixture.h"

namespace {

using platform::ui::LPARAM;
using platform::ui::UINT;
using platform::ui::WPARAM;

// A main window that keeps the device messages it gets.
class RecordingWindow : public platform::ui::CWindowWnd {
public:
    // The defaulted comparison lets a test check the whole list with one EXPECT_EQ, so an extra,
    // absent or reordered message fails it as much as a wrong parameter does.
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;

    // The two device messages are kept in order of arrival and answered with 0 here. Everything
    // else has to reach the base class, or the window would lose its ordinary handling.
    platform::ui::LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_FIRMWARE_CHECK_MSG || msg == WM_DEVICE_POWER_MSG) {
            messages.push_back({msg, wParam, lParam});
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"RecordingWnd"; }
};

// The optional defaults are the assignment that goes out when the current one names a macro that
// does not exist; key 4 in the key table test relies on it.
KeyListEntry Key(uint8_t type, uint8_t v1, uint8_t v2, KeyAssignment defaults = {}) {
    KeyListEntry entry;
    entry.current.type = type;
    entry.current.value1 = v1;
    entry.current.value2 = v2;
    entry.defaults = defaults;
    return entry;
}

// Events alternate press and release, starting with a press. Event 0 is a press of button 4 after
// 300 ms, event 9 a release of button 13 after 390 ms. Buttons stay within 4 to 253, so they fit
// one byte, and delays start above 255, so that both delay bytes carry something. The array is
// made before the loop so that zero events give an empty list and not a null value.
Json::Value MacroFile(int events) {
    Json::Value document;
    document["Events"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < events; ++i) {
        Json::Value event;
        event["Action"] = i % 2 == 0 ? "down" : "up";
        event["Button"] = 4 + i % 250;
        event["Delay"] = std::to_string(10 * i + 300);
        event["Type"] = 10;
        document["Events"].append(event);
    }
    return document;
}

class MouseRecordsTest : public ChannelFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The device section is loaded from a copy in the test's own folder, while the default profile
    // path points at the data directory. A test can therefore compare the bytes of the copy before
    // and after a write.
    void SetUp() override {
        window_.Create(nullptr, L"main", 0, 0);
        folder_.CopyDefault("mouse.Json", "dev/profile.Json");
        profile_.SetDefaultProfilePath(
            platform::WideFromPath(std::filesystem::path(ONDREL_DEFAULT_DATA_DIR) / "mouse.Json"));
        profile_.LoadDeviceSection(folder_.Wide("dev/profile.Json"));
    }
    void TearDown() override { window_.Close(); }

    // Plugs the mouse as the test's parameter says: on its cable, or behind its receiver.
    void Connect() {
        if (GetParam()) {
            AttachReceiver();
        } else {
            AttachWiredMouse();
        }
    }
    // Takes a pointer to the accessor of one of the device's memory areas and returns a copy. The
    // return value is built before the lock guard is destroyed, so the copying happens under the
    // device's lock and the caller can inspect the result without holding it.
    std::vector<uint8_t> DeviceArea(std::vector<uint8_t>& (devsim::VendorDevice::*area)()) {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        return ((*mouse_).*area)();
    }
    // The trailing backslash belongs to the form in which these tests hand the folder to the
    // records.
    std::wstring Folder() const { return folder_.Wide("dev") + L"\\"; }

    // n macros in "macro.config", macro i with eventCounts[i] events.
    void WriteMacros(const std::vector<int>& eventCounts) {
        // A macro's number is its position in "MacroInfo"; its file is found through the id.
        // NextTimeId gives each macro an id of its own, so the files do not overwrite one another.
        // A second call starts from the same first id and replaces the config and the earlier
        // files it reaches, which the capacity test uses.
        Json::Value config;
        std::string id = "2024_05_06_07_08_09_000";
        for (int events : eventCounts) {
            Json::Value info;
            info["Guid"] = id;
            info["Name"] = "m";
            config["MacroInfo"].append(info);
            folder_.WriteJson("dev/" + id + ".mac", MacroFile(events));
            id = NextTimeId(id);
        }
        folder_.WriteJson("dev/macro.config", config);
    }

    RecordingWindow window_;
    ProfileTestFolder folder_;
    CMouseProfiledata profile_;
    DeviceInfo info_{};
    // Declared last because it is built from the members above and works on them: a read fills
    // info_ and profile_, and a send takes its values from profile_. Members are destroyed in
    // reverse order, so records_ also goes first.
    CMouseDeviceRecords records_{channel_, info_, profile_};
};

// Bool() runs each TEST_P twice, with false for the cable and true for the receiver; the lambda
// turns that into a readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(CableAndReceiver, MouseRecordsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

TEST_P(MouseRecordsTest, ReadingTheInformationSetsUpThePageInOneClosedSession) {
    Connect();
    const auto result = records_.ReadDeviceInfo(0, window_);
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(info_.keyCount, 12);
    EXPECT_EQ(records_.GetPageKind(), 4);
    for (int key = 0; key < 12; ++key) {
        EXPECT_EQ(records_.GetKeyIndexMap().at(key), key);
    }
    const std::vector<uint8_t> deviceKeys = DeviceArea(&devsim::VendorDevice::KeyTable);
    // Twelve keys at three bytes each make the 36 bytes compared; what the device holds beyond
    // them does not matter here.
    EXPECT_EQ(std::vector<uint8_t>(records_.GetCurrentKeyTable().begin(),
                                   records_.GetCurrentKeyTable().begin() + 36),
              std::vector<uint8_t>(deviceKeys.begin(), deviceKeys.begin() + 36));
    EXPECT_FALSE(profile_.GetDeviceKeyList().empty()) << "the profile data got the table and map";
    EXPECT_FALSE(mouse_->IsSessionOpen());
    EXPECT_EQ(result.dpiSliderMax, 30000);
    EXPECT_EQ(result.logoImage, std::optional<std::wstring>(L"file='main/QuenUltra.png'"));
    // The link decides both of the next values: behind the receiver the root is shown and a
    // version text is given, on the cable the root is off and the text is empty.
    EXPECT_EQ(result.showRoot, std::optional<bool>(GetParam()));
    EXPECT_EQ(result.versionText, GetParam() ? L"V0209" : L"");
    EXPECT_TRUE(window_.messages.empty()) << "0x2289 with 0x3950 at 0x209 is current";
}

TEST_P(MouseRecordsTest, AFailedInformationReadStillEndsTheSession) {
    Connect();
    // The fault hits exchange 0x03, after the session has been opened. The read must give up
    // before the key table exchange 0x07, yet still send 0x02 once, or the mouse would be left in
    // an open session.
    AddFault({devsim::VendorFault::StatusFE, 0x03, 0, 1});
    EXPECT_FALSE(records_.ReadDeviceInfo(0, window_).complete);
    EXPECT_FALSE(mouse_->IsSessionOpen());
    EXPECT_EQ(mouse_->ExchangeCount(0x02), 1);
    EXPECT_EQ(mouse_->ExchangeCount(0x07), 0);
}

TEST_P(MouseRecordsTest, AKeyCountBeyondTheKeyTableReadsNoKeyTables) {
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        // Byte 5 of the information record is the key count. At three bytes a key, 170 keys take
        // 510 bytes and 171 take 513. The count has to be checked before it is used as a read
        // length, hence no 0x07 or 0x08 exchange at all. The inner block releases the lock before
        // the mouse is attached and read.
        mouse_->DeviceInfo()[5] = 171;
    }
    Connect();
    EXPECT_FALSE(records_.ReadDeviceInfo(0, window_).complete);
    EXPECT_EQ(mouse_->ExchangeCount(0x07), 0);
    EXPECT_EQ(mouse_->ExchangeCount(0x08), 0);
    EXPECT_FALSE(mouse_->IsSessionOpen());
}

TEST_P(MouseRecordsTest, TheSettingsRecordWrittenReadsBackEqual) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    int active = -1;
    MouseRecordSettings before;
    // Position is the light mode, value is the device's code for it. With this identity list mode
    // 3 is stored as code 3.
    const std::vector<int> codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(records_.ReadDeviceSettings(active, codes, before), 1);
    EXPECT_EQ(active, 0);

    MouseSystemSettings settings = profile_.GetSystemStages();
    settings.field[kFieldDormancyTime] = 4;          // 600 s
    settings.field[kFieldKeyDelay] = 3;
    settings.field[kFieldMotionSync] = 1;
    settings.field[kFieldReportRateUsb] = 2;
    settings.field[kFieldReportRate24G] = 5;
    settings.field[kFieldLinearCalibration] = 1;
    settings.field[kFieldSilentAltitude] = 2;
    profile_.SetSystemStages(settings);
    std::vector<DpiStage> stages = profile_.GetDPIStages();
    // Guarantees that stage 2, edited and made active below, exists whatever number of stages the
    // default profile has.
    stages.resize(6);
    // The low byte comes first: 0x90 + 0x65 x 256 = 144 + 25856 = 26000, which lies under the
    // slider maximum of 30000.
    stages[2].dpiX[0] = 0x90;
    stages[2].dpiX[1] = 0x65;  // 26000
    profile_.SetDPIStages(stages);
    profile_.SetActiveStage(2);
    LightInfo light = profile_.GetLightInfo();
    light.mode = 3;
    light.brightness = 2;
    light.speed = 1;
    light.red = 0x12;
    profile_.SetLightInfo(light);

    ASSERT_EQ(records_.SendDeviceSettings(0, 0, codes), 1);
    EXPECT_FALSE(mouse_->IsSessionOpen());
    const std::vector<uint8_t> stored = DeviceArea(&devsim::VendorDevice::Profile);
    EXPECT_EQ(stored[68] | (stored[69] << 8), 60) << "page kind 4 sleeps after 60 s";
    // The encoder test below gets 600 in these bytes for the same page kind and dormancy choice,
    // with kFieldDeepSleepOff set to 1.
    EXPECT_EQ(stored[70] | (stored[71] << 8), 0);
    EXPECT_EQ(stored[72], 3) << "page kind 4 sends the key delay as it is";
    const uint8_t tail[15] = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                              0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&stored[78], tail, sizeof tail), 0);

    MouseRecordSettings back;
    // Decoding leaves a field alone when the record gives no answer for it, so the caller passes
    // in its present settings as the base.
    back.settings = settings;
    ASSERT_EQ(records_.ReadDeviceSettings(active, codes, back), 1);
    EXPECT_EQ(back.light.mode, 3);
    EXPECT_EQ(back.light.brightness, 2);
    EXPECT_EQ(back.light.speed, 1);
    EXPECT_EQ(back.light.red, 0x12);
    EXPECT_EQ(back.activeStage, 2);
    EXPECT_EQ(std::memcmp(&back.stages[2], &stages[2], sizeof(DpiStage)), 0);
    // The dormancy choice is left out of this list on purpose of the format: page kind 4 stored 60
    // s, and the low byte 0x3C matches no choice on reading, so the field would just keep the
    // value passed in.
    for (int field : {kFieldKeyDelay, kFieldMotionSync, kFieldReportRateUsb, kFieldReportRate24G,
                      kFieldLinearCalibration, kFieldSilentAltitude}) {
        EXPECT_EQ(back.settings.field[field], settings.field[field]) << "field " << field;
    }
    EXPECT_EQ(profile_.GetActiveStage(), 2);
}

TEST_P(MouseRecordsTest, AWriteTheDeviceFailsIsReportedAndTheProfileFileStaysAsItWas) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    WriteMacros({3});
    const std::string fileBefore = folder_.ReadBytes("dev/profile.Json");
    // Three writes are made to fail, one for each send below: 0x06 carries the settings, 0x15 the
    // macro block and 0x09 the key table.
    AddFault({devsim::VendorFault::StatusFE, 0x06, 0, -1});
    AddFault({devsim::VendorFault::StatusFF, 0x15, 0, -1});
    AddFault({devsim::VendorFault::StatusFE, 0x09, 0, -1});
    // Result codes differ between the sends. Settings and key list return 1 on success, while
    // macros return 0 on success and a positive number when the block is too large. A caller
    // cannot test them all in the same way.
    EXPECT_EQ(records_.SendDeviceSettings(0, 0, {}), -103);
    EXPECT_EQ(records_.SendMacros({0}, Folder()), -1);
    EXPECT_EQ(records_.SendKeyList(0, {Key(0x10, 0x01, 0)}, Folder()), -103);
    EXPECT_FALSE(mouse_->IsSessionOpen());
    EXPECT_EQ(folder_.ReadBytes("dev/profile.Json"), fileBefore);
}

TEST_P(MouseRecordsTest, KeyTableRenumbersMacrosAsTheMacroList) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    WriteMacros(std::vector<int>(9, 1));
    const KeyAssignment defaultKey4{0, 0x10, 0x08, 0, 0};
    std::vector<KeyListEntry> keys(12, Key(0x10, 0x10, 0));
    keys[3] = Key(0x70, 7, 0);
    keys[4] = Key(0x71, 9, 0, defaultKey4);  // no macro 9: the key's default goes instead
    keys[5] = Key(0x71, 2, 1);
    keys[6] = Key(0x70, 7, 3);
    // The list holds each existing macro once, in the order in which the keys first use it: 7 from
    // key 3, then 2 from key 5. Key 6 repeats 7 and adds nothing, and 9 is left out because the
    // nine macros are numbered 0 to 8.
    EXPECT_EQ(records_.GetMacroList(keys, Folder()), (std::vector<int>{7, 2}));

    ASSERT_EQ(records_.SendKeyList(0, keys, Folder()), 1);
    const std::vector<uint8_t> table = DeviceArea(&devsim::VendorDevice::KeyTable);
    // A row is the type followed by the two values. For macro keys the first value becomes the
    // position in the macro list, so 7 turns into 0 and 2 into 1, while the second value passes
    // through unchanged. This numbering has to agree with the order in which the macros are sent.
    auto row = [&](int position) {
        return std::vector<uint8_t>(table.begin() + 3 * position, table.begin() + 3 * position + 3);
    };
    EXPECT_EQ(row(3), (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(row(4), (std::vector<uint8_t>{0x10, 0x08, 0}));
    EXPECT_EQ(row(5), (std::vector<uint8_t>{0x71, 1, 1}));
    EXPECT_EQ(row(6), (std::vector<uint8_t>{0x70, 0, 3}));
    EXPECT_EQ(row(0), (std::vector<uint8_t>{0x10, 0x10, 0}));
    EXPECT_FALSE(mouse_->IsSessionOpen());
    EXPECT_EQ(records_.SendKeyList(1, keys, Folder()), -201) << "only block 0 exists";
}

TEST_P(MouseRecordsTest, TheMacroBlockWrittenReadsBackWithItsHeaderAndOffsets) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    WriteMacros({10, 0, 5});
    ASSERT_EQ(records_.SendMacros({0, 1, 2}, Folder()), 0);
    const std::vector<uint8_t> block = DeviceArea(&devsim::VendorDevice::MacroBlock);
    // Numbers in the block are 16 bits wide with the low byte first.
    auto u16 = [&](size_t at) { return block[at] | (block[at + 1] << 8); };
    EXPECT_EQ(u16(0), 0x55AA);
    EXPECT_EQ(u16(2), 94);
    EXPECT_EQ(u16(4), 3);
    // Offsets count from the start of the block and follow the 16-byte header, two bytes each, so
    // three macros put the first entry at 22. An entry is a four-byte head, which starts with the
    // event count, plus four bytes per event: 22 + 4 + 40 = 66, 66 + 4 = 70, and 70 + 4 + 20 = 94,
    // the total length. A macro without events still has its entry. In an event, bit 0x80 of the
    // third byte marks a press.
    EXPECT_EQ((std::vector<int>{u16(16), u16(18), u16(20)}), (std::vector<int>{22, 66, 70}));
    EXPECT_EQ((std::vector<int>{u16(22), u16(66), u16(70)}), (std::vector<int>{10, 0, 5}));
    // First event of macro 0: delay 300, a press of key 4.
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 26, block.begin() + 30)),
              (std::vector<uint8_t>{300 & 0xFF, 300 >> 8, 0x80 | 10, 4}));
    // Last event of macro 0: delay 390, a release of key 13.
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 62, block.begin() + 66)),
              (std::vector<uint8_t>{390 & 0xFF, 390 >> 8, 10, 13}));
    EXPECT_FALSE(mouse_->IsSessionOpen());
}

TEST_P(MouseRecordsTest, AMacroBlockBeyondTheCapacityIsRefusedBeforeAnyWrite) {
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        // Byte 6 of the information record sets the macro capacity; 0 leaves no room at all.
        mouse_->DeviceInfo()[6] = 0;
    }
    Connect();
    WriteMacros({10, 0, 5});
    // The positive result is not a byte count. Both refusals in this test match the excess divided
    // by the four bytes of an event, rounded up: 94 bytes over give 24, and 2 bytes over give 1.
    EXPECT_EQ(records_.SendMacros({0, 1, 2}, Folder()), 24);
    EXPECT_EQ(mouse_->ExchangeCount(0x15), 0);
    // At the capacity of 512 bytes: 16 + 6 + 4 x 122 = 510 fits, one event more does not.
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        // No information read happens in this test, so the send itself has to pick up the new
        // capacity from the device.
        mouse_->DeviceInfo()[6] = 4;
    }
    WriteMacros({122});
    EXPECT_EQ(records_.SendMacros({0}, Folder()), 0);
    // One more event makes 514 bytes, two over the capacity.
    WriteMacros({123});
    EXPECT_EQ(records_.SendMacros({0}, Folder()), 1);
}

TEST_P(MouseRecordsTest, TheRecoilBlockWrittenReadsBack) {
    Connect();
    // The four files hold 0, 2, 4 and 6 events, so the block has an empty entry as well as filled
    // ones.
    for (int i = 0; i < 4; ++i) {
        folder_.WriteJson("dev/ShootData_" + std::to_string(i) + ".Shoot", MacroFile(2 * i));
    }
    ASSERT_EQ(records_.SendShootData(Folder()), 0);
    std::vector<MacroEvents> entries;
    for (int i = 0; i < 4; ++i) {
        entries.push_back(ReadEventList(MacroFile(2 * i)).value());
    }
    const std::vector<uint8_t> expected = BuildMacroBlock(entries);
    // The 24 is two bytes of offset and four bytes of entry head for each of the four files; the 4
    // x 12 is their twelve events. Together with the header that makes 88 bytes.
    ASSERT_EQ(expected.size(), 16u + 24u + 4u * 12u);
    const std::vector<uint8_t> block = DeviceArea(&devsim::VendorDevice::ShootBlock);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + expected.size()), expected);
    EXPECT_FALSE(mouse_->IsSessionOpen());

    // The successful send has already been counted, so the refusal is checked against this figure
    // and not against zero.
    const int packets = mouse_->ExchangeCount(0x17);
    // Delays in this file reach 6290 ms and still fit 16 bits, so it is the size alone that gets
    // it refused.
    folder_.WriteJson("dev/ShootData_3.Shoot", MacroFile(600));
    EXPECT_GT(records_.SendShootData(Folder()), 0);
    EXPECT_EQ(mouse_->ExchangeCount(0x17), packets) << "the oversized block is not sent";
}

TEST_P(MouseRecordsTest, ARecoilPressWrittenInCapitalsIsSentAsThePressTheEditorShows) {
    Connect();
    Json::Value gun = MacroFile(0);
    Json::Value move;
    move["Action"] = "DOWN";
    move["Button"] = 7;
    // A plain number here, where MacroFile writes the delay as a string; both forms are read.
    move["Delay"] = 5;
    move["Type"] = 4;
    gun["Events"].append(move);
    for (int i = 0; i < 4; ++i) {
        folder_.WriteJson("dev/ShootData_" + std::to_string(i) + ".Shoot", i == 0 ? gun : MacroFile(0));
    }
    ASSERT_EQ(records_.SendShootData(Folder()), 0);
    const std::vector<uint8_t> block = DeviceArea(&devsim::VendorDevice::ShootBlock);
    // Gun 0's entry follows the header and the four offsets: its count, two reserved bytes,
    // then the move: 5 ms, a press (left) of type 4, 7 counts.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 28, block.begin() + 32),
              (std::vector<uint8_t>{5, 0, 0x80 | 4, 7}));
}

TEST_P(MouseRecordsTest, FilesHoldingValuesTheDeviceCannotTakeAreNeverSentCutDown) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    // A macro whose delay needs 17 bits goes without events; the macro beside it as written.
    WriteMacros({1, 1});
    Json::Value tooLong = MacroFile(1);
    // 65536 is 0x10000, one more than the two delay bytes can hold. Cut to 16 bits it would become
    // a delay of 0.
    tooLong["Events"][0]["Delay"] = "65536";
    folder_.WriteJson("dev/2024_05_06_07_08_09_000.mac", tooLong);
    ASSERT_EQ(records_.SendMacros({0, 1}, Folder()), 0);
    const std::vector<uint8_t> macros = DeviceArea(&devsim::VendorDevice::MacroBlock);
    // Header, then two offsets and two entry heads (2 x 6), then the single event of the second
    // macro. The refused macro keeps its empty entry, so the macro after it keeps its number.
    EXPECT_EQ(macros[2] | (macros[3] << 8), 16 + 12 + 4);

    // A recoil file likewise: nothing is sent, so the mouse keeps the patterns it has.
    for (int i = 0; i < 4; ++i) {
        folder_.WriteJson("dev/ShootData_" + std::to_string(i) + ".Shoot", MacroFile(2));
    }
    Json::Value wide = MacroFile(2);
    // A button has one byte in the block, and 256 would be cut to 0. One such value in one file
    // holds back all four patterns, unlike macros, where just the affected one is emptied.
    wide["Events"][1]["Button"] = 256;
    folder_.WriteJson("dev/ShootData_2.Shoot", wide);
    const int packets = mouse_->ExchangeCount(0x17);
    EXPECT_EQ(records_.SendShootData(Folder()), -1);
    EXPECT_EQ(mouse_->ExchangeCount(0x17), packets);
}

TEST_P(MouseRecordsTest, AMacroGuidThatIsNotATimeIdReadsNothingOutsideTheFolder) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    // This is a readable macro file exactly where "../outside" leads from the dev folder. If the
    // id were used as a path, its four events would make the block 48 bytes long instead of 32.
    folder_.WriteJson("outside.mac", MacroFile(4));
    Json::Value config;
    for (const char* guid : {"../outside", "2024_05_06_07_08_09_000"}) {
        Json::Value info;
        info["Guid"] = guid;
        config["MacroInfo"].append(info);
    }
    folder_.WriteJson("dev/macro.config", config);
    folder_.WriteJson("dev/2024_05_06_07_08_09_000.mac", MacroFile(1));
    ASSERT_EQ(records_.SendMacros({0, 1}, Folder()), 0);
    const std::vector<uint8_t> block = DeviceArea(&devsim::VendorDevice::MacroBlock);
    // The entry with the unusable id stays in the block without events, and the macro after it is
    // sent with its one event.
    EXPECT_EQ(block[2] | (block[3] << 8), 16 + 12 + 4);
}

TEST_P(MouseRecordsTest, ThePowerPollReportsTheRecordAndItsLinkFlag) {
    Connect();
    std::array<uint8_t, 6> power{};
    ASSERT_EQ(records_.ReadPowerState(power, window_), 1);
    EXPECT_EQ(power[0], 85);
    // The fourth byte tells the link: 1 behind the receiver, 0 on the cable.
    EXPECT_EQ(power[3], GetParam() ? 1 : 0);
    ASSERT_EQ(window_.messages.size(), 1u);
    EXPECT_EQ(window_.messages[0].msg, WM_DEVICE_POWER_MSG);
}

TEST_P(MouseRecordsTest, NoSleepDelayMeansNothingIsWritten) {
    Connect();
    ASSERT_TRUE(records_.ReadDeviceInfo(0, window_).complete);
    // Has to come after the information read, which sets the page kind to 4 for this mouse.
    records_.SetPageKind(2);
    MouseSystemSettings settings = profile_.GetSystemStages();
    // The delay can come from the dormancy choice or from the two sleep time bytes, so all three
    // are cleared. The send then returns 0, neither success nor a device error, and does so before
    // opening a session.
    settings.field[kFieldDormancyTime] = 0;
    settings.field[kFieldSleepTimeLow] = 0;
    settings.field[kFieldSleepTimeHigh] = 0;
    profile_.SetSystemStages(settings);
    EXPECT_EQ(records_.SendDeviceSettings(0, 0, {}), 0);
    EXPECT_EQ(mouse_->ExchangeCount(0x06), 0);
    EXPECT_EQ(mouse_->ExchangeCount(0x01), 1) << "only the information read's session";
}

TEST(MouseProfileRecordTest, SleepDelaysAndKeyDelayCodesFollowThePageKind) {
    MouseProfileRecord last{};
    MouseRecordSettings values;
    values.settings.field[kFieldDeepSleepOff] = 1;
    values.settings.field[kFieldDormancyTime] = 4;
    values.settings.field[kFieldKeyDelay] = 2;
    struct Case {
        int kind;
        int sleep;      // bytes 68-69
        int deepSleep;  // bytes 70-71
        int keyDelay;   // byte 72
        int byte75;
    } cases[] = {{0, 600, 0, 3, 0xFF}, {2, 600, 600, 3, 0}, {3, 60, 600, 3, 0}, {4, 60, 600, 2, 0}};
    // With dormancy choice 4, kinds 0 and 2 put 600 s in the first delay, while kinds 3 and 4 put
    // 60 s there and the 600 s in the second. Kind 0 has no second delay and is the one with 0xFF
    // in byte 75. The key delay goes out raised by one, 2 as 3, except for kind 4.
    for (const Case& c : cases) {
        const MouseProfileRecord r = EncodeMouseProfileRecord(last, c.kind, {}, values, 0, 0);
        EXPECT_EQ(r[68] | (r[69] << 8), c.sleep) << c.kind;
        EXPECT_EQ(r[70] | (r[71] << 8), c.deepSleep) << c.kind;
        EXPECT_EQ(r[72], c.keyDelay) << c.kind;
        EXPECT_EQ(r[75], c.byte75) << c.kind;
    }
}

TEST(MouseProfileRecordTest, TheDormancyChoiceIsReadFromTheLowByteOfTheSleepDelay) {
    struct Case {
        uint8_t byte68;
        int dormancy;
    } cases[] = {{0, 1}, {180, 1}, {240, 2}, {0x2C, 3}, {88, 4}, {132, 5}, {176, 6}, {0x3C, 9}};
    // The low byte alone decides. 300 s is 0x012C and reads as 0x2C, choice 3; 600 s is 0x0258 and
    // reads as 88, choice 4. The start value 9 lies outside the choices in the table, so the last
    // row shows that an unknown byte leaves the field untouched.
    for (const Case& c : cases) {
        MouseProfileRecord r{};
        r[68] = c.byte68;
        MouseRecordSettings values;
        values.settings.field[kFieldDormancyTime] = 9;
        DecodeMouseProfileRecord(r, 0, {}, values);
        EXPECT_EQ(values.settings.field[kFieldDormancyTime], c.dormancy) << int(c.byte68);
    }
}

// Encoding uses the mode as an index into the code list; decoding searches the list for the code
// and takes its position. Mode 1 thus goes out as 0x05, and code 0x03 comes back as mode 2.
TEST(MouseProfileRecordTest, LightModesTravelAsTheDevicesCodes) {
    const std::vector<int> codes = {0x00, 0x05, 0x03};
    MouseRecordSettings values;
    values.light.mode = 1;
    MouseProfileRecord r = EncodeMouseProfileRecord({}, 0, codes, values, 0, 0);
    EXPECT_EQ(r[1], 0x05);
    values.light.mode = 12;  // 12 and above count as mode 0
    EXPECT_EQ(EncodeMouseProfileRecord({}, 0, codes, values, 0, 0)[1], 0x00);
    r[1] = 0x03;
    DecodeMouseProfileRecord(r, 0, codes, values);
    EXPECT_EQ(values.light.mode, 2);
    r[1] = 0x77;  // a code the list lacks leaves the mode
    DecodeMouseProfileRecord(r, 0, codes, values);
    EXPECT_EQ(values.light.mode, 2);
}

TEST(MacroBlockTest, ThreeMacrosMakeA94ByteBlockThatOverrunsNoCapacityBy24) {
    const std::vector<MacroEvents> entries = {MacroEvents(10), MacroEvents(0), MacroEvents(5)};
    // 16 bytes of header, 3 x 6 for offsets and entry heads, and 4 x 15 for the events.
    EXPECT_EQ(MacroBlockLength(entries), 94u);
    EXPECT_EQ(MacroBlockOverrun(94, 0), 24);
    EXPECT_EQ(MacroBlockOverrun(94, 94), 0);
    // 0x4000 events need 65536 bytes for the events alone, which the 16-bit length cannot express.
    // The builder answers with an empty block.
    EXPECT_EQ(BuildMacroBlock({MacroEvents(0x4000)}).size(), 0u) << "beyond 16-bit lengths";
}

TEST(FirmwareCheckTest, RulesFireOnTheVersionsTheyName) {
    using Attr = platform::hid::HidAttributes;
    // Attributes are vendor, product and version. The rows sit on both sides of each limit. For
    // 0x2289 the sensor picks the rule: with 0x3950 any version tried other than 0x209 fires, even
    // the newer 0x20A, while with 0x3395 version 0x209 fires and 0x207 does not. Receiver rules
    // need receiverMode to be true.
    struct Case {
        Attr wired;
        Attr receiver;
        bool receiverMode;
        uint16_t sensor;
        std::vector<FirmwareCheckMessage> fired;
    } cases[] = {
        {{0x320F, 0x225A, 0x117}, {}, false, 0, {{0x225A, 0x117}}},
        {{0x320F, 0x225A, 0x118}, {}, false, 0, {}},
        {{0x1234, 0x225A, 0x100}, {}, false, 0, {}},
        {{0x320F, 0x2271, 0x100}, {}, false, 0, {{0x2271, 0x100}}},
        {{0x320F, 0x2271, 0x101}, {}, false, 0, {}},
        {{0x320F, 0x2289, 0x208}, {}, false, 0x3950, {{0x2289, 0x208}}},
        {{0x320F, 0x2289, 0x209}, {}, false, 0x3950, {}},
        {{0x320F, 0x2289, 0x20A}, {}, false, 0x3950, {{0x2289, 0x20A}}},
        {{0x320F, 0x2289, 0x207}, {}, false, 0x3395, {}},
        {{0x320F, 0x2289, 0x209}, {}, false, 0x3395, {{0x2289, 0x209}}},
        {{0x320F, 0x2289, 0x100}, {}, false, 0x1111, {}},
        {{}, {0x320F, 0x225B, 0x10F}, true, 0, {{0x225B, 0x10F}}},
        {{}, {0x320F, 0x225B, 0x10F}, false, 0, {}},
        {{}, {0x320F, 0x225B, 0x110}, true, 0, {}},
        {{}, {0x320F, 0x2260, 0x107}, true, 0, {{0x2260, 0x107}}},
        {{}, {0x320F, 0x2260, 0x108}, true, 0, {}},
    };
    for (const Case& c : cases) {
        // A fresh object for every row, because a check remembers that it has reported and would
        // stay silent later.
        CFirmwareCheck check;
        EXPECT_EQ(check.Check(c.wired, c.receiver, c.receiverMode, c.sensor, nullptr), c.fired)
            << std::hex << c.wired.productId << " " << c.receiver.productId;
    }
    CFirmwareCheck once;
    // The same arguments twice on one object: the first call reports, the second returns nothing.
    EXPECT_EQ(once.Check({0x320F, 0x2289, 0x208}, {}, false, 0x3950, nullptr).size(), 1u);
    EXPECT_EQ(once.GetSensorSubId(), 0x3950);
    EXPECT_TRUE(once.Check({0x320F, 0x2289, 0x208}, {}, false, 0x3950, nullptr).empty());
}

// The firmware rules on whole connections: the cable rule once per page, the receiver rule at
// every read.
class FirmwareOverConnection : public ChannelFixture {
protected:
    void SetUp() override { window_.Create(nullptr, L"main", 0, 0); }
    void TearDown() override { window_.Close(); }
    RecordingWindow window_;
    CMouseProfiledata profile_;
    DeviceInfo info_{};
};

TEST_F(FirmwareOverConnection, AnOldCableFirmwareIsReportedOncePerPage) {
    // Replaces the fixture's mouse with one that has the old product and version; this must
    // precede Attach, which is given a model built around it.
    mouse_ = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x225A, 0x117, 0, 0));
    Attach(devsim::MakeWiredMouseModel(mouse_), 0x225A, false);
    // One records object stands for one page. It has to serve both reads, since the once-only
    // state would start afresh with a new one.
    CMouseDeviceRecords records(channel_, info_, profile_);
    records.ReadDeviceInfo(0, window_);
    records.ReadDeviceInfo(0, window_);
    EXPECT_EQ(window_.messages,
              (std::vector<RecordingWindow::Message>{{WM_FIRMWARE_CHECK_MSG, 0x225A, 0x117}}));
}

TEST_F(FirmwareOverConnection, AnOldReceiverIsReportedAtEveryRead) {
    Attach(devsim::MakeReceiverModel(0x225B, 0x10F, mouse_), 0x225B, true);
    CMouseDeviceRecords records(channel_, info_, profile_);
    records.ReadDeviceInfo(0, window_);
    records.ReadDeviceInfo(0, window_);
    // The product travels as wParam and the version as lParam. Comparing the full list also shows
    // that the mouse behind the receiver adds no message of its own.
    const RecordingWindow::Message expected{WM_FIRMWARE_CHECK_MSG, 0x225B, 0x10F};
    EXPECT_EQ(window_.messages, (std::vector<RecordingWindow::Message>{expected, expected}));
}

}  // namespace
