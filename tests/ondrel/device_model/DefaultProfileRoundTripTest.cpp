// Loading each factory profile and saving it unchanged (also through every getter and the
// setter that writes the same values back) must give the same bytes: the profile data adds
// nothing, drops nothing and writes in the layout the files already have.

#include <gtest/gtest.h>

#include "ProfileTestFolder.h"
#include "ondrel/device_model/Hs6533Profiledata.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/KeyboardProfiledata.h"
#include "ondrel/device_model/MouseProfiledata.h"

namespace {

// One default file and how many elements of its "Device" array are tried, counted from index 0.
struct Case {
    const char* file;
    int sections;
};
const Case kCases[] = {
    {"mouse.Json", 4}, {"keyboard.Json", 1}, {"MousePad.Json", 1}, {"HD.Json", 1}};

// Writes back what the getters gave. The bytes stay the same only if the file already uses the
// form the setters write: a "MultiColor" of true, for one, would come back as 1 and change the
// file. GetLightList has no setter here and is called to show that reading leaves the section
// alone.
template <typename Data>
void LoadAndSaveThroughBase(Data& data) {
    data.SetLightInfo(data.GetLightInfo());
    data.SetAudioLightInfo(data.GetAudioLightInfo());
    data.GetLightList();
    data.SetKeyList(data.GetKeyList());
}

TEST(DefaultProfileRoundTripTest, JsonFileRewritesEachDefaultFileUnchanged) {
    ProfileTestFolder folder;
    CJsonFile json;
    for (const char* name : {"mouse.Json", "keyboard.Json", "MousePad.Json", "HD.Json",
                             "default_light.json", "Language.config"}) {
        folder.CopyDefault(name, name);
        const std::string original = folder.ReadBytes(name);
        const Json::Value document = json.ReadJsonFile(folder.Wide(name));
        // The null check comes before the write, so a file that could not be read ends the test
        // instead of being overwritten with null.
        ASSERT_FALSE(document.isNull()) << name;
        ASSERT_EQ(json.WriteJsonFile(folder.Wide(name), document), 0) << name;
        EXPECT_EQ(folder.ReadBytes(name), original) << name;
    }
}

TEST(DefaultProfileRoundTripTest, LoadAndSaveGivesTheSameBytes) {
    for (const Case& c : kCases) {
        for (int index = 0; index < c.sections; ++index) {
            SCOPED_TRACE(std::string(c.file) + " section " + std::to_string(index));
            // A new folder for each section, so a byte changed in one round cannot reach the next.
            ProfileTestFolder folder;
            folder.CopyDefault(c.file, "DefaultData/profile.Json");
            folder.CopyDefault(c.file, "user/p.Json");
            const std::string original = folder.ReadBytes("user/p.Json");

            // data is a generic parameter so that kindSpecific gets the concrete class with its
            // own setters. The first save, straight after the load, tests loading and saving
            // alone; the second adds getters and setters, so the message says which half changed
            // the bytes. A failed ASSERT leaves this lambda, not the test, and the next section
            // still runs.
            auto run = [&](auto& data, auto&& kindSpecific) {
                data.SetDefaultProfilePath(folder.Wide("DefaultData/profile.Json"));
                data.SetDeviceIndex(index);
                data.SetProfilePath(folder.Wide("user/p.Json"));
                data.LoadDeviceSection(data.GetProfilePath());
                ASSERT_TRUE(data.SaveProfile());
                EXPECT_EQ(folder.ReadBytes("user/p.Json"), original) << "plain save";
                LoadAndSaveThroughBase(data);
                kindSpecific(data);
                ASSERT_TRUE(data.SaveProfile());
                EXPECT_EQ(folder.ReadBytes("user/p.Json"), original) << "getters and setters";
            };
            const std::string file = c.file;
            if (file == "mouse.Json") {
                CMouseProfiledata data;
                run(data, [](CMouseProfiledata& d) {
                    d.SetDPIStages(d.GetDPIStages());
                    d.SetActiveStage(d.GetActiveStage());
                    d.SetSystemStages(d.GetSystemStages());
                });
            } else if (file == "keyboard.Json") {
                CKeyboardProfiledata data;
                run(data, [](CKeyboardProfiledata& d) {
                    d.SetSystemStages(d.GetSystemStages());
                    d.SetCustomLightGroup(d.GetCustomLightGroup());
                });
            } else if (file == "HD.Json") {
                CHs6533Profiledata data;
                run(data, [](CHs6533Profiledata& d) {
                    const HeadsetSystemSettings s = d.GetSystemSetStages();
                    d.SetSystemSetStages(s.magicEnable, s.magicType, s.eqType,
                                         s.customEqSelectIndex, s.micInSelect, s.micInValue,
                                         s.micMonitorSelect, s.micMonitorValue);
                    // Types 1 to 12 each have a curve of their own. Reading one that is not in the
                    // file would store zeros, so the bytes match only if HD.Json holds all twelve.
                    for (int type = 1; type <= 12; ++type) {
                        d.SetEQPresetValues(type, d.GetEQPresetValues(type));
                    }
                    d.GetCustomEQNames();
                });
            } else {
                CBasicProfiledata data;
                run(data, [](CBasicProfiledata&) {});
            }
        }
    }
}

}  // namespace
