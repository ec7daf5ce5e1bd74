// The headset page's audio side: start-up through the audio library (endpoint search, defaults,
// first read), the live values read at each connection, and the operations behind the
// equaliser, microphone and voice-changer panels, each of which writes the library's property,
// the page's SystemSetStages, the profile section and the profile file.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/ConfLibBinding.h"
#include "ondrel/keyboard_headset/HeadsetEqCurves.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCase.h"
#include "platform/ui/MessageBoxHost.h"

namespace {

// Indexes into m_PropertyBuffers, in the order its declaration gives. Reads and writes have
// separate buffers, so a write does not disturb the text of the last read.
enum Buffer { kWriteValue, kWriteParam, kReadValue, kReadParam, kDefaultsValue };

// The microphone's level properties are called with -1 and the monitor's AA level properties with
// 0. Reads, defaults and writes of one property pass the same parameter.
constexpr int32_t kMicParam = -1;
constexpr int32_t kMonitorParam = 0;
// The page numbers the voices 1 to 4 and the library 0 to 3; the code converts between them where
// it reads and writes MagicVoice_Selection.
constexpr int kMagicVoiceCount = 4;

// The position is the band number used by the sliders and the stored curves, so reordering the
// names would send values to other bands.
constexpr std::u16string_view kBandNames[headset_eq::kBandCount] = {
    u"EQ_Slider1", u"EQ_Slider2", u"EQ_Slider3", u"EQ_Slider4", u"EQ_Slider5",
    u"EQ_Slider6", u"EQ_Slider7", u"EQ_Slider8", u"EQ_Slider9", u"EQ_Slider10"};

// The level properties take and give a float; the rest an integer.
bool IsLevel(std::u16string_view name) {
    // Names are compared whole and with case. A new property that takes a float has to be added
    // here, or EnsureDefault will treat it as an integer.
    return name == u"VolumeControl" || name == u"VolumeScalarControl" || name == u"AAVolumeControl" ||
           name == u"AAVolumeScalarControl";
}

// A value text as a number; a text that is not one (or not finite) reads as 0, the default of
// every property we read.
double NumberOf(const std::u16string& text) {
    std::string ascii;
    for (char16_t unit : text) {
        // One unit outside this range rejects the whole text, since cutting it to a char could
        // turn it into a digit.
        if (unit > 0x7E) {
            return 0;
        }
        ascii.push_back(static_cast<char>(unit));
    }
    const char* start = ascii.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // Catches a text with no leading number, and also infinities, NaN and values too large for a
    // double.
    if (end == start || !std::isfinite(value)) {
        return 0;
    }
    // Trailing spaces are allowed but nothing else is: "0.5  " gives 0.5, while "0.5x" gives 0.
    while (*end == ' ') {
        ++end;
    }
    return *end == 0 ? value : 0;
}

int32_t IntegerOf(const std::u16string& text) {
    const double value = NumberOf(text);
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined. The cast drops the fraction towards zero: "2.9" gives 2 and "-2.9" gives -2.
    if (value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

// A level kept as a slider value: the 32-bit level times 100, to the nearest whole value.
int32_t SliderOfLevel(const std::u16string& text) {
    // Narrowing to float gives the value at the precision the level is written with, and rounding
    // then restores the slider step. "0.57" becomes about 0.56999999, times 100 is 56.999999, and
    // lround gives 57 where a plain cast would give 56.
    const float level = static_cast<float>(NumberOf(text));
    const double scaled = static_cast<double>(level) * 100.0;
    if (scaled < INT32_MIN || scaled > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(std::lround(scaled));
}

void ShowLibraryMessage(const wchar_t* text) { platform::ui::MessageBox(nullptr, text, L"", platform::ui::MB_OK); }

}  // namespace

// Property calls.

std::optional<std::u16string> CTessaronHS6533Device::ReadProperty(const ConfLibEndpoint& endpoint,
                                                                  std::u16string_view name,
                                                                  const void* param, size_t paramBytes) {
    if (!m_PropertyBuffers) {
        return std::nullopt;
    }
    auto& buffers = *m_PropertyBuffers;
    // Both buffers are cleared so that nothing of an earlier, longer value or parameter remains
    // behind the new one.
    buffers[kReadValue].fill(0);
    buffers[kReadParam].fill(0);
    if (param) {
        std::memcpy(buffers[kReadParam].data(), param, std::min(paramBytes, kPropertyBufferBytes));
    }
    // The last argument is 0 to read and 1 to write, and a result of 0 means success. Without a
    // parameter the library gets a null pointer, not a zeroed buffer.
    if (conflib::PropertyControl(endpoint.identity, name, buffers[kReadValue].data(),
                                 param ? buffers[kReadParam].data() : nullptr, 0) != 0) {
        return std::nullopt;
    }
    // The text ends at its NUL or at the buffer's end, whichever comes first.
    std::u16string text;
    // Takes two bytes at a time, at most 512 units from 1024 bytes. The memcpy reads a unit from
    // the byte buffer without breaking alignment or aliasing rules.
    for (size_t at = 0; at + 1 < kPropertyBufferBytes; at += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, buffers[kReadValue].data() + at, sizeof(unit));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    // An empty text is still a successful read, distinct from nullopt, and counts as a value the
    // library holds.
    return text;
}

bool CTessaronHS6533Device::WriteIntProperty(const ConfLibEndpoint& endpoint, std::u16string_view name,
                                             int32_t value, const void* param, size_t paramBytes) {
    if (!m_PropertyBuffers) {
        return false;
    }
    auto& buffers = *m_PropertyBuffers;
    buffers[kWriteValue].fill(0);
    buffers[kWriteParam].fill(0);
    // Values go out as four raw bytes, although ReadProperty gets them back as text.
    std::memcpy(buffers[kWriteValue].data(), &value, sizeof(value));
    if (param) {
        std::memcpy(buffers[kWriteParam].data(), param, std::min(paramBytes, kPropertyBufferBytes));
    }
    return conflib::PropertyControl(endpoint.identity, name, buffers[kWriteValue].data(),
                                    param ? buffers[kWriteParam].data() : nullptr, 1) == 0;
}

bool CTessaronHS6533Device::WriteFloatProperty(const ConfLibEndpoint& endpoint, std::u16string_view name,
                                               float value, const void* param, size_t paramBytes) {
    int32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    // The float's bit pattern is carried in the integer, not its numeric value: 0.5f travels as
    // 0x3F000000, where a cast would have sent 0.
    std::memcpy(&bits, &value, sizeof(bits));
    return WriteIntProperty(endpoint, name, bits, param, paramBytes);
}

void CTessaronHS6533Device::EnsureDefault(const ConfLibEndpoint& endpoint, std::u16string_view name,
                                          const void* param, size_t paramBytes) {
    // Tests whether there was an answer, not what it was, so a property that reads as 0 or as an
    // empty text is left alone and the user's values survive a restart.
    if (ReadProperty(endpoint, name, param, paramBytes)) {
        return;
    }
    const bool written = IsLevel(name) ? WriteFloatProperty(endpoint, name, 0.0f, param, paramBytes)
                                       : WriteIntProperty(endpoint, name, 0, param, paramBytes);
    if (!written) {
        platform::DebugOutput("audio library: the default of a property was not taken\n");
    }
}

// Start-up.

void CTessaronHS6533Device::SetPanelsEnabled(bool enabled) {
    if (m_VoicePanel) {
        m_VoicePanel->SetEnabled(enabled);
    }
    if (m_MagicPanel) {
        m_MagicPanel->SetEnabled(enabled);
    }
}

// Goes through the stages in order: page built, library loaded, library initialised, endpoints
// found. Failing to load or initialise disables the audio panels and leaves audioAvailable_ false.
void CTessaronHS6533Device::StartAudio() {
    audioAvailable_ = false;
    if (!m_PropertyBuffers) {
        // The page was not built (no layout, no LED panel): it has no audio side.
        platform::DebugOutput("headset: no page, no audio start-up\n");
        return;
    }
    if (!conflib::LoadConfLib()) {
        platform::DebugOutput("headset: without the audio library the audio panels stay disabled\n");
        SetPanelsEnabled(false);
        return;
    }
    if (conflib::ConfLibInit() != 0) {
        ShowLibraryMessage(L"ConfLibInit called failed!");
        platform::DebugOutput("headset: the audio library did not initialise; the audio panels stay disabled\n");
        conflib::SetUnusable();
        SetPanelsEnabled(false);
        return;
    }
    audioAvailable_ = true;
    SetPanelsEnabled(true);
    // The endpoints are searched afresh: a start-up that finds none names none, rather than
    // the endpoints of an earlier start-up.
    conflib::RenderEndpoint().Clear();
    conflib::CaptureEndpoint().Clear();
    conflib::CreateDeviceList();
    // Without a render endpoint the start-up ends here, before the capture endpoints are searched.
    // audioAvailable_ stays true and the panels stay enabled, because the library itself is
    // working.
    if (conflib::GetDeviceCount(conflib::kFlowRender) == 0) {
        platform::DebugOutput("headset: the audio library has no render endpoint\n");
        return;
    }
    FindAudioEndpoints();
    // Defaults go in before the first read, so a property that had no value yet can answer it.
    SetAudioDefaults();
    ReadAudioProperties();
}

void CTessaronHS6533Device::FindAudioEndpoints() {
    ConfLibEndpoint& render = conflib::RenderEndpoint();
    ConfLibEndpoint& capture = conflib::CaptureEndpoint();
    const int renders = conflib::GetDeviceCount(conflib::kFlowRender);
    // The kinds are tried in this order of preference, and each goes through the whole device
    // list, so the kind counts for more than the position. With kind 7 at index 0 and kind 1 at
    // index 3, the device at index 3 is taken. Endpoints found earlier must have been cleared,
    // since both loops stop at one that is found.
    for (uint32_t kind : {1u, 12u, 7u, 4u}) {
        for (int i = 0; i < renders && !render.IsFound(); ++i) {
            ConfLibIdentity identity{};
            if (conflib::GetDeviceById(conflib::kFlowRender, i, identity) && identity.words[1] == kind &&
                identity.words[3] == 1) {
                render.identity = identity;
            }
        }
        if (render.IsFound()) {
            break;
        }
    }
    const int captures = conflib::GetDeviceCount(conflib::kFlowCapture);
    // Capture has a single accepted kind, so the first match in the list wins.
    for (int i = 0; i < captures && !capture.IsFound(); ++i) {
        ConfLibIdentity identity{};
        if (conflib::GetDeviceById(conflib::kFlowCapture, i, identity) && identity.words[1] == 2) {
            capture.identity = identity;
        }
    }
    // The feature query goes through the endpoint's identity, so it has to follow both searches.
    QuerySupportFeature(capture);
    QuerySupportFeature(render);
}

void CTessaronHS6533Device::QuerySupportFeature(ConfLibEndpoint& endpoint) {
    if (!endpoint.IsFound()) {
        return;
    }
    const auto text = ReadProperty(endpoint, u"GetSupportFeature");
    if (!text) {
        return;
    }
    std::vector<std::u16string> fields;
    std::u16string field;
    // The added comma closes the last field without a separate step after the loop. Empty fields
    // are dropped, so "3,,5" gives two fields, and the positions used below count non-empty fields
    // only.
    for (char16_t unit : *text + u",") {
        if (unit != u',') {
            field.push_back(unit);
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    // The highest field used is number 6, so seven are needed. A shorter answer leaves all three
    // features as they were.
    if (fields.size() < 7) {
        ShowLibraryMessage(L"UpdateAPOAvailable failed!");
        return;
    }
    endpoint.feature0 = IntegerOf(fields[0]);
    endpoint.feature1 = IntegerOf(fields[4]);
    endpoint.feature2 = IntegerOf(fields[6]);
}

void CTessaronHS6533Device::SetAudioDefaults() {
    const ConfLibEndpoint& render = conflib::RenderEndpoint();
    const ConfLibEndpoint& capture = conflib::CaptureEndpoint();
    ConfLibParam surround{};
    surround.Reset();
    surround.fields[0] = 4;
    EnsureDefault(render, u"VirtualSurroundEffectControl", &surround, sizeof(surround));
    // The noise filter is read with a zeroed parameter and written without one.
    const int32_t zero = 0;
    // EnsureDefault cannot serve here, because it passes the same parameter to the read and to the
    // write.
    if (!ReadProperty(capture, u"Enable_ENC_LFX", &zero, sizeof(zero))) {
        (void)WriteIntProperty(capture, u"Enable_ENC_LFX", 0);
    }
    EnsureDefault(capture, u"VolumeControl", &kMicParam, sizeof(kMicParam));
    EnsureDefault(render, u"Enable_EQ_GFX");
    for (std::u16string_view band : kBandNames) {
        EnsureDefault(render, band);
    }
    for (std::u16string_view name : {u"Enable_RFX_GFX", u"RFX_ENVIRONMENT", u"RFX_ROOMSIZE"}) {
        EnsureDefault(render, name);
    }
    EnsureDefault(capture, u"MuteControl");
    EnsureDefault(capture, u"VolumeScalarControl", &kMicParam, sizeof(kMicParam));
    EnsureDefault(capture, u"AAVolumeControl", &kMonitorParam, sizeof(kMonitorParam));
    EnsureDefault(capture, u"AAMuteControl");
    EnsureDefault(capture, u"AAVolumeScalarControl", &kMonitorParam, sizeof(kMonitorParam));
    EnsureDefault(capture, u"Enable_MAGICVOICE");
    EnsureDefault(capture, u"MagicVoice_Selection");
}

// Lays the library's live values over m_AudioSettings. A read that fails leaves its field as the
// profile gave it, and nothing is written to the profile here; the values reach it with the next
// operation that puts the settings.
void CTessaronHS6533Device::ReadAudioProperties() {
    const ConfLibEndpoint& render = conflib::RenderEndpoint();
    const ConfLibEndpoint& capture = conflib::CaptureEndpoint();
    (void)ReadProperty(capture, u"GetMaxVol");
    (void)ReadProperty(capture, u"GetMinVol");
    (void)ReadProperty(capture, u"GetVolStep");
    (void)ReadProperty(capture, u"VolumeControl", &kMicParam, sizeof(kMicParam));
    if (const auto muted = ReadProperty(capture, u"MuteControl")) {
        m_MicMuted = IntegerOf(*muted);
        // The setting is the inverse of the mute flag: muted 0 gives selected 1, and any other
        // value gives 0.
        m_AudioSettings.micInSelect = m_MicMuted == 0 ? 1 : 0;
    }
    if (const auto level = ReadProperty(capture, u"VolumeScalarControl", &kMicParam, sizeof(kMicParam))) {
        m_AudioSettings.micInValue = SliderOfLevel(*level);
    }
    // This read decides whether the monitor is asked about at all. If it fails, the monitor fields
    // keep their profile values and the band reads are skipped too.
    if (ReadProperty(capture, u"GetAAMaxVol")) {
        (void)ReadProperty(capture, u"GetAAMinVol");
        (void)ReadProperty(capture, u"GetAAVolStep");
        (void)ReadProperty(capture, u"AAVolumeControl", &kMonitorParam, sizeof(kMonitorParam));
        if (const auto muted = ReadProperty(capture, u"AAMuteControl")) {
            m_MonitorMuted = IntegerOf(*muted);
            m_AudioSettings.micMonitorSelect = m_MonitorMuted == 0 ? 1 : 0;
        }
        if (const auto level = ReadProperty(capture, u"AAVolumeScalarControl", &kMonitorParam, sizeof(kMonitorParam))) {
            m_AudioSettings.micMonitorValue = SliderOfLevel(*level);
        }
        for (std::u16string_view band : kBandNames) {
            (void)ReadProperty(render, band);
        }
    }
    // feature0 comes from QuerySupportFeature. Without this bit the switch is not read and
    // magicEnable keeps its profile value.
    if ((capture.feature0 & conflib::kFeatureMagicVoice) != 0) {
        if (const auto on = ReadProperty(capture, u"Enable_MAGICVOICE")) {
            m_AudioSettings.magicEnable = IntegerOf(*on);
        }
    }
    if (const auto voice = ReadProperty(capture, u"MagicVoice_Selection")) {
        const int32_t selection = IntegerOf(*voice);
        // Library values 0 to 3 become page options 1 to 4; one outside that range leaves the
        // stored option alone.
        if (selection >= 0 && selection < kMagicVoiceCount) {
            m_AudioSettings.magicType = selection + 1;
        }
    }
}

// The panels' operations.

void CTessaronHS6533Device::PutAudioSettings() {
    const HeadsetSystemSettings& s = m_AudioSettings;
    // The eight values go by position, so their order must match the profile's setter. They are
    // put together, so changing one also stores the live readings held for the others.
    m_ProfileData.SetSystemSetStages(s.magicEnable, s.magicType, s.eqType, s.customEqSelectIndex, s.micInSelect,
                                     s.micInValue, s.micMonitorSelect, s.micMonitorValue);
}

void CTessaronHS6533Device::StoreAudioSettings() {
    PutAudioSettings();
    SaveProfile();
}

void CTessaronHS6533Device::ShowBandValues() {
    if (!m_VoicePanel) {
        return;
    }
    // The second bound covers a curve with fewer values than bands; the remaining sliders are not
    // touched.
    for (int band = 0; band < headset_eq::kBandCount && band < static_cast<int>(m_BandValues.size()); ++band) {
        m_VoicePanel->SetBandValue(band, m_BandValues[static_cast<size_t>(band)]);
    }
}

void CTessaronHS6533Device::WriteCurveToHeadset(const std::vector<int>& bands) {
    // The equaliser is switched on first, then the bands follow one by one. Failed writes are
    // ignored, so the page keeps the curve whether or not the headset took it.
    const ConfLibEndpoint& render = conflib::RenderEndpoint();
    (void)WriteIntProperty(render, u"Enable_EQ_GFX", 1);
    for (int band = 0; band < headset_eq::kBandCount && band < static_cast<int>(bands.size()); ++band) {
        (void)WriteIntProperty(render, kBandNames[band], bands[static_cast<size_t>(band)]);
    }
}

void CTessaronHS6533Device::SelectEqPreset(int n) {
    // Valid numbers run from 1 up to kCustomPreset, so 0 is refused as well as anything larger.
    if (n <= 0 || n > headset_eq::kCustomPreset) {
        return;
    }
    if (n == headset_eq::kCustomPreset) {
        // Set before ApplyCustomEq, because with a row selected that call stores m_AudioSettings
        // as a whole, and the new type has to be in it.
        m_AudioSettings.eqType = n;
        if (m_VoicePanel) {
            m_VoicePanel->SelectEqOption(n);
            m_VoicePanel->SetCustomEqEnabled(true);
        }
        ApplyCustomEq();
        SaveProfile();
        return;
    }
    const auto& curve = headset_eq::PresetCurve(n);
    m_BandValues.assign(curve.begin(), curve.end());
    ShowBandValues();
    WriteCurveToHeadset(m_BandValues);
    m_AudioSettings.eqType = n;
    if (m_VoicePanel) {
        m_VoicePanel->SelectEqOption(n);
        m_VoicePanel->SetCustomEqEnabled(false);
    }
    PutAudioSettings();
    // The curve is also stored under its preset number, because LoadSelectedProfile takes a
    // preset's sliders from the profile and not from the built-in table.
    m_ProfileData.SetEQPresetValues(n, m_BandValues);
    SaveProfile();
}

void CTessaronHS6533Device::SetEqBand(int band) {
    if (band < 0 || band >= headset_eq::kBandCount || !m_VoicePanel) {
        return;
    }
    // Moving a slider under a preset turns the page to custom with no row selected (-1), so the
    // altered curve is not shown as one of the saved ones. m_BandValues stays as it is;
    // SaveCustomEq collects the sliders later.
    if (m_AudioSettings.eqType != headset_eq::kCustomPreset) {
        m_AudioSettings.eqType = headset_eq::kCustomPreset;
        m_VoicePanel->SelectEqOption(headset_eq::kCustomPreset);
        m_VoicePanel->SelectCustomEq(-1);
        m_VoicePanel->SetCustomEqEnabled(true);
    }
    // The curve reaches the profile only when the user saves it as a preset.
    (void)WriteIntProperty(conflib::RenderEndpoint(), kBandNames[band], m_VoicePanel->GetBandValue(band));
}

void CTessaronHS6533Device::ApplyCustomEq() {
    // A missing panel counts as no selection, so nothing is changed in either case.
    const int selected = m_VoicePanel ? m_VoicePanel->GetCustomEqSelection() : -1;
    if (selected < 0) {
        return;
    }
    m_BandValues = m_ProfileData.GetCustomEQValues(selected);
    m_BandValues.resize(headset_eq::kBandCount, 0);
    ShowBandValues();
    WriteCurveToHeadset(m_BandValues);
    m_AudioSettings.customEqSelectIndex = selected;
    StoreAudioSettings();
}

// A typed name adds a preset; an empty name overwrites the selected one. Panel rows,
// m_CustomEqNames and the profile's curves share one index, so an addition has to reach all three.
int CTessaronHS6533Device::SaveCustomEq() {
    if (!m_VoicePanel) {
        return -1;
    }
    const std::wstring name = m_VoicePanel->GetCustomEqName();
    auto takeSliders = [this] {
        for (int band = 0; band < headset_eq::kBandCount; ++band) {
            m_BandValues[static_cast<size_t>(band)] = m_VoicePanel->GetBandValue(band);
        }
    };
    // takeSliders writes by index and does not grow the list, so the list must have its full size
    // before either path calls it.
    m_BandValues.resize(headset_eq::kBandCount, 0);
    if (name.empty()) {
        const int selected = m_VoicePanel->GetCustomEqSelection();
        if (selected < 0) {
            return -1;
        }
        takeSliders();
        m_AudioSettings.customEqSelectIndex = selected;
        PutAudioSettings();
        m_ProfileData.SetCustomEQValues(selected, m_BandValues);
        SaveProfile();
        return 1;
    }
    const int count = m_VoicePanel->GetCustomEqCount();
    // The limit on the count applies to additions only; overwriting a selected preset has already
    // returned above.
    if (count >= kMaxCustomEqs || name.size() > kMaxCustomEqNameChars) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (platform::EqualsIgnoringCase(m_VoicePanel->GetCustomEqNameAt(i), name)) {
            return 0;
        }
    }
    m_VoicePanel->AddCustomEqName(name);
    m_CustomEqNames.push_back(name);
    takeSliders();
    // The new preset is the last one: with three names before, the list now holds four and the
    // index is 3. The row was added above, so it can be selected.
    m_AudioSettings.customEqSelectIndex = static_cast<int32_t>(m_CustomEqNames.size()) - 1;
    m_VoicePanel->SelectCustomEq(m_AudioSettings.customEqSelectIndex);
    PutAudioSettings();
    m_ProfileData.SetCustomEQValues(m_AudioSettings.customEqSelectIndex, m_BandValues);
    m_ProfileData.SetCustomEQNames(m_CustomEqNames);
    SaveProfile();
    return 1;
}

void CTessaronHS6533Device::DeleteCustomEq() {
    const int selected = m_VoicePanel ? m_VoicePanel->GetCustomEqSelection() : -1;
    if (selected < 0) {
        return;
    }
    m_VoicePanel->RemoveCustomEqAt(selected);
    const int remaining = m_VoicePanel->GetCustomEqCount();
    // Closes the gap by moving each later curve down one place, in rising order so that none is
    // overwritten before it is copied. Deleting 1 of 0 to 3 leaves three rows: 2 moves to 1, then
    // 3 moves to 2. The old last curve stays stored, but no name refers to it.
    for (int k = selected; k < remaining; ++k) {
        m_ProfileData.SetCustomEQValues(k, m_ProfileData.GetCustomEQValues(k + 1));
    }
    m_CustomEqNames.clear();
    // The names are taken again from the panel after the removal, so the list has the same order
    // and length as the rows.
    for (int i = 0; i < remaining; ++i) {
        m_CustomEqNames.push_back(m_VoicePanel->GetCustomEqNameAt(i));
    }
    if (remaining > 0) {
        m_AudioSettings.customEqSelectIndex = 0;
        m_VoicePanel->SelectCustomEq(0);
        PutAudioSettings();
        m_BandValues = m_ProfileData.GetCustomEQValues(0);
    } else {
        // With no custom preset left, the page falls back to preset 1 and its curve from the
        // profile.
        m_VoicePanel->SelectEqOption(1);
        m_AudioSettings.eqType = 1;
        PutAudioSettings();
        m_BandValues = m_ProfileData.GetEQPresetValues(1);
        m_VoicePanel->SetCustomEqEnabled(false);
    }
    m_BandValues.resize(headset_eq::kBandCount, 0);
    ShowBandValues();
    m_ProfileData.SetCustomEQNames(m_CustomEqNames);
    SaveProfile();
}

void CTessaronHS6533Device::SetMicVolume() {
    if (!m_VoicePanel) {
        return;
    }
    const int value = m_VoicePanel->GetMicInValue();
    // The reverse of SliderOfLevel: 57 on the slider goes out as 0.57. The setting is stored only
    // if the library took the level, so a refused one does not reach the profile.
    if (WriteFloatProperty(conflib::CaptureEndpoint(), u"VolumeScalarControl", static_cast<float>(value) / 100.0f,
                           &kMicParam, sizeof(kMicParam))) {
        m_AudioSettings.micInValue = value;
        StoreAudioSettings();
    }
}

void CTessaronHS6533Device::SetMicMonitorVolume() {
    if (!m_VoicePanel) {
        return;
    }
    const int value = m_VoicePanel->GetMicMonitorValue();
    // Works as SetMicVolume does, with the monitor's own property and parameter.
    if (WriteFloatProperty(conflib::CaptureEndpoint(), u"AAVolumeScalarControl", static_cast<float>(value) / 100.0f,
                           &kMonitorParam, sizeof(kMonitorParam))) {
        m_AudioSettings.micMonitorValue = value;
        StoreAudioSettings();
    }
}

void CTessaronHS6533Device::ToggleMicMute() {
    const int32_t old = m_MicMuted;
    // Any non-zero value the library reported counts as muted and toggles to 0. From unmuted, the
    // flag becomes 1, the panel shows the microphone as not selected, and micInSelect is stored as
    // 0 once the write succeeds.
    m_MicMuted = old ? 0 : 1;
    if (m_VoicePanel) {
        m_VoicePanel->SetMicInSelected(old != 0);
    }
    if (WriteIntProperty(conflib::CaptureEndpoint(), u"MuteControl", m_MicMuted)) {
        m_AudioSettings.micInSelect = m_MicMuted ? 0 : 1;
        StoreAudioSettings();
    }
}

void CTessaronHS6533Device::ToggleMicMonitorMute() {
    const int32_t old = m_MonitorMuted;
    // The monitor has its own flag and property, so this leaves the microphone's mute state alone.
    m_MonitorMuted = old ? 0 : 1;
    if (m_VoicePanel) {
        m_VoicePanel->SetMicMonitorSelected(old != 0);
    }
    if (WriteIntProperty(conflib::CaptureEndpoint(), u"AAMuteControl", m_MonitorMuted)) {
        m_AudioSettings.micMonitorSelect = m_MonitorMuted ? 0 : 1;
        StoreAudioSettings();
    }
}

void CTessaronHS6533Device::SetMagicVoiceEnabled() {
    // Without the panel this counts as off, and off is then written and stored.
    const bool on = m_MagicPanel && m_MagicPanel->IsMagicEnabled();
    if (m_MagicPanel) {
        m_MagicPanel->SetOptionsEnabled(on);
    }
    const ConfLibEndpoint& capture = conflib::CaptureEndpoint();
    (void)WriteIntProperty(capture, u"Enable_MAGICVOICE", on ? 1 : 0);
    // Switching the voice changer on also switches the microphone echo off. Switching it off does
    // not bring the echo back.
    if (on) {
        (void)WriteIntProperty(capture, u"Enable_MICECHO", 0);
    }
    // Stored whatever the two writes returned, unlike the volume and mute settings.
    m_AudioSettings.magicEnable = on ? 1 : 0;
    StoreAudioSettings();
}

void CTessaronHS6533Device::SetMagicVoiceType(int n) {
    // Checked before anything is written: options 1 to 4 go to the library as 0 to 3, so option 3
    // is sent as 2.
    if (n < 1 || n > kMagicVoiceCount) {
        return;
    }
    (void)WriteIntProperty(conflib::CaptureEndpoint(), u"MagicVoice_Selection", n - 1);
    m_AudioSettings.magicType = n;
    if (m_MagicPanel) {
        m_MagicPanel->SelectMagicOption(n);
    }
    StoreAudioSettings();
}
