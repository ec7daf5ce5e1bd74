// The mouse page against the emulated mouse (0x2289, page kind 4, sensor 0x3950), on its cable
// and through its 0x228A receiver: every setting lands in the profile file and in the mouse,
// and a page rebuilt from the profile shows it; DPI stages; the receiver's link lost and back;
// a refused write; the page destroyed while its threads run.

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <functional>
#include <thread>

#include "DevicePageFixture.h"
#include "ondrel/device_model/MouseProfileRecord.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CSliderUI.h"

namespace page_test {
namespace {

// The layout and the device index belong together: the same pair stands in the last row of the
// model table in AFreshMouseShowsNoKeyChanged. ProfileFile passes the index on as well, so a fresh
// profile data looks in the section this page saved.
constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\mousedevice_Quenta.xml";
constexpr int kDeviceIndex = 3;


// Runs each test twice, with the parameter false for the mouse on its cable and true for the mouse
// behind its receiver. The emulated mouse is shared by the test and the model that answers the
// page, so tests reach into its memory only while holding its lock.
class MousePageTest : public DevicePageFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The mouse is built first because either model wraps it, and the model is plugged in before
    // any test body runs, since Page() looks up the device path of something already present.
    MousePageTest() {
        mouse_ = std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(0x2289, 0x209, 4, 0x3950));
        model_ = Receiver() ? devsim::MakeReceiverModel(0x228A, 0x0110, mouse_) : devsim::MakeWiredMouseModel(mouse_);
        host_.Plug(model_);
    }

    bool Receiver() const { return GetParam(); }
    // Through the receiver the host sees the receiver's product id and not the mouse's, so both
    // the page and the path lookup have to use this one.
    uint16_t Pid() const { return Receiver() ? 0x228A : 0x2289; }

    // A page of the plugged mouse with its command channel open; connected when asked.
    CTessaronMouseDevice& Page(bool connect = true) {
        // The 15 and the 11 agree with what tests check later: 15 LED buttons on the second
        // picture and 11 entries in the key list.
        auto& page = BuildPage<CTessaronMouseDevice>(kLayout, L"mouse", kDeviceIndex, 15, 11, Pid());
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and
        // this method has to return a page.
        EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(Pid()), Receiver()));
        page.InitDevicePage();
        if (connect) {
            // Connecting reads the mouse's settings into the page and the profile and leaves the
            // light thread running. Tests that need neither pass false.
            page.OnDeviceConnected();
        }
        return page;
    }

    // A page of the same mouse built from the profile alone: the profile is loaded and shown
    // without reading the mouse's settings.
    CTessaronMouseDevice& RebuiltPage() {
        // The previous page dies with its window here, so a reference to it must not be used
        // afterwards. Whatever needs the old page, such as ProfileFile(page), has to come before
        // the rebuild.
        CloseWindows();
        // OnDeviceConnected is left out on purpose: it would fill the page from the mouse, and a
        // setting missing from the profile file would then still look right.
        auto& page = Page(false);
        page.ReadDeviceInfo(0);
        page.LoadSelectedProfile();
        page.RefreshFromProfile();
        return page;
    }

    // Byte 0 of the profile area is the number of the active record, and records lie one after
    // another from offset 0. With 96-byte records and a 2 in byte 0, the copy starts at byte 192.
    // The record is returned by value, so the caller can inspect it after the lock is released.
    // The mutex is not recursive, so do not call this while holding the mouse's lock.
    MouseProfileRecord DeviceRecord() {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        const std::vector<uint8_t>& area = mouse_->Profile();
        MouseProfileRecord record{};
        const size_t offset = static_cast<size_t>(area.at(0)) * kMouseProfileRecordBytes;
        std::copy_n(area.begin() + static_cast<std::ptrdiff_t>(offset), kMouseProfileRecordBytes, record.begin());
        return record;
    }

    // A file's bytes as they are on disk.
    std::string FileBytes(const std::wstring& path) {
        // The folder helper takes paths relative to its root, while the page reports full paths,
        // hence the conversion.
        return folder_.ReadBytes(std::filesystem::relative(platform::PathFromWide(path), folder_.Root()).string());
    }

    // The profile file as a fresh profile data reads it.
    std::unique_ptr<CMouseProfiledata> ProfileFile(CTessaronMouseDevice& page) {
        // Reads the file through a separate object, so a value that only lives in the page's
        // memory cannot pass as saved. The default path and the device index are set before the
        // load. The page is asked for both paths and must therefore still be alive.
        auto data = std::make_unique<CMouseProfiledata>();
        data->SetDefaultProfilePath(page.GetDefaultProfilePath());
        data->SetDeviceIndex(kDeviceIndex);
        data->LoadDeviceSection(page.GetProfilePath());
        data->GetDPIStages();  // also takes the active stage
        return data;
    }

public:
    // Public because the lambdas in Settings() are not members and call it through the test
    // object. An option that does not exist counts as not marked, so an expectation of false
    // should stand beside one of true for the same group of names.
    bool Marked(CTessaronMouseDevice& page, const std::wstring& name) {
        auto* option = FindIn<COptionUI>(page, name);
        return option && option->IsSelected();
    }

protected:
    // Kept next to the model so that tests can read the mouse's memory, put it to sleep or change
    // its sensor without going through the page.
    std::shared_ptr<devsim::VendorDevice> mouse_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
};

// Bool() yields false and true, and the lambda turns them into the readable suffixes Cable and
// Receiver in the test names.
INSTANTIATE_TEST_SUITE_P(CableAndReceiver, MousePageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

// A fresh mouse runs its factory functions, and a fresh profile holds the factory functions as
// its defaults: right after the start no key of any mouse shows as changed.
class FactoryKeysTest : public DevicePageFixture {};

TEST_F(FactoryKeysTest, AFreshMouseShowsNoKeyChanged) {
    struct Model {
        uint16_t pid;
        int deviceIndex;
        const wchar_t* layout;
    };
    // Each row must keep product id, device index and layout of one model together, because the
    // page is built from all three.
    const Model models[] = {{0x225A, 0, L"XML\\DeviceXml\\mousedevice.xml"},
                            {0x226D, 1, L"XML\\DeviceXml\\mousedevice_Pelta.xml"},
                            {0x2271, 2, L"XML\\DeviceXml\\mousedevice_Sorvin.xml"},
                            {0x2289, 3, L"XML\\DeviceXml\\mousedevice_Quenta.xml"}};
    for (const Model& model : models) {
        // Adds the device index to every failure message, since the same checks run for four
        // models.
        SCOPED_TRACE(model.deviceIndex);
        host_.Plug(devsim::MakeWiredMouseModel(
            std::make_shared<devsim::VendorDevice>(devsim::MouseSetup(model.pid, 0x209, 4, 0x3950))));
        auto& page = BuildPage<CTessaronMouseDevice>(model.layout, L"mouse", model.deviceIndex, 15, 11, model.pid);
        ASSERT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(model.pid), false));
        page.InitDevicePage();
        page.OnDeviceConnected();
        const std::vector<KeyListEntry> keys = page.GetKeyList();
        // Fatal, so that a list of the wrong length ends the test before the keys are compared one
        // by one.
        ASSERT_EQ(keys.size(), 11u);
        for (size_t k = 0; k < keys.size(); ++k) {
            // Compares whole key settings with their own operator and prints the parts by hand.
            // The int casts make the values appear as numbers, even where a field is a
            // character-sized type.
            EXPECT_TRUE(keys[k].current == keys[k].defaults)
                << "key " << k << ": " << int(keys[k].current.type) << " " << int(keys[k].current.value1) << " "
                << int(keys[k].current.value2) << " against the default " << int(keys[k].defaults.type) << " "
                << int(keys[k].defaults.value1) << " " << int(keys[k].defaults.value2);
        }
        // Removes this model's page before the next one is built, so only one page exists at a
        // time.
        CloseWindows();
    }
}

// One setting as the main window changes it: the page's setter, then the save and the write.
struct SettingCase {
    const char* name;
    // Changes the page only. Saving and sending are done by the test loop, the same way for each
    // case.
    std::function<void(CTessaronMouseDevice&)> change;
    // Gets a profile read freshly from the file, after all cases have been applied.
    std::function<void(CMouseProfiledata&)> inProfile;
    // Gets the mouse's record right after this case was sent. The loop tests for null before
    // calling it.
    std::function<void(const MouseProfileRecord&)> onDevice;  // null: the record does not carry it
    // Gets the page rebuilt from the profile, and the test object as well because Marked belongs
    // to it.
    std::function<void(MousePageTest&, CTessaronMouseDevice&)> shown;
};

// SetDPIStages takes the full list, so this copies the page's current stages, edits one and
// returns them all. The other stages keep their values, which lets the cases in Settings() build
// on each other. A bad index throws from at().
std::vector<DpiStage> WithStage(CTessaronMouseDevice& page, int index, const std::function<void(DpiStage&)>& edit) {
    std::vector<DpiStage> stages = page.GetDPIStages();
    edit(stages.at(static_cast<size_t>(index)));
    return stages;
}

// Same idea for the system settings: a copy of the page's current values with one field replaced.
// The field index is not checked here, and the value is cut to 16 bits.
MouseSystemSettings WithField(CTessaronMouseDevice& page, int field, int value) {
    MouseSystemSettings settings = page.GetSystemStages();
    settings.field[field] = static_cast<uint16_t>(value);
    return settings;
}

const std::vector<SettingCase>& Settings() {
    // Stage records start at byte 14 of the mouse's record and take nine bytes each: the active
    // flag at +0, X at +2 and +3 with the low byte first, Y at +4 and +5, and red, green, blue
    // from +6. Stage 2 starts at 14 + 18 = 32, so its 4750 (0x128E) is 0x8E in byte 34 and 0x12 in
    // byte 35. The profile and page checks run after all changes, so no case may overwrite a value
    // that another one checks.
    static const std::vector<SettingCase> cases = {
        {"dpi value",
         [](CTessaronMouseDevice& p) { p.SetDPIStages(WithStage(p, 2, [](DpiStage& s) { SetDpi(s, 4750); })); },
         [](CMouseProfiledata& d) { EXPECT_EQ(Dpi(d.GetDPIStages().at(2)), 4750); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[14 + 9 * 2 + 2] | r[14 + 9 * 2 + 3] << 8, 4750); },
         [](MousePageTest&, CTessaronMouseDevice& p) {
             // The slider and the edit box are separate controls, and both have to follow the
             // profile. 4750 is a multiple of 50, so the rounding of the edit box leaves it alone.
             EXPECT_EQ(p.GetDpiSliderValue(2), 4750);
             EXPECT_EQ(p.GetDpiEditValue(2), 4750);
         }},
        {"stage off",
         [](CTessaronMouseDevice& p) { p.SetDPIStages(WithStage(p, 4, [](DpiStage& s) { s.active = 0; })); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetDPIStages().at(4).active, 0); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[14 + 9 * 4], 0); },
         [](MousePageTest&, CTessaronMouseDevice& p) {
             EXPECT_FALSE(p.IsDpiStageEnabled(4));
             EXPECT_TRUE(p.IsDpiStageEnabled(0));
         }},
        {"stage colour",
         [](CTessaronMouseDevice& p) {
             // Three different bytes, so that swapped channels would be noticed. The page reports
             // them as 0xFF123456: 0xFF on top, then red, green and blue.
             p.SetDPIStages(WithStage(p, 1, [](DpiStage& s) { s.red = 0x12, s.green = 0x34, s.blue = 0x56; }));
         },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetDPIStages().at(1).green, 0x34); },
         [](const MouseProfileRecord& r) {
             // Stage 1 starts at 14 + 9 = 23, which puts its colour in bytes 29 to 31.
             EXPECT_EQ(r[14 + 9 + 6], 0x12);
             EXPECT_EQ(r[14 + 9 + 7], 0x34);
             EXPECT_EQ(r[14 + 9 + 8], 0x56);
         },
         [](MousePageTest&, CTessaronMouseDevice& p) { EXPECT_EQ(p.GetDpiColor(1), 0xFF123456u); }},
        {"active stage", [](CTessaronMouseDevice& p) { p.SelectDpiStage(5); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetActiveStage(), 5); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[12], 5); },
         [](MousePageTest& t, CTessaronMouseDevice& p) {
             // Checks a second option too, because selecting a stage must also clear the mark of
             // the others.
             EXPECT_TRUE(t.Marked(p, L"DPI_select_check_5"));
             EXPECT_FALSE(t.Marked(p, L"DPI_select_check_0"));
         }},
        {"polling rate", [](CTessaronMouseDevice& p) {
             // Both rate fields get the same value, so the option expected on the page does not
             // depend on which of the two it shows for the cable or the receiver.
             MouseSystemSettings s = WithField(p, kFieldReportRateUsb, 5);
             s.field[kFieldReportRate24G] = 5;
             p.SetSystemStages(s);
         },
         [](CMouseProfiledata& d) {
             EXPECT_EQ(d.GetSystemStages().field[kFieldReportRateUsb], 5);
             EXPECT_EQ(d.GetSystemStages().field[kFieldReportRate24G], 5);
         },
         [](const MouseProfileRecord& r) {
             // The two rates have their own bytes in the record: the USB rate in 95 and the 2.4G
             // rate in 94.
             EXPECT_EQ(r[95], 5);
             EXPECT_EQ(r[94], 5);
         },
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"polling_rate_option_5")); }},
        {"lift-off distance", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldSilentAltitude, 2)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldSilentAltitude], 2); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[13], 2); },
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"Silent_Altitude_option_2")); }},
        {"angle snapping", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldLinearCalibration, 1)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldLinearCalibration], 1); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[75], 1); },
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"Linear_Calibration_option_1")); }},
        {"motion sync", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldMotionSync, 1)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldMotionSync], 1); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[74], 1); },
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"motion_sync_option_1")); }},
        {"deep sleep", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldDeepSleepOff, 1)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldDeepSleepOff], 1); },
         [](const MouseProfileRecord& r) {
             EXPECT_EQ(r[93], 1);
             // Only asks that bytes 70 and 71 are not both zero once deep sleep is chosen; the
             // exact value is left open.
             EXPECT_NE(r[70] | r[71], 0);
         },
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"deep_sleep_option_1")); }},
        {"key response (debounce delay)", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldKeyDelay, 17)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldKeyDelay], 17); },
         [](const MouseProfileRecord& r) { EXPECT_EQ(r[72], 17); },
         [](MousePageTest&, CTessaronMouseDevice& p) { EXPECT_EQ(p.GetKeyDelayValue(), 17); }},
        {"sleep time", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, kFieldDormancyTime, 4)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[kFieldDormancyTime], 4); },
         nullptr,  // this model always sleeps after 60 s; the record carries no choice
         [](MousePageTest&, CTessaronMouseDevice& p) { EXPECT_EQ(p.GetDormancyItem(), 4); }},
        {"debounce", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, 8, 3)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[8], 3); }, nullptr,
         [](MousePageTest&, CTessaronMouseDevice& p) { EXPECT_EQ(p.GetAntiShakeItem(), 3); }},
        {"ripple control", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, 10, 1)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[10], 1); }, nullptr,
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"sensor_lif_option_1")); }},
        {"receiver power", [](CTessaronMouseDevice& p) { p.SetSystemStages(WithField(p, 19, 0)); },
         [](CMouseProfiledata& d) { EXPECT_EQ(d.GetSystemStages().field[19], 0); }, nullptr,
         [](MousePageTest& t, CTessaronMouseDevice& p) { EXPECT_TRUE(t.Marked(p, L"receiver_power_option_0")); }},
        {"pointer, scroll and double-click (the system's own settings are never touched)",
         [](CTessaronMouseDevice& p) {
             // Fields 0 to 4 get 300 to 304. Different values reveal fields that were mixed up,
             // and values above 255 reveal one that was cut to a byte on its way through the
             // profile.
             MouseSystemSettings s = p.GetSystemStages();
             for (int field = 0; field < 5; ++field) {
                 s.field[field] = static_cast<uint16_t>(300 + field);
             }
             p.SetSystemStages(s);
         },
         [](CMouseProfiledata& d) {
             for (int field = 0; field < 5; ++field) {
                 EXPECT_EQ(d.GetSystemStages().field[field], 300 + field) << field;
             }
         },
         nullptr,  // kept by the profile only; the mouse's record has no place for them
         [](MousePageTest&, CTessaronMouseDevice& p) {
             for (int field = 0; field < 5; ++field) {
                 EXPECT_EQ(p.GetSystemStages().field[field], 300 + field) << field;
             }
         }},
        {"light",
         [](CTessaronMouseDevice& p) {
             // Starts from the current light settings so that members not named here keep valid
             // values. SetLightSettings is followed by ApplyLightSettings, as in the thread test
             // below.
             LightInfo info = p.GetLightSettings();
             info.mode = 3;
             info.brightness = 2;
             info.speed = 1;
             info.multiColor = 0;
             info.red = 0x20, info.green = 0x40, info.blue = 0x60;
             p.SetLightSettings(info);
             p.ApplyLightSettings();
         },
         [](CMouseProfiledata& d) {
             const LightInfo info = d.GetLightInfo();
             EXPECT_EQ(info.mode, 3);
             EXPECT_EQ(info.brightness, 2);
             EXPECT_EQ(info.green, 0x40);
         },
         [](const MouseProfileRecord& r) {
             EXPECT_EQ(r[1], 3);  // this model's code for mode 3 is 3
             EXPECT_EQ(r[2], 2);
             // The record counts speed the other way round, as 4 minus the page's value: speed 1
             // is stored as 3.
             EXPECT_EQ(r[3], 4 - 1);
             EXPECT_EQ(r[5], 0);
             EXPECT_EQ(r[6], 0x20);
             EXPECT_EQ(r[8], 0x60);
         },
         [](MousePageTest&, CTessaronMouseDevice& p) {
             EXPECT_EQ(p.GetLightSettings().mode, 3);
             EXPECT_EQ(p.GetLightSettings().blue, 0x60);
         }},
    };
    return cases;
}

TEST_P(MousePageTest, EverySettingLandsInTheProfileAndTheMouseAndIsShownAgain) {
    // The settings are independent fields: one page takes them in turn, each saved and sent at
    // once as the main window does it, and one page rebuilt from the profile shows them all.
    CTessaronMouseDevice& page = Page();
    // The changes pile up on one page, so each send carries the earlier settings as well as the
    // new one.
    for (const SettingCase& setting : Settings()) {
        SCOPED_TRACE(setting.name);
        setting.change(page);
        page.SaveProfile();
        // A result of 1 means the mouse took the settings. The check is fatal because after a
        // failed write the record would still hold old data and every later comparison would
        // mislead.
        ASSERT_EQ(page.SendDeviceSettings(0, 0, 1, 1920, 1080), 1);
        if (setting.onDevice) {
            setting.onDevice(DeviceRecord());
        }
    }
    // Read once after the last save, and before RebuiltPage() destroys the page that supplies the
    // paths. A setting lost through a later save shows up here.
    const auto file = ProfileFile(page);
    for (const SettingCase& setting : Settings()) {
        SCOPED_TRACE(setting.name);
        setting.inProfile(*file);
    }
    // From here on only the rebuilt page may be used; the reference named page no longer refers to
    // a living object.
    CTessaronMouseDevice& rebuilt = RebuiltPage();
    for (const SettingCase& setting : Settings()) {
        SCOPED_TRACE(setting.name);
        setting.shown(*this, rebuilt);
    }
}

TEST_P(MousePageTest, AKeyAssignmentLandsInTheProfileAndTheKeyTableAndIsShownAgain) {
    CTessaronMouseDevice& page = Page();
    std::vector<KeyListEntry> keys = page.GetKeyList();
    // Guards the unchecked keys[1] access below.
    ASSERT_GE(keys.size(), 11u);
    keys[1].current.type = 0x30;  // left button: media "play"
    keys[1].current.value1 = 0xCD;
    keys[1].current.value2 = 0x00;
    page.SetKeyList(keys);
    page.SaveProfile();
    ASSERT_EQ(page.SendCurrentKeyList(0), 1);
    // The key list and the mouse's key table are ordered differently, so the page's index map
    // gives the slot of list entry 1. A slot is three bytes, beginning with the type and then
    // value1: slot 5 would start at byte 15.
    const int position = page.Records().GetKeyIndexMap().at(1);
    {
        // The lock covers just these reads and ends with the block, before the page is used again.
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        EXPECT_EQ(mouse_->KeyTable().at(static_cast<size_t>(position) * 3), 0x30);
        EXPECT_EQ(mouse_->KeyTable().at(static_cast<size_t>(position) * 3 + 1), 0xCD);
    }
    EXPECT_EQ(ProfileFile(page)->GetKeyList().at(1).current.type, 0x30);
    CTessaronMouseDevice& rebuilt = RebuiltPage();
    EXPECT_EQ(rebuilt.GetKeyList().at(1).current.type, 0x30);
    // The changed key is marked on the picture and named in the info list.
    EXPECT_EQ(rebuilt.KeyButtons().at(1)->GetKeySetFlag(), 0);
    // The flag reads the opposite of what one might expect: 0 stands for a changed key, as on
    // button 1, and 1 for a key left at its default, as on button 2.
    EXPECT_EQ(rebuilt.KeyButtons().at(2)->GetKeySetFlag(), 1);
    EXPECT_EQ(rebuilt.KeyButtons().at(1)->GetUserToolTitle(), L"Left button");
    // The title names the physical key, and the text tells what is assigned to it.
    EXPECT_FALSE(rebuilt.KeyButtons().at(1)->GetUserToolText().empty());
}

TEST_P(MousePageTest, AMacroKeyLandsInTheProfileTheKeyTableAndTheMacroMemoryAndIsNamedAgain) {
    CTessaronMouseDevice& page = Page();
    // One macro of four events in the user's macro list.
    const std::filesystem::path userData = platform::PathFromWide(page.GetUserDataDir());
    const std::string folder = std::filesystem::relative(userData, folder_.Root()).generic_string();
    Json::Value config;
    // The Guid ties the two files together: the events are read from the file with this name and
    // the extension .mac. The list entry supplies the name that the page shows.
    config["MacroInfo"][0]["Guid"] = "2024_05_06_07_08_09_000";
    config["MacroInfo"][0]["MacroName"] = "Reload";
    folder_.WriteJson(folder + "/macro.config", config);
    Json::Value macro;
    // Makes two presses of the same button: events 0 and 2 go down, events 1 and 3 go up.
    for (int i = 0; i < 4; ++i) {
        Json::Value event;
        event["Action"] = i % 2 == 0 ? "down" : "up";
        event["Button"] = 21;
        event["Delay"] = "40";
        event["Type"] = 10;
        macro["Events"].append(event);
    }
    folder_.WriteJson(folder + "/2024_05_06_07_08_09_000.mac", macro);

    std::vector<KeyListEntry> keys = page.GetKeyList();
    ASSERT_GE(keys.size(), 11u);
    keys[9].current.type = 0x70;  // the side key plays macro 0
    // value1 is the position of the macro in macro.config, here the first entry.
    keys[9].current.value1 = 0;
    keys[9].current.value2 = 1;
    page.SetKeyList(keys);
    page.SaveProfile();
    ASSERT_EQ(page.SendCurrentKeyList(0), 1);
    // The page works out which macros its keys use, and this list is what SendMacros is given.
    EXPECT_EQ(page.GetMacroList(), std::vector<int>{0});
    // Here 0 is the good result, unlike the 1 of SendCurrentKeyList. A refused macro block returns
    // 0 too, so the mouse's macro memory is checked below instead of relying on this value.
    ASSERT_EQ(page.SendMacros(page.GetMacroList()), 0);

    const int position = page.Records().GetKeyIndexMap().at(9);
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        EXPECT_EQ(mouse_->KeyTable().at(static_cast<size_t>(position) * 3), 0x70);
        const std::vector<uint8_t>& block = mouse_->MacroBlock();
        // Header words are stored low byte first, so 0x55AA is 0xAA in byte 0 and 0x55 in byte 1.
        EXPECT_EQ(block.at(0) | block.at(1) << 8, 0x55AA);
        EXPECT_EQ(block.at(4) | block.at(5) << 8, 1) << "one macro";
        // The length word grows with the events: four events of four bytes give 16 + 6 + 16 = 38.
        EXPECT_EQ(block.at(2) | block.at(3) << 8, 16 + 6 + 4 * 4);
    }
    EXPECT_EQ(ProfileFile(page)->GetKeyList().at(9).current.type, 0x70);
    CTessaronMouseDevice& rebuilt = RebuiltPage();
    EXPECT_EQ(rebuilt.GetKeyList().at(9).current.type, 0x70);
    // The macro's name comes from macro.config, looked up again by the rebuilt page through the
    // macro number saved with the key.
    EXPECT_EQ(rebuilt.KeyButtons().at(9)->GetUserToolText(), L"Reload");
}

TEST_P(MousePageTest, ARefusedKeyListIsShownAndThePageAndProfileKeepTheUsersKeys) {
    CTessaronMouseDevice& page = Page();
    std::vector<KeyListEntry> keys = page.GetKeyList();
    ASSERT_GE(keys.size(), 11u);
    keys[1].current.type = 0x30;  // taken by the mouse
    keys[1].current.value1 = 0xCD;
    page.SetKeyList(keys);
    page.SaveProfile();
    // This first write has to succeed, so that the mouse holds 0xCD when it refuses 0xB5. A page
    // that took its keys back from the mouse would then show 0xCD and fail the checks below.
    ASSERT_EQ(page.SendCurrentKeyList(0), 1);

    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
        plan.Add({devsim::VendorFault::StatusFF, 0x09, 0, 1});  // the key table write
    });
    keys[1].current.value1 = 0xB5;  // refused
    page.SetKeyList(keys);
    page.SaveProfile();
    // A refused key list gives 0, whereas a refused settings write gives a negative number.
    EXPECT_EQ(page.SendCurrentKeyList(0), 0);

    EXPECT_EQ(page.GetKeyList().at(1).current.value1, 0xB5);
    EXPECT_EQ(ProfileFile(page)->GetKeyList().at(1).current.value1, 0xB5);
    EXPECT_TRUE(FindIn<CControlUI>(page, L"device_tishi_info")->IsVisible());
}

TEST_P(MousePageTest, DpiStagesEnableDisableAndSelect) {
    CTessaronMouseDevice& page = Page();
    for (int i = 0; i < 6; ++i) {
        // Leaves stages 0 and 3 on, so that one more step reaches the case of a single remaining
        // stage.
        page.SetDpiStageEnabled(i, i == 0 || i == 3);
    }
    // Switching off stage 3 leaves stage 0 as the only one: its check can no longer be cleared.
    page.SetDpiStageEnabled(3, false);
    auto* check0 = FindIn<COptionUI>(page, L"DPI_enable_check_0");
    EXPECT_FALSE(check0->IsEnabled());
    EXPECT_FALSE(FindIn<CControlUI>(page, L"DPI_layout_3")->IsEnabled());
    EXPECT_FALSE(page.IsDpiStageEnabled(3));
    // The stage's row is disabled but not its own check, so the user can switch it on again.
    EXPECT_FALSE(FindIn<CControlUI>(page, L"DPI_slider_3")->IsEnabled());
    EXPECT_TRUE(FindIn<CControlUI>(page, L"DPI_enable_check_3")->IsEnabled());

    // Stage 2 was switched off by the loop above and can still be selected as the active one.
    page.SelectDpiStage(2);
    for (int i = 0; i < 6; ++i) {
        // Exactly one of the six marks may be set, so each stage is checked and not just the
        // chosen one.
        EXPECT_EQ(Marked(page, L"DPI_select_check_" + std::to_wstring(i)), i == 2) << i;
    }
    // The active stage's slider, check and edit look different from the others'.
    page.SetDpiSliderValue(2, 1600);
    page.SetDpiSliderValue(4, 800);
    auto* active = FindIn<CSliderUI>(page, L"DPI_slider_2");
    auto* other = FindIn<CSliderUI>(page, L"DPI_slider_4");
    EXPECT_EQ(active->GetThumbImage(), L"Control/SliderBar1_Thumb.png");
    EXPECT_EQ(other->GetThumbImage(), L"Control/SliderBar2_Thumb.png");
    EXPECT_EQ(active->GetForeImage(), L"Control/SliderBar_BK1.png");
    // Stages 2 and 4 are both switched off, yet only the active one has its enable check locked.
    EXPECT_FALSE(FindIn<CControlUI>(page, L"DPI_enable_check_2")->IsEnabled());
    EXPECT_TRUE(FindIn<CControlUI>(page, L"DPI_enable_check_4")->IsEnabled());
    EXPECT_EQ(FindIn<CControlUI>(page, L"DPI_edit_2")->GetBorderColor(), CTessaronMouseDevice::kActiveEditBorder);
    EXPECT_EQ(FindIn<CControlUI>(page, L"DPI_edit_4")->GetBorderColor(), CTessaronMouseDevice::kEditBorder);
}

TEST_P(MousePageTest, TypedDpiValuesAreRoundedAndLimitedToTheSlidersRange) {
    CTessaronMouseDevice& page = Page();
    ASSERT_EQ(page.GetPageKind(), 4);
    page.SetDpiSliderValue(2, 1201);
    // The edit box rounds up to the next multiple of 50: 1201 becomes 1250, where rounding to the
    // nearest would give 1200. The slider keeps the exact 1201, and a value already on a step,
    // such as 1200, stays as it is.
    EXPECT_EQ(FindIn<CControlUI>(page, L"DPI_edit_2")->GetText(), L"1250");
    EXPECT_EQ(page.GetDpiSliderValue(2), 1201);
    page.SetDpiSliderValue(2, 1200);
    EXPECT_EQ(FindIn<CControlUI>(page, L"DPI_edit_2")->GetText(), L"1200");

    // A typed value is held to the range of the stage's slider, which the sensor sets (30000
    // for the 0x3950, 26000 for the 0x3395), whatever the page kind.
    struct Typed {
        const wchar_t* text;
        uint16_t sensor;
        int kind;
        int expected;
    };
    // Besides plain values the rows cover text below the minimum, empty text, a negative number
    // and one too large for 32 bits. Each of these ends at a bound of the range: 99999999999
    // becomes 30000 and -400 becomes 50.
    for (const Typed& typed : {Typed{L"25", 0x3950, 4, 50}, Typed{L"", 0x3950, 4, 50},
                               Typed{L"28000", 0x3950, 4, 28000}, Typed{L"28000", 0x3395, 4, 26000},
                               Typed{L"28000", 0x3950, 2, 28000}, Typed{L"28000", 0x3395, 2, 26000},
                               Typed{L"99999999999", 0x3950, 4, 30000}, Typed{L"-400", 0x3395, 2, 50}}) {
        // Narrows the text character by character, which is enough for the plain digits and signs
        // used in the table.
        SCOPED_TRACE(std::string(typed.text, typed.text + std::wcslen(typed.text)) + " sensor " +
                     std::to_string(typed.sensor) + " kind " + std::to_string(typed.kind));
        {
            std::lock_guard<std::mutex> lock(mouse_->Lock());
            // The device info holds the sensor number low byte first: 0x3950 is 0x50 in byte 9 and
            // 0x39 in byte 10.
            mouse_->DeviceInfo()[9] = static_cast<uint8_t>(typed.sensor);
            mouse_->DeviceInfo()[10] = static_cast<uint8_t>(typed.sensor >> 8);
        }
        // Lets the page learn the new sensor and with it the slider's range, so it must come
        // before the text is evaluated. The page kind is set after the read, so the row's own kind
        // is in force.
        page.ReadDeviceInfo(0);
        page.SetPageKind(typed.kind);
        FindIn<CControlUI>(page, L"DPI_edit_1")->SetText(typed.text);
        EXPECT_EQ(page.GetDpiEditValue(1), typed.expected);
    }
    // Stages handed to the page are kept and sent byte for byte: X and Y as they are, past
    // either bound, for the device to take or refuse.
    page.SetPageKind(2);
    // The last row of the table left the page with sensor 0x3395 and its limit of 26000, so both
    // values lie above the slider's range. X and Y differ to show that Y is not filled in from X.
    page.SetDPIStages(WithStage(page, 0, [](DpiStage& s) {
        s.dpiX[0] = 0x60, s.dpiX[1] = 0x6D;  // 28000
        s.dpiY[0] = 0x40, s.dpiY[1] = 0x9C;  // 40000
    }));
    page.SaveProfile();
    ASSERT_EQ(page.SendDeviceSettings(0, 0, 1, 0, 0), 1);
    const MouseProfileRecord record = DeviceRecord();
    // Stage 0 begins at byte 14, so X is in bytes 16 and 17 and Y in bytes 18 and 19.
    EXPECT_EQ(record[16] | record[17] << 8, 28000);
    EXPECT_EQ(record[18] | record[19] << 8, 40000);
    // Copied by value, because the profile data is a temporary that is gone at the end of this
    // statement.
    const DpiStage kept = ProfileFile(page)->GetDPIStages().at(0);
    EXPECT_EQ(Dpi(kept), 28000);
    EXPECT_EQ(kept.dpiY[0] | kept.dpiY[1] << 8, 40000);

    // Key response: typed or handed values stay within 2 to 50.
    page.SetKeyDelayValue(1);
    EXPECT_EQ(FindIn<CControlUI>(page, L"Key_Delay_edit_timeSet")->GetText(), L"2");
    page.SetKeyDelayValue(75);
    EXPECT_EQ(page.GetKeyDelayValue(), 50);
    // 4000000000 does not fit a signed 32-bit integer and must still end at the upper limit, not
    // wrap to a negative number and come out as 2.
    FindIn<CControlUI>(page, L"Key_Delay_edit_timeSet")->SetText(L"4000000000");
    EXPECT_EQ(page.GetKeyDelayValue(), 50);
    // An option number outside the list falls back to a fixed choice: option 0 for the polling
    // rate and option 1 for the receiver's power.
    page.SetPollingRateOption(9);
    EXPECT_TRUE(Marked(page, L"polling_rate_option_0"));
    page.SetReceiverPowerOption(5);
    EXPECT_TRUE(Marked(page, L"receiver_power_option_1"));
}

// Page kinds 3 and 4 always carry a sleep delay of 60 s in the record, so a profile whose own
// sleep delay is 0 still sends its settings there; on kind 2 nothing is written.
TEST_P(MousePageTest, ASleepDelayOfZeroStopsTheWriteOnlyWhereTheRecordCarriesIt) {
    CTessaronMouseDevice& page = Page();
    MouseSystemSettings settings = page.GetSystemStages();
    // All three fields are cleared, the chosen sleep time and both parts of the delay, so that no
    // other field can supply a delay.
    settings.field[kFieldDormancyTime] = 0;
    settings.field[kFieldSleepTimeLow] = 0;
    settings.field[kFieldSleepTimeHigh] = 0;
    page.SetSystemStages(settings);
    page.SaveProfile();
    struct Case {
        int kind;
        int result;
        int sleepOnDevice;  // -1: no write
    };
    for (const Case& c : {Case{2, 0, -1}, Case{3, 1, 60}, Case{4, 1, 60}}) {
        SCOPED_TRACE(c.kind);
        page.SetPageKind(c.kind);
        // Command 0x06 is the settings write. Its count is taken before each send, so the kind 2
        // case can show that nothing went out at all.
        const int writes = mouse_->ExchangeCount(0x06);
        // Each kind gets its own DPI, 1200, 1300 and 1400, so a record left by the previous case
        // cannot pass for a new write.
        page.SetDPIStages(WithStage(page, 3, [&](DpiStage& s) { SetDpi(s, 1000 + 100 * c.kind); }));
        // 0 means that no write was made, as distinct from the negative result of a write the
        // mouse refused.
        EXPECT_EQ(page.SendDeviceSettings(0, 0, 1, 0, 0), c.result);
        const MouseProfileRecord record = DeviceRecord();
        if (c.sleepOnDevice < 0) {
            EXPECT_EQ(mouse_->ExchangeCount(0x06), writes);
        } else {
            EXPECT_EQ(record[68] | record[69] << 8, c.sleepOnDevice);
            // Stage 3 starts at 14 + 27 = 41, so its X value is in bytes 43 and 44.
            EXPECT_EQ(record[14 + 27 + 2] | record[14 + 27 + 3] << 8, 1000 + 100 * c.kind);
        }
    }
}

// A write the mouse refuses is shown; the page and the profile keep what the user chose, and
// nothing the mouse holds is written into the profile.
TEST_P(MousePageTest, ARefusedWriteIsShownAndTheProfileKeepsWhatTheUserChose) {
    CTessaronMouseDevice& page = Page();
    const int before = Dpi(page.GetDPIStages().at(1));
    // If the mouse already held 12000, the later checks could not tell the user's value from the
    // mouse's.
    ASSERT_NE(before, 12000);
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
        // The fault strikes a single settings write, which is why the last write of this test is
        // accepted again.
        plan.Add({devsim::VendorFault::StatusFF, 0x06, 0, 1});
    });
    page.SetDPIStages(WithStage(page, 1, [](DpiStage& s) { SetDpi(s, 12000); }));
    page.SaveProfile();
    // Taken after the save and before the send, so any difference found later was made by the
    // send.
    const std::string fileBefore = FileBytes(page.GetProfilePath());
    EXPECT_LT(page.SendDeviceSettings(0, 0, 1, 0, 0), 0);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
    // files.
    EXPECT_TRUE(FileBytes(page.GetProfilePath()) == fileBefore) << "the profile file is not rewritten";
    EXPECT_EQ(Dpi(ProfileFile(page)->GetDPIStages().at(1)), 12000);
    EXPECT_EQ(Dpi(page.GetDPIStages().at(1)), 12000);
    auto* tip = FindIn<CControlUI>(page, L"device_tishi_info");
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_NE(tip->GetText().find(L"did not take"), std::wstring::npos);

    // A refused macro block is shown the same way, and still counts as sent for the keys.
    tip->SetVisible(false);
    const std::string folder =
        std::filesystem::relative(platform::PathFromWide(page.GetUserDataDir()), folder_.Root()).generic_string();
    Json::Value config;
    config["MacroInfo"][0]["Guid"] = "2024_05_06_07_08_09_000";
    config["MacroInfo"][0]["MacroName"] = "Reload";
    folder_.WriteJson(folder + "/macro.config", config);
    Json::Value macro;
    macro["Events"][0]["Action"] = "down";
    macro["Events"][0]["Button"] = 21;
    macro["Events"][0]["Delay"] = "40";
    macro["Events"][0]["Type"] = 10;
    folder_.WriteJson(folder + "/2024_05_06_07_08_09_000.mac", macro);
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) {
        plan.Add({devsim::VendorFault::StatusFF, 0x15, 0, 1});
    });
    // The return value is 0 although the block was refused, so the hint that was hidden beforehand
    // is the only sign of the refusal.
    EXPECT_EQ(page.SendMacros({0}), 0);
    EXPECT_TRUE(tip->IsVisible());

    // The next write goes through.
    page.SetDPIStages(WithStage(page, 1, [](DpiStage& s) { SetDpi(s, 9000); }));
    page.SaveProfile();
    EXPECT_EQ(page.SendDeviceSettings(0, 0, 1, 0, 0), 1);
    EXPECT_EQ(Dpi(ProfileFile(page)->GetDPIStages().at(1)), 9000);
    const MouseProfileRecord record = DeviceRecord();
    EXPECT_EQ(record[14 + 9 + 2] | record[14 + 9 + 3] << 8, 9000);
}

TEST_P(MousePageTest, TheReceiversLinkLostAndBack) {
    if (!Receiver()) {
        GTEST_SKIP() << "the link is the receiver's";
    }
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        // Byte 12 of the active record is the active stage. It is set to 0 before the page
        // connects, so that the jump to stage 2 later in the test is a real change.
        mouse_->Profile().at(static_cast<size_t>(mouse_->Profile().at(0)) * 96 + 12) = 0;
    }
    CTessaronMouseDevice& page = Page();
    EXPECT_EQ(page.IsLinkAlive(), 1);
    page.QueryPowerState();
    EXPECT_EQ(main_.Count(WM_DEVICE_POWER_MSG), 1);
    // Remembers what the mouse holds for stage 0, since the user's 3200 never reaches it and this
    // value has to return on reconnection.
    const int before = Dpi(page.GetDPIStages().at(0));

    mouse_->SetAwake(false);
    EXPECT_EQ(page.IsLinkAlive(), 0);
    page.QueryPowerState();
    EXPECT_EQ(main_.Count(WM_DEVICE_POWER_MSG), 1) << "no power message without a link";
    page.SetDPIStages(WithStage(page, 0, [](DpiStage& s) { SetDpi(s, 3200); }));
    page.SaveProfile();
    // Without a link either 0 or a negative result is accepted; the test only rules out success.
    EXPECT_LE(page.SendDeviceSettings(0, 0, 1, 0, 0), 0);
    EXPECT_EQ(Dpi(ProfileFile(page)->GetDPIStages().at(0)), 3200) << "the profile keeps what the user chose";
    EXPECT_EQ(Dpi(page.GetDPIStages().at(0)), 3200);
    EXPECT_TRUE(FindIn<CControlUI>(page, L"device_tishi_info")->IsVisible());

    // Back: the mouse changed stage on its own meanwhile; the sync request shows it and tells
    // the main window the new stage's DPI.
    {
        std::lock_guard<std::mutex> lock(mouse_->Lock());
        mouse_->Profile().at(static_cast<size_t>(mouse_->Profile().at(0)) * 96 + 12) = 2;
    }
    mouse_->SetAwake(true);
    EXPECT_EQ(page.IsLinkAlive(), 1);
    page.OnDeviceSyncRequest();
    // Fatal, because back() on an empty message list would be undefined.
    ASSERT_EQ(main_.Count(WM_DEVICE_DPI_STAGE_MSG), 1);
    const auto& message = main_.messages.back();
    EXPECT_EQ(message.msg, WM_DEVICE_DPI_STAGE_MSG);
    // The message carries the DPI of the new stage in wParam and the sensor number in lParam.
    EXPECT_EQ(static_cast<int>(message.wParam), page.GetDpiSliderValue(2));
    EXPECT_EQ(message.lParam, 0x3950);
    EXPECT_TRUE(Marked(page, L"DPI_select_check_2"));
    page.QueryPowerState();
    EXPECT_EQ(main_.Count(WM_DEVICE_POWER_MSG), 2);
    // A sync request that finds the stage unchanged sends nothing more.
    page.OnDeviceSyncRequest();
    EXPECT_EQ(main_.Count(WM_DEVICE_DPI_STAGE_MSG), 1);
    // The connection that follows a link's return reads what the mouse holds into the page and
    // the profile.
    page.OnDeviceConnected();
    // Reconnecting makes the mouse the source again: the 3200 chosen while the link was down is
    // replaced, in the file and on the slider, by the value the mouse kept.
    EXPECT_EQ(Dpi(ProfileFile(page)->GetDPIStages().at(0)), before);
    EXPECT_EQ(page.GetDpiSliderValue(0), before);
}

TEST_P(MousePageTest, ProfileSwitchReports) {
    CTessaronMouseDevice& page = Page();
    // The lowest hex digit is the profile and the next one the stage: 0x1125 selects profile 5 and
    // stage 2.
    page.OnProfileSwitchReport(0x1125);
    EXPECT_EQ(page.GetActiveProfileIndex(), 5);
    EXPECT_EQ(page.GetDeviceDpiStage(), 2);
    page.OnProfileSwitchReport(0x1013);
    EXPECT_EQ(page.GetActiveProfileIndex(), 3);
    // 0x1013 switches to profile 3 but leaves the stage at 2, even though its stage digit is 1.
    EXPECT_EQ(page.GetDeviceDpiStage(), 2);
    page.OnProfileSwitchReport(0x1227);
    EXPECT_EQ(page.GetActiveProfileIndex(), 3);
    // With the channel closed a report is ignored; otherwise 0x1001 would select profile 1.
    page.CommandChannel().SetOpen(0);
    page.OnProfileSwitchReport(0x1001);
    EXPECT_EQ(page.GetActiveProfileIndex(), 3);
}

TEST_P(MousePageTest, OptionPagesAndTheHint) {
    CTessaronMouseDevice& page = Page();
    page.SelectOptionPage(3);
    EXPECT_TRUE(Marked(page, L"mouse_device_seting_option_3"));
    // 17 is not an option page, so the first page is shown and the mark moves there from page 3.
    page.SelectOptionPage(17);
    EXPECT_TRUE(Marked(page, L"mouse_device_seting_option_0"));
    EXPECT_FALSE(Marked(page, L"mouse_device_seting_option_3"));
    auto* tip = FindIn<CControlUI>(page, L"device_tishi_info");
    tip->SetVisible(true);
    page.SelectFunctionPage(3);
    EXPECT_FALSE(tip->IsVisible());
    // Version row of the 0x228A receiver.
    EXPECT_EQ(FindIn<CControlUI>(page, L"root1")->IsVisible(), Receiver());
}

TEST_P(MousePageTest, DestroyedWhileItsThreadsRunEveryThreadEnds) {
    // Declared outside the block so that it outlives the page and still catches what the threads
    // print while ending.
    platform::ScopedDebugCapture debug;
    {
        CTessaronMouseDevice& page = Page();
        ASSERT_TRUE(page.IsLightThreadRunning());
        LightInfo info = page.GetLightSettings();
        info.mode = 0;  // the wave: a frame every few ticks
        page.SetLightSettings(info);
        page.ApplyLightSettings();
        // The light thread runs on the test's clock, so time is moved by hand, one step at a time.
        // The yield gives the thread a chance to draw frames between the steps.
        for (int ms = 0; ms < 50; ++ms) {
            clock_.Advance(1);
            std::this_thread::yield();
        }
        // A device exchange from the UI thread while the light thread runs its frames.
        EXPECT_EQ(page.SendDeviceSettings(0, 0, 1, 0, 0), 1);
        CloseWindows();  // the page goes with its window
    }
    const std::vector<std::string> texts = debug.Texts();
    // The light thread prints this line when it leaves. One copy shows that it ended before
    // CloseWindows returned and that it ran only once; the text must match the page's exactly.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("MS灯光线程设定退出")), 1);
}

TEST_P(MousePageTest, LedFramesReachTheButtonsInTheirOwnColour) {
    CTessaronMouseDevice& page = Page(false);  // no light thread writing the frame meanwhile
    // Fatal because the button is used directly below.
    ASSERT_NE(page.LedButtons().at(4), nullptr);
    ASSERT_EQ(page.SecondLedButtons().size(), 15u);
    page.SetLightOutput(true);
    // PackEntry takes red, green, blue and then the level, which the button reports separately as
    // its colour and its light level.
    page.SetLedColor(4, LightEngine::PackEntry(0x00, 0xFF, 0x00, 0xC0));  // green
    page.OutputLightFrame();
    EXPECT_EQ(page.LedButtons()[4]->GetLightColor(), 0x00FF00u);
    EXPECT_EQ(page.LedButtons()[4]->GetLightLevel(), 0xC0);
    // The second picture keeps its white 0xFFFFFF while its tab is hidden; a frame only goes to
    // buttons that are on show.
    EXPECT_EQ(page.SecondLedButtons()[4]->GetLightColor(), 0xFFFFFFu) << "its tab is not shown";
    page.SelectOptionPage(2);  // the lighting tab with the second picture
    // A different colour and level from the first frame, so the second picture's buttons can only
    // match by receiving this new frame.
    page.SetLedColor(4, LightEngine::PackEntry(0x00, 0x00, 0xFF, 0x40));  // blue
    page.OutputLightFrame();
    EXPECT_EQ(page.SecondLedButtons()[4]->GetLightColor(), 0x0000FFu);
    EXPECT_EQ(page.SecondLedButtons()[4]->GetLightLevel(), 0x40);
}

}  // namespace
}  // namespace page_test
