/*
 * Builds the table of file kinds that the kill test and its child process share. Each entry saves
 * one of two variants into a folder through the program's own writer, and reads the file back to
 * say which variant it holds, 0 or 1, or -1 for neither. The contents come from builder functions
 * that depend on the variant number alone, so the child, the test and the readers arrive at the
 * same content without passing it around. The two variants of a kind must differ in content and in
 * file size, which the test asserts before it starts killing.
 */
#include "SaveKinds.h"

#include <json/json.h>

#include <fstream>
#include <sstream>

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/editors/MacroFiles.h"
#include "ondrel/editors/RecoilFile.h"
#include "ondrel/shell/SubWindowOpeners.h"
#include "platform/base/Folders.h"
#include "platform/base/IniWriter.h"
#include "platform/base/SettingsStore.h"
#include "platform/base/Utf.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kMacroGuid[] = L"2024_01_31_09_05_07_042";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\BRENVO Gaming Mouse Driver";

std::wstring Wide(const fs::path& path) {
    return platform::WideFromPath(path);
}

// A text of `length` letters that differs per variant.
std::string Filler(int variant, size_t length) {
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // 7 and 26 share no factor, so 26 letters pass before the pattern repeats. Variant 0
        // starts "ahovc" and variant 1 "BIPWD": the case differs as well as the shift, so the two
        // texts have no letter in common.
        text += static_cast<char>((variant == 0 ? 'a' : 'A') +
                                  (i * 7 + static_cast<size_t>(variant)) % 26);
    }
    return text;
}

// Variant 1 is the longer one, so a file cut at variant 0's length is neither.
size_t Count(int variant, size_t base) {
    // Whole-number division: a base of 600 gives 600 and 800 items, a base of 15 gives 15 and 20.
    return variant == 0 ? base : base + base / 3;
}

// JSON files written whole through CJsonFile, read back through it.
bool SaveJson(const fs::path& file, const Json::Value& document) {
    return CJsonFile().WriteJsonFile(Wide(file), document) == 0;
}
int ReadJson(const fs::path& file, const std::function<Json::Value(int)>& variant) {
    const Json::Value read = CJsonFile().ReadJsonFile(Wide(file));
    for (int v = 0; v < 2; ++v) {
        // The whole document is compared with a freshly built one, so a single missing, added or
        // changed member makes the result -1. A null document is never taken for a variant.
        if (!read.isNull() && read == variant(v)) {
            return v;
        }
    }
    return -1;
}

Json::Value Profile(int variant) {
    Json::Value profile;
    profile["profileUUID"] = "2024_01_31_09_05_07_042";
    profile["profilename"] = variant == 0 ? "Profile1" : "Profile1 (copy)";
    Json::Value& mouse = profile["Mouse"];
    for (size_t i = 0; i < Count(variant, 600); ++i) {
        Json::Value key;
        key["Type"] = static_cast<int>(i % 16);
        // Shifted by the variant, so the keys differ from the first one on (0 against 1), not just
        // in their number; the remainder keeps the value within 0 to 255.
        key["Value1"] = static_cast<int>((i * 3 + static_cast<size_t>(variant)) % 256);
        key["Value2"] = static_cast<int>(i % 7);
        mouse["KeyList"].append(key);
    }
    mouse["LightInfo"]["LEDBrightness"] = variant == 0 ? 3 : 4;
    return profile;
}

Json::Value ProfileList(int variant) {
    Json::Value list;
    for (size_t i = 0; i < Count(variant, 15); ++i) {
        Json::Value entry;
        // Counting from 100 keeps the last part at three digits for all entries, 100 to 114 or 100
        // to 119.
        entry["profileUUID"] = "2024_01_31_09_05_07_" + std::to_string(100 + i);
        entry["profilename"] = "Profile" + std::to_string(i + 1) + " " + Filler(variant, 40);
        list["profilelist"].append(entry);
    }
    return list;
}

Json::Value MacroEvents(int variant) {
    Json::Value events(Json::arrayValue);
    for (size_t i = 0; i < Count(variant, 1500); ++i) {
        Json::Value event;
        event["Action"] = i % 2 == 0 ? "down" : "up";
        // Halving i gives the "down" event and the "up" event after it the same button: events 0
        // and 1 use button 4 in variant 0 and 5 in variant 1, events 2 and 3 the next one. The
        // range is 4 to 63.
        event["Button"] = static_cast<int>(4 + (i / 2 + static_cast<size_t>(variant)) % 60);
        event["Delay"] = std::to_string(10 + i % 90);
        event["Type"] = 10;
        events.append(event);
    }
    return events;
}

// This name is all that differs between the two variants of the macro list, so its length has to
// set the file sizes apart: 36 characters against 51, with "Macro " counted in.
std::wstring MacroListName(int variant) {
    return platform::WideFromUtf8("Macro " + Filler(variant, variant == 0 ? 30 : 45));
}
constexpr size_t kMacroListEntries = 50;

RecoilBullet Bullet(int variant, int bullet) {
    RecoilBullet values;
    values.left = (bullet + variant) % 2 == 0;
    values.up = bullet % 3 == 0;
    values.horizontal = (bullet * 5 + variant * 11) % 256;
    values.vertical = (bullet * 9 + variant * 13) % 256;
    // The variant's 1000 sets the delays far apart: bullet 5 waits 25 in variant 0 and 1025 in
    // variant 1, so no bullet is equal in both.
    values.delayMs = 20 + bullet + variant * 1000;
    return values;
}
// Variant 0 holds 20 bullets, variant 1 all 30.
int BulletCount(int variant) {
    return variant == 0 ? 20 : kRecoilBulletCount;
}

// The color texts have eight characters in both variants ("FF101000" and "FF202000" come first),
// so the difference in size comes from the number of entries, 24 against 32.
Json::Value Palette(int variant) {
    Json::Value palette;
    for (size_t i = 0; i < Count(variant, 24); ++i) {
        Json::Value item;
        item["color"] =
            variant == 0 ? "FF10" + std::to_string(1000 + i) : "FF20" + std::to_string(2000 + i);
        palette["ColorSelect"]["CollectColor"].append(item);
    }
    palette["ColorSelect"]["OptionSelect"] = variant;
    return palette;
}

Json::Value UpdateTime(int variant) {
    Json::Value document;
    // The longer text of variant 1, 16 characters against 10, is what makes the sizes of this
    // small file differ.
    document["UpdateTime"] = variant == 0 ? "2024-01-31" : "2025-12-18 10:00";
    document["Language"] = variant;
    return document;
}

Json::Value AudioDevice(int variant) {
    Json::Value device;
    for (size_t i = 0; i < Count(variant, 60); ++i) {
        Json::Value style;
        style["Name"] = "Style " + std::to_string(i) + Filler(variant, 20);
        for (int band = 0; band < 10; ++band) {
            // The sum is unsigned, so it is cast to int before 12 is taken away; subtracting first
            // would wrap around for sums below 12. The values run from -12 to 11, and the first
            // one is -12 in variant 0 and -11 in variant 1.
            style["Eq"].append(
                static_cast<int>((i + static_cast<size_t>(band) + static_cast<size_t>(variant)) %
                                 24) -
                12);
        }
        device["Styles"].append(style);
    }
    return device;
}

std::wstring LongValue(int variant) {
    return platform::WideFromUtf8(Filler(variant, Count(variant, 3000)));
}

// The value of `key` in `[section]` of an INI file, or nothing.
bool ReadIniValue(const fs::path& file, const std::string& section, const std::string& key,
                  std::string& value) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a line that ends in CR LF still carries its CR
        // here; left in place, it would spoil the comparison with the section header and end up in
        // the value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // Any other header ends the section, so a key of the same name elsewhere in the file
            // isn't picked up.
            inSection = line == "[" + section + "]";
        } else if (inSection && line.rfind(key + "=", 0) == 0) {
            // The "=" was part of the match, so asking for "Path" doesn't hit a line such as
            // "Path2=x". The first match wins, and when there is none `value` stays as the caller
            // passed it.
            value = line.substr(key.size() + 1);
            return true;
        }
    }
    return false;
}

// The members of an entry are its name, the file name, the prepare step, the save and the reader.
// A null prepare step means that the save needs nothing in the folder beforehand; the others put
// in place content that the saves must leave alone. The file name must match the one the functions
// use, as the test reads the file's bytes by it.
std::vector<SaveKind> MakeKinds() {
    std::vector<SaveKind> kinds;
    kinds.push_back({"profile", "2024_01_31_09_05_07_042.Json", nullptr,
                     [](const fs::path& folder, int v) {
                         return SaveJson(folder / "2024_01_31_09_05_07_042.Json", Profile(v));
                     },
                     [](const fs::path& folder) {
                         return ReadJson(folder / "2024_01_31_09_05_07_042.Json", Profile);
                     }});
    kinds.push_back(
        {"profile list", "ProfileList.ini", nullptr,
         [](const fs::path& folder, int v) {
             return SaveJson(folder / "ProfileList.ini", ProfileList(v));
         },
         [](const fs::path& folder) { return ReadJson(folder / "ProfileList.ini", ProfileList); }});
    kinds.push_back(
        {"macro", "2024_01_31_09_05_07_042.mac", nullptr,
         [](const fs::path& folder, int v) {
             return MacroFiles(Wide(folder) + L"/")
                 .WriteMacroFile(kMacroGuid, v == 0 ? L"Macro" : L"Macro renamed", MacroEvents(v));
         },
         [](const fs::path& folder) {
             const MacroFileRead read = MacroFiles(Wide(folder) + L"/").ReadMacroFile(kMacroGuid);
             if (read.status != MacroFileStatus::Ok) {
                 return -1;
             }
             for (int v = 0; v < 2; ++v) {
                 // The events alone decide the variant here; the macro's name, which also changes,
                 // is covered by the test's comparison of the file's bytes.
                 if (read.document["Events"] == MacroEvents(v)) {
                     return v;
                 }
             }
             return -1;
         }});
    kinds.push_back(
        {"macro list", "macro.config",
         [](const fs::path& folder) {
             const MacroFiles files(Wide(folder) + L"/");
             // Starts at 1 because entry 0 belongs to the save; the 49 entries written here stay
             // the same in both variants.
             for (size_t i = 1; i < kMacroListEntries; ++i) {
                 if (!files.SetListEntry(i, L"Macro " + std::to_wstring(i),
                                         L"2024_01_31_09_05_07_" + std::to_wstring(100 + i))) {
                     return false;
                 }
             }
             return true;
         },
         [](const fs::path& folder, int v) {
             return MacroFiles(Wide(folder) + L"/").SetListEntry(0, MacroListName(v), kMacroGuid);
         },
         [](const fs::path& folder) {
             const std::vector<MacroListEntry> list = MacroFiles(Wide(folder) + L"/").ReadList();
             // Checks that the prepared entries survived the save of entry 0: the count must be 50
             // and the last name the one prepared for index 49. The size is tested first, which
             // keeps the index in range.
             if (list.size() != kMacroListEntries ||
                 list[kMacroListEntries - 1].name != L"Macro 49") {
                 return -1;
             }
             for (int v = 0; v < 2; ++v) {
                 if (list[0].name == MacroListName(v) && list[0].guid == kMacroGuid) {
                     return v;
                 }
             }
             return -1;
         }});
    kinds.push_back(
        {"recoil", "ShootData_0.Shoot", nullptr,
         [](const fs::path& folder, int v) {
             // As the recoil editor saves a gun: its bullets into the document, the document
             // written whole.
             Json::Value document;
             for (int bullet = 0; bullet < BulletCount(v); ++bullet) {
                 if (!WriteRecoilBullet(document, bullet, Bullet(v, bullet))) {
                     return false;
                 }
             }
             return CJsonFile().WriteJsonFile(Wide(folder / "ShootData_0.Shoot"), document) == 0;
         },
         [](const fs::path& folder) {
             std::string bytes;
             const std::wstring path = Wide(folder / "ShootData_0.Shoot");
             // The file has to pass the recoil reader's own checks before its JSON is looked at; a
             // failure of either gives -1.
             if (ReadRecoilFileBytes(path, bytes) != RecoilFileCheck::Ok ||
                 CheckRecoilBytes(bytes) != RecoilFileCheck::Ok) {
                 return -1;
             }
             const Json::Value document = CJsonFile().ReadJsonFile(path);
             for (int v = 0; v < 2; ++v) {
                 // The number of events is compared first, because the loop looks only at the
                 // bullets of variant v: without it, a file with extra events after the 20 bullets
                 // of variant 0 would still count as variant 0. The loop stops at the first bullet
                 // that differs.
                 bool same = document["Events"].size() ==
                             static_cast<Json::ArrayIndex>(BulletCount(v) * kRecoilEventsPerBullet);
                 for (int bullet = 0; same && bullet < BulletCount(v); ++bullet) {
                     same = ReadRecoilBullet(document, bullet) == Bullet(v, bullet);
                 }
                 if (same) {
                     return v;
                 }
             }
             return -1;
         }});
    kinds.push_back({"palette", "color_option_info.config", nullptr,
                     [](const fs::path& folder, int v) {
                         return SaveJson(folder / "color_option_info.config", Palette(v));
                     },
                     [](const fs::path& folder) {
                         return ReadJson(folder / "color_option_info.config", Palette);
                     }});
    // One save is one value written, as the program changes one value at a time.
    kinds.push_back(
        {"settings", "settings.json",
         [](const fs::path& folder) {
             // Creates the key under which each save then writes its value; the saves themselves
             // don't create it.
             return platform::SettingsStore(folder / "settings.json").CreateKey(kSettingsKey) ==
                    platform::SettingsResult::Success;
         },
         [](const fs::path& folder, int v) {
             return platform::SettingsStore(folder / "settings.json")
                        .WriteString(kSettingsKey, L"InstallPath", LongValue(v)) ==
                    platform::SettingsResult::Success;
         },
         [](const fs::path& folder) {
             std::wstring value;
             if (platform::SettingsStore(folder / "settings.json")
                     .ReadString(kSettingsKey, L"InstallPath", value) !=
                 platform::SettingsResult::Success) {
                 return -1;
             }
             return value == LongValue(0) ? 0 : value == LongValue(1) ? 1 : -1;
         }});
    kinds.push_back({"main.ini", "main.ini",
                     [](const fs::path& folder) {
                         return platform::IniWriter(folder / "main.ini")
                             .WriteString(L"Main", L"Language", L"1");
                     },
                     [](const fs::path& folder, int v) {
                         return platform::IniWriter(folder / "main.ini")
                             .WriteString(L"Skin", L"Path", LongValue(v));
                     },
                     [](const fs::path& folder) {
                         std::string path;
                         std::string language;
                         // Language was written by the prepare step and isn't touched by the
                         // saves. Asking for it as well shows that a save of [Skin] kept the rest
                         // of the file; if it is gone or changed, the result is -1 even when Path
                         // is whole.
                         if (!ReadIniValue(folder / "main.ini", "Skin", "Path", path) ||
                             !ReadIniValue(folder / "main.ini", "Main", "Language", language) ||
                             language != "1") {
                             return -1;
                         }
                         const std::wstring value = platform::WideFromUtf8(path);
                         return value == LongValue(0) ? 0 : value == LongValue(1) ? 1 : -1;
                     }});
    kinds.push_back({"updatetime.config", "updatetime.config", nullptr,
                     [](const fs::path& folder, int v) {
                         return SaveJson(folder / "updatetime.config", UpdateTime(v));
                     },
                     [](const fs::path& folder) {
                         return ReadJson(folder / "updatetime.config", UpdateTime);
                     }});
    kinds.push_back(
        {"AudioFile.json", "AudioFile.json", nullptr,
         [](const fs::path& folder, int v) {
             return SaveAudioDocument(Wide(folder / "AudioFile.json"), AudioDevice(v)) == 0;
         },
         [](const fs::path& folder) {
             const Json::Value document = CJsonFile().ReadJsonFile(Wide(folder / "AudioFile.json"));
             for (int v = 0; v < 2; ++v) {
                 // The test for an object comes first because looking up a member by name in
                 // another kind of JSON value, such as an array, is an error in JsonCpp.
                 if (document.isObject() && document["Device"] == AudioDevice(v)) {
                     return v;
                 }
             }
             return -1;
         }});
    return kinds;
}

}  // namespace

const std::vector<SaveKind>& SaveKinds() {
    // Built on the first call and kept until the program ends, so references to the list and the
    // pointers from FindSaveKind stay valid.
    static const std::vector<SaveKind> kinds = MakeKinds();
    return kinds;
}

const SaveKind* FindSaveKind(const std::string& name) {
    // The whole name must match, so "macro" doesn't find "macro list". The child looks up its
    // first argument here and gets null for an unknown name.
    for (const SaveKind& kind : SaveKinds()) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace reliability
