// The headset page's audio side against our audio library: the calls of the start-up in order,
// with their property names, value forms and parameters; its failure paths; the live values
// read at connection; and each panel operation's writes, settings, profile and library store.

#include <fstream>

#include "HeadsetPageFixture.h"

namespace headset_test {
namespace {

using Lines = std::vector<std::string>;

// The start-up on a library that has stored nothing yet: every read of a setting fails, so
// its default is written, then the live values are read.
Lines FirstStartUp() {
    Lines lines = {"ConfLibInit", "CreateDeviceList", "GetDeviceCount 0", "GetDeviceCount 0",
                   "GetDeviceById 0 0", "GetDeviceCount 1", "GetDeviceById 1 0",
                   "PropertyControl capture get GetSupportFeature", "PropertyControl render get GetSupportFeature"};
    auto ensure = [&](const std::string& endpoint, const std::string& name, const std::string& value,
                      const std::string& param = "") {
        lines.push_back("PropertyControl " + endpoint + " get " + name + param);
        lines.push_back("PropertyControl " + endpoint + " set " + name + " " + value + param);
    };
    ensure("render", "VirtualSurroundEffectControl", "int=0", " param=4,-1,0");
    lines.push_back("PropertyControl capture get Enable_ENC_LFX param=0");
    lines.push_back("PropertyControl capture set Enable_ENC_LFX int=0");
    ensure("capture", "VolumeControl", "float=0", " param=-1");
    ensure("render", "Enable_EQ_GFX", "int=0");
    for (int band = 1; band <= 10; ++band) {
        ensure("render", "EQ_Slider" + std::to_string(band), "int=0");
    }
    for (const char* name : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"}) {
        ensure("render", name, "int=0");
    }
    ensure("capture", "MuteControl", "int=0");
    ensure("capture", "VolumeScalarControl", "float=0", " param=-1");
    ensure("capture", "AAVolumeControl", "float=0", " param=0");
    ensure("capture", "AAMuteControl", "int=0");
    ensure("capture", "AAVolumeScalarControl", "float=0", " param=0");
    ensure("capture", "Enable_MAGICVOICE", "int=0");
    ensure("capture", "MagicVoice_Selection", "int=0");
    for (const char* name : {"GetMaxVol", "GetMinVol", "GetVolStep"}) {
        lines.push_back(std::string("PropertyControl capture get ") + name);
    }
    lines.push_back("PropertyControl capture get VolumeControl param=-1");
    lines.push_back("PropertyControl capture get MuteControl");
    lines.push_back("PropertyControl capture get VolumeScalarControl param=-1");
    for (const char* name : {"GetAAMaxVol", "GetAAMinVol", "GetAAVolStep"}) {
        lines.push_back(std::string("PropertyControl capture get ") + name);
    }
    lines.push_back("PropertyControl capture get AAVolumeControl param=0");
    lines.push_back("PropertyControl capture get AAMuteControl");
    lines.push_back("PropertyControl capture get AAVolumeScalarControl param=0");
    for (int band = 1; band <= 10; ++band) {
        lines.push_back("PropertyControl render get EQ_Slider" + std::to_string(band));
    }
    lines.push_back("PropertyControl capture get Enable_MAGICVOICE");
    lines.push_back("PropertyControl capture get MagicVoice_Selection");
    return lines;
}

class HeadsetAudioTest : public HeadsetPageFixture {};

TEST_F(HeadsetAudioTest, TheStartUpCallsTheLibraryInOrderAndWritesOnlyMissingDefaults) {
    Page();
    EXPECT_EQ(library_.Calls(), FirstStartUp());

    // The library keeps what it was given: a second start-up writes nothing.
    CloseWindows();
    library_.Reset(kHeadsetScenario);
    CTessaronHS6533Device& again = Page();
    for (const std::string& line : library_.Calls()) {
        EXPECT_EQ(line.find(" set "), std::string::npos) << line;
    }
    EXPECT_TRUE(again.IsAudioAvailable());
}

TEST_F(HeadsetAudioTest, LiveValuesReplaceTheProfilesAtConnection) {
    library_.Reset(R"({"render": [{"name": "render"}],
        "capture": [{"name": "capture", "features": "131072,0,0,0,0,0,0"}],
        "values": {"capture": {"VolumeScalarControl": "0.29", "MuteControl": "1",
                               "AAVolumeScalarControl": "0.5", "AAMuteControl": "0",
                               "Enable_MAGICVOICE": "1", "MagicVoice_Selection": "2"}}})");
    CTessaronHS6533Device& page = Page();
    page.OnDeviceConnected();
    const HeadsetSystemSettings live = page.GetAudioSettings();
    EXPECT_EQ(live.micInValue, 29) << "a level of 0.29 is shown as 29, not 28";
    EXPECT_EQ(live.micInSelect, 0) << "muted";
    EXPECT_EQ(live.micMonitorValue, 50);
    EXPECT_EQ(live.micMonitorSelect, 1);
    EXPECT_EQ(live.magicEnable, 1);
    EXPECT_EQ(live.magicType, 3);
    EXPECT_EQ(page.VoicePanel()->GetMicInValue(), 29);

    // A text that is no number reads as the property's default; a selection out of range
    // leaves the voice as it was.
    library_.Reset(R"({"render": [{"name": "render"}], "capture": [{"name": "capture"}],
        "values": {"capture": {"VolumeScalarControl": "loud", "MagicVoice_Selection": "7"}}})");
    page.ReadAudioProperties();
    EXPECT_EQ(page.GetAudioSettings().micInValue, 0);
    EXPECT_EQ(page.GetAudioSettings().magicType, 3);
}

struct FailureCase {
    const char* name;
    bool libraryPresent;
    const char* scenario;
    Lines calls;           // the start-up's calls (all of them)
    const wchar_t* box;    // the message shown, or null
    bool panelsEnabled;
};

TEST_F(HeadsetAudioTest, FailuresOfTheLibraryLeaveThePageWorking) {
    const FailureCase cases[] = {
        {"no library", false, "{}", {}, nullptr, false},
        {"initialisation fails", true, R"({"initResult": 5})", {"ConfLibInit"}, L"ConfLibInit called failed!", false},
        {"no render endpoint", true, R"({"capture": [{"name": "capture"}]})",
         {"ConfLibInit", "CreateDeviceList", "GetDeviceCount 0"}, nullptr, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindows();
        UseLibrary(c.libraryPresent);
        library_.Reset(c.scenario);
        CTessaronHS6533Device& page = Page();
        EXPECT_EQ(library_.Calls(), c.calls);
        const auto shown = boxes_.TakeShown();
        ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(shown[0].text, c.box);
        }
        EXPECT_EQ(page.VoicePanel()->IsEnabled(), c.panelsEnabled);
        EXPECT_EQ(page.MagicPanel()->IsEnabled(), c.panelsEnabled);

        // The rest of the page works; a microphone change that reaches no library is not
        // stored, and a library given up is not called again.
        page.OnDeviceConnected();
        EXPECT_EQ(page.GetLightSettings().mode, page.ProfileData().GetLightInfo().mode);
        const HeadsetSystemSettings before = StoredSettings(page);
        ASSERT_NE(before.micInValue, 85);
        page.VoicePanel()->SetMicInValue(85);
        page.SetMicVolume();
        EXPECT_EQ(StoredSettings(page).micInValue, before.micInValue);
        const Lines after = library_.Calls();
        if (!c.panelsEnabled) {
            EXPECT_EQ(after.size(), c.calls.size()) << "no call after the library was given up";
        } else {
            EXPECT_EQ(after.back(), "PropertyControl none set VolumeScalarControl float=0.85 param=-1");
        }
    }
}

TEST_F(HeadsetAudioTest, TheEndpointSearchAndTheFeatureList) {
    // Render kinds are tried in the order 1, 12, 7, 4; a kind-1 endpoint without the flag is
    // passed over. A feature list of six fields is refused with a message.
    library_.Reset(R"({"render": [{"name": "r4", "kind": 4, "flag": 1}, {"name": "r1off", "kind": 1, "flag": 0},
                                  {"name": "r7", "kind": 7, "flag": 1}, {"name": "r12", "kind": 12, "flag": 1},
                                  {"name": "r1", "kind": 1, "flag": 1}],
                       "capture": [{"name": "mic", "kind": 2, "features": "131072,0,0,0,0,0"}]})");
    CTessaronHS6533Device& page = Page();
    const Lines calls = library_.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PropertyControl r1 get GetSupportFeature"), calls.end());
    // Every render call goes to that endpoint.
    for (const std::string& line : calls) {
        if (line.rfind("PropertyControl r", 0) == 0) {
            EXPECT_EQ(line.rfind("PropertyControl r1 ", 0), 0u) << line;
        }
    }
    const auto shown = boxes_.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"UpdateAPOAvailable failed!");
    // Without the feature bit the voice changer's switch is not read at connection.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PropertyControl mic get Enable_MAGICVOICE"), 1)
        << "read once, for its default";
    EXPECT_TRUE(page.IsAudioAvailable());
}

// The calls made since the last look.
class CallsSince {
public:
    explicit CallsSince(StandInLibrary& library) : library_(library), seen_(library.Calls().size()) {}
    Lines New() {
        const Lines all = library_.Calls();
        Lines fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

private:
    StandInLibrary& library_;
    size_t seen_;
};

Lines CurveWrites(const std::vector<int>& curve) {
    Lines lines = {"PropertyControl render set Enable_EQ_GFX int=1"};
    for (size_t band = 0; band < curve.size(); ++band) {
        lines.push_back("PropertyControl render set EQ_Slider" + std::to_string(band + 1) + " int=" +
                        std::to_string(curve[band]));
    }
    return lines;
}

std::vector<int> Sliders(CVoice6533ControlUI& panel) {
    std::vector<int> values;
    for (int band = 0; band < 10; ++band) {
        values.push_back(panel.GetBandValue(band));
    }
    return values;
}

TEST_F(HeadsetAudioTest, APresetWritesItsCurveAndABandMoveOnlyThatBand) {
    CTessaronHS6533Device& page = Page();
    page.OnDeviceConnected();
    CVoice6533ControlUI& panel = *page.VoicePanel();
    CallsSince calls(library_);

    page.SelectEqPreset(6);
    const std::vector<int> six = {7, 14, -13, -6, -1, 8, 13, 7, 2, 6};
    EXPECT_EQ(calls.New(), CurveWrites(six));
    EXPECT_EQ(Sliders(panel), six);
    EXPECT_EQ(panel.GetSelectedEqOption(), 6);
    EXPECT_EQ(StoredSettings(page).eqType, 6);
    CHs6533Profiledata file;
    file.LoadDeviceSection(page.GetProfilePath());
    EXPECT_EQ(file.GetEQPresetValues(6), six);

    page.SelectEqPreset(2);
    (void)calls.New();
    panel.SetBandValue(3, 9);
    page.SetEqBand(3);
    EXPECT_EQ(calls.New(), Lines{"PropertyControl render set EQ_Slider4 int=9"});
    EXPECT_EQ(panel.GetSelectedEqOption(), 13);
    EXPECT_EQ(panel.GetCustomEqSelection(), -1);
    EXPECT_EQ(StoredSettings(page).eqType, 2) << "a moved band is not stored";

    for (int none : {0, 14, -1}) {
        page.SelectEqPreset(none);
    }
    EXPECT_TRUE(calls.New().empty());
}

TEST_F(HeadsetAudioTest, CustomPresetsAreSavedOverwrittenRefusedAndDeleted) {
    CTessaronHS6533Device& page = Page();
    page.OnDeviceConnected();
    CVoice6533ControlUI& panel = *page.VoicePanel();
    auto curve = [&](int base) {
        std::vector<int> values;
        for (int band = 0; band < 10; ++band) {
            values.push_back(base + band);
            panel.SetBandValue(band, base + band);
        }
        return values;
    };
    auto save = [&](const std::wstring& name) {
        panel.SetCustomEqName(name);
        return page.SaveCustomEq();
    };
    // The custom controls take input only while the custom curve is chosen.
    page.SelectEqPreset(13);
    EXPECT_TRUE(page.VoicePanel()->IsEnabled());
    CallsSince calls(library_);

    EXPECT_EQ(save(L""), -1) << "no name and no preset chosen";
    const auto a = curve(-5);
    EXPECT_EQ(save(L"Bass"), 1);
    EXPECT_EQ(page.GetCustomEqNames(), std::vector<std::wstring>{L"Bass"});
    EXPECT_EQ(panel.GetCustomEqSelection(), 0);
    EXPECT_TRUE(panel.GetCustomEqName().empty());
    EXPECT_EQ(save(L"bASS"), 0) << "names compare without case";
    EXPECT_EQ(panel.GetCustomEqCount(), 1);
    EXPECT_EQ(save(std::wstring(CTessaronHS6533Device::kMaxCustomEqNameChars + 1, L'x')), -1);
    const auto overwritten = curve(1);
    EXPECT_EQ(save(L""), 1) << "no name: the chosen preset takes the sliders";
    EXPECT_TRUE(calls.New().empty()) << "saving writes nothing to the library";
    {
        CHs6533Profiledata file;
        file.LoadDeviceSection(page.GetProfilePath());
        EXPECT_EQ(file.GetCustomEQValues(0), overwritten);
        EXPECT_EQ(file.GetCustomEQNames(), std::vector<std::wstring>{L"Bass"});
    }
    (void)a;

    const auto b = curve(3);
    ASSERT_EQ(save(L"Voice"), 1);
    const auto c = curve(-9);
    ASSERT_EQ(save(L"Game"), 1);
    // Choosing a preset in the list sends its curve and keeps the choice.
    (void)calls.New();
    panel.SelectCustomEq(1);
    page.ApplyCustomEq();
    EXPECT_EQ(calls.New(), CurveWrites(b));
    EXPECT_EQ(Sliders(panel), b);
    EXPECT_EQ(StoredSettings(page).customEqSelectIndex, 1);
    // The second of three goes: the first and the third keep their own curves, the first is
    // chosen and shown.
    panel.SelectCustomEq(1);
    page.DeleteCustomEq();
    EXPECT_EQ(page.GetCustomEqNames(), (std::vector<std::wstring>{L"Bass", L"Game"}));
    EXPECT_EQ(panel.GetCustomEqSelection(), 0);
    EXPECT_EQ(Sliders(panel), overwritten);
    {
        CHs6533Profiledata file;
        file.LoadDeviceSection(page.GetProfilePath());
        EXPECT_EQ(file.GetCustomEQValues(1), c);
        EXPECT_EQ(file.GetCustomEQNames(), (std::vector<std::wstring>{L"Bass", L"Game"}));
    }

    // Up to twenty, the twenty-first is refused.
    for (int i = 3; i <= 20; ++i) {
        ASSERT_EQ(save(L"P" + std::to_wstring(i)), 1) << i;
    }
    EXPECT_EQ(panel.GetCustomEqCount(), 20);
    EXPECT_EQ(save(L"One more"), -1);
    EXPECT_EQ(panel.GetCustomEqCount(), 20);

    // The last one gone: preset 1 is chosen, the custom controls are off, no name is stored.
    while (panel.GetCustomEqCount() > 0) {
        panel.SelectCustomEq(0);
        page.DeleteCustomEq();
    }
    EXPECT_EQ(panel.GetSelectedEqOption(), 1);
    EXPECT_EQ(StoredSettings(page).eqType, 1);
    CHs6533Profiledata file;
    file.LoadDeviceSection(page.GetProfilePath());
    EXPECT_TRUE(file.GetCustomEQNames().empty());
}

TEST_F(HeadsetAudioTest, MicrophoneAndVoiceChangerWritesAndWhatIsStored) {
    CTessaronHS6533Device& page = Page();
    page.OnDeviceConnected();
    CVoice6533ControlUI& voice = *page.VoicePanel();
    CMagicControlUI& magic = *page.MagicPanel();
    CallsSince calls(library_);

    voice.SetMicInValue(75);
    page.SetMicVolume();
    voice.SetMicMonitorValue(40);
    page.SetMicMonitorVolume();
    const int mutedBefore = page.GetMicMuted();
    page.ToggleMicMute();
    page.ToggleMicMonitorMute();
    page.SetMagicVoiceType(3);
    EXPECT_EQ(calls.New(), (Lines{"PropertyControl capture set VolumeScalarControl float=0.75 param=-1",
                                  "PropertyControl capture set AAVolumeScalarControl float=0.4 param=0",
                                  "PropertyControl capture set MuteControl int=" + std::to_string(!mutedBefore),
                                  "PropertyControl capture set AAMuteControl int=1",
                                  "PropertyControl capture set MagicVoice_Selection int=2"}));
    HeadsetSystemSettings stored = StoredSettings(page);
    EXPECT_EQ(stored.micInValue, 75);
    EXPECT_EQ(stored.micMonitorValue, 40);
    EXPECT_EQ(stored.micInSelect, mutedBefore ? 1 : 0);
    EXPECT_EQ(stored.micMonitorSelect, 0);
    EXPECT_EQ(stored.magicType, 3);

    // The changer switched on in the panel: its switch, the echo off, stored.
    ASSERT_FALSE(magic.IsMagicEnabled());
    magic.SetMagicEnabled(true);
    page.SetMagicVoiceEnabled();
    EXPECT_EQ(calls.New(), (Lines{"PropertyControl capture set Enable_MAGICVOICE int=1",
                                  "PropertyControl capture set Enable_MICECHO int=0"}));
    EXPECT_EQ(StoredSettings(page).magicEnable, 1);

    // The library keeps the values in its file, which survives a restart of the program.
    std::ifstream store(folder_.Root() / "data" / "osConfLib" / "properties.json");
    std::stringstream text;
    text << store.rdbuf();
    EXPECT_NE(text.str().find("\"VolumeScalarControl\" : \"0.75\""), std::string::npos) << text.str();

    // A level the library refuses is not stored; the slider stays where the user left it.
    library_.Reset(std::string(R"({"render": [{"name": "render"}], "capture": [{"name": "capture"}],
                                   "failWrites": ["VolumeScalarControl"]})"));
    voice.SetMicInValue(20);
    page.SetMicVolume();
    EXPECT_EQ(StoredSettings(page).micInValue, 75);
    EXPECT_EQ(voice.GetMicInValue(), 20);

    // A page built again from the profile shows what was stored.
    page.SelectEqPreset(4);
    voice.SetCustomEqName(L"Night");
    ASSERT_EQ(page.SaveCustomEq(), 1);
    CloseWindows();
    library_.Reset(kHeadsetScenario);
    CTessaronHS6533Device& rebuilt = Page();
    rebuilt.OnDeviceConnected();
    EXPECT_EQ(rebuilt.VoicePanel()->GetSelectedEqOption(), 4);
    EXPECT_EQ(rebuilt.VoicePanel()->GetCustomEqNameAt(0), L"Night");
    EXPECT_EQ(rebuilt.VoicePanel()->GetMicInValue(), 75);
    EXPECT_EQ(rebuilt.VoicePanel()->GetMicMonitorValue(), 40);
    EXPECT_EQ(rebuilt.MagicPanel()->GetSelectedVoice(), 3);
    EXPECT_TRUE(rebuilt.MagicPanel()->IsMagicEnabled());
    EXPECT_EQ(Sliders(*rebuilt.VoicePanel()), (std::vector<int>{2, 1, -2, -3, -5, -7, 0, 4, 9, 8}));
}

}  // namespace
}  // namespace headset_test
