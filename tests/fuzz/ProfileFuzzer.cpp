// The profile loaders of the three device kinds. Input: one selector byte (bit 0: the input
// is the light configuration rather than the profile; bits 1-2: the device index), then the
// file. The other file is a well-formed one.
#include "FuzzSupport.h"
#include "ondrel/device_model/Hs6533Profiledata.h"
#include "ondrel/device_model/KeyboardProfiledata.h"
#include "ondrel/device_model/MouseProfiledata.h"
#include "platform/base/Folders.h"

namespace {

std::wstring Wide(const std::filesystem::path& path) {
    return platform::WideFromPath(path);
}

// Runs the calls the three device classes share, in order: paths and device index first, then the
// loads that use them, then the getters on what was loaded. The light info and key list just read
// go back through their setters.
template <typename Data>
void Exercise(Data& data, const std::filesystem::path& profile,
              const std::filesystem::path& config, int deviceIndex) {
    data.SetDefaultProfilePath(Wide(fuzz::Folder() / "default.Json"));
    data.SetDeviceIndex(deviceIndex);
    data.SetProfilePath(Wide(profile));
    data.SetConfigPath(Wide(config));
    data.LoadDeviceSection(data.GetProfilePath());
    data.LoadOtherSection(data.GetProfilePath());
    data.LoadConfig(data.GetConfigPath());
    const LightInfo light = data.GetLightInfo();
    data.GetAudioLightInfo();
    data.GetCustomLightEffects();
    const auto keys = data.GetKeyList();
    data.GetOtherKeyList();
    std::uint8_t table[CBasicProfiledata::kDeviceKeyTableBytes] = {};
    data.SetDeviceKeyTable(table);
    data.GetDeviceKeyList();
    data.SetLightInfo(light);
    data.SetKeyList(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process and ahead of the size check, so default.Json is written before
    // Exercise first names it. All three device kinds get this mouse file as their default.
    static const bool ready = [] {
        std::ifstream in(std::string(ONDREL_SOURCE_DIR) + "/data/DefaultData/mouse.Json",
                         std::ios::binary);
        fuzz::WriteFile("default.Json", std::string(std::istreambuf_iterator<char>(in), {}));
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const std::string_view file = fuzz::Text(data + 1, size - 1);
    const bool isConfig = (data[0] & 1) != 0;
    const int deviceIndex = (data[0] >> 1) & 3;
    const auto profile = fuzz::WriteFile("p.Json", isConfig ? "{\"Device\": [{}]}" : file);
    const auto config = fuzz::WriteFile("light.config", isConfig ? file : "{}");
    CMouseProfiledata mouse;
    Exercise(mouse, profile, config, deviceIndex);
    mouse.SetDPIStages(mouse.GetDPIStages());
    mouse.SetSystemStages(mouse.GetSystemStages());
    // Checked after the stages were written back, so the index must be in 0 to kMaxDpiStages - 1
    // for any input, including one that does not parse.
    if (mouse.GetActiveStage() < 0 || mouse.GetActiveStage() >= CMouseProfiledata::kMaxDpiStages) {
        fuzz::Fail("the active stage is out of range");
    }
    CKeyboardProfiledata keyboard;
    Exercise(keyboard, profile, config, deviceIndex);
    // The same group is used for reading and writing, so the colors go back where they came from.
    const int group = keyboard.GetCustomLightGroup();
    keyboard.SetCustomLightColors(keyboard.GetCustomLightColors(group, 170), group);
    CHs6533Profiledata headset;
    Exercise(headset, profile, config, deviceIndex);
    // The preset type and custom index go into the lookups below unchecked by this code, as the
    // loaded headset reports them.
    const HeadsetSystemSettings audio = headset.GetSystemSetStages();
    (void)headset.GetEQPresetValues(audio.eqType);
    (void)headset.GetCustomEQValues(audio.customEqSelectIndex);
    (void)headset.GetCustomEQNames();
    return 0;
}
