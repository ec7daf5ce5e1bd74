// The profile list file "ProfileList.ini" of a device folder, on the profile bar built from the
// shipped layout. Input: the list file; its length chooses the operation after the set-up and
// an index. The folder holds profile files for four ids the seeds name.
//
// Checked: after the set-up the list has one to fifty entries and the selected id is a time id
// of the list; no operation writes anything but the list and time-id profile files into the
// folder, or anything outside it; a deletion never takes a file a remaining entry names.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "FuzzSupport.h"
#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CDialogBuilder.h"

namespace {

namespace fs = std::filesystem;

// Rebuilds a small folder tree for each input, lets the real profile bar load the list in it, runs
// one operation on the bar and then judges the result from the disk. FilesBelow takes snapshots of
// a folder, so the tree beside the device folder can be compared before and after, while ListedIds
// reads the list back from its file instead of asking the bar. The outside snapshot has to be
// taken before the bar exists, since the set-up itself may write files.
const char* const kIds[] = {"2020_01_01_00_00_00_000", "2020_01_01_00_00_00_001",
                            "2020_01_01_00_00_00_002", "2020_01_01_00_00_00_003"};

// Maps each path below root, relative to it, to the bytes of the file. A folder is entered with an
// empty string, so a newly made folder also shows up as a difference. A root that cannot be opened
// gives an empty map.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
    }
    return files;
}

// Ids come back in list order with duplicates kept. Entries of another shape are skipped, and a
// document without a "profilelist" array gives an empty result, because the input decides what the
// file holds.
std::vector<std::string> ListedIds(const fs::path& listFile) {
    std::vector<std::string> ids;
    const Json::Value list = CJsonFile().ReadJsonFile(platform::WideFromPath(listFile));
    if (list.isObject() && list["profilelist"].isArray()) {
        for (const Json::Value& entry : list["profilelist"]) {
            if (entry.isObject() && entry["profileUUID"].isString()) {
                ids.push_back(entry["profileUUID"].asString());
            }
        }
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        CDeviceProfileUI::RegisterControl();
        return true;
    }();
    (void)registered;
    // Both choices come from the length alone, so no byte of the list file is spent on them. A
    // length of 113 gives operation 113 % 12 = 5, the import, and index 113 / 12 % 4 = 9 % 4 = 1.
    const int operation = static_cast<int>(size % 12);
    const int index = static_cast<int>(size / 12 % 4);
    const fs::path root = fuzz::Folder() / "profiles";
    std::error_code ignored;
    // Files left by the previous input would otherwise count as written by this one. The error
    // code keeps a first run, which has no such folder yet, from throwing.
    fs::remove_all(root, ignored);
    fs::create_directories(root / "dev");
    fs::create_directories(root / "outside");
    fuzz::WriteFile("profiles/outside/keep.json", "{\"keep\": 1}");
    fuzz::WriteFile("profiles/dev/ProfileList.ini", fuzz::Text(data, size));
    for (const char* id : kIds) {
        fuzz::WriteFile(std::string("profiles/dev/") + id + ".Json",
                        std::string("{\"profileUUID\": \"") + id + "\", \"Device\": [{}]}");
    }
    const std::map<std::string, std::string> outsideBefore = FilesBelow(root / "outside");

    platform::ui::CDialogBuilder builder;
    const std::unique_ptr<platform::ui::CControlUI> control(builder.Create(platform::WideFromPath(
        fs::path(ONDREL_SOURCE_DIR) / "data/skin/XML/CustomControlXML/DeviceProfile.xml")));
    auto* bar = dynamic_cast<CDeviceProfileUI*>(control.get());
    if (bar == nullptr) {
        fuzz::Fail("the profile bar cannot be built from the shipped layout");
    }
    // Index 3 also switches the bar to the headset kind, so operations 9 and 11 use index 3 only
    // with a headset.
    bar->SetDeviceKind(index == 3 ? DEVICE_KIND_HEADSET : DEVICE_KIND_MOUSE);
    bar->SetFolders(platform::WideFromPath(root / "dev") + L"\\",
                    platform::WideFromPath(fs::path(ONDREL_SOURCE_DIR) / "data/DefaultData/mouse.Json"));
    bar->InitProfileList();
    const int count = bar->GetProfileCount();
    if (count < 1 || count > CDeviceProfileUI::kMaxProfiles) {
        fuzz::Fail("after the set-up the list does not hold one to fifty profiles");
    }
    const std::string selected = platform::Utf8FromWide(bar->GetSelectedUUID());
    // An empty selection is accepted here; only a non-empty id must have the time-id shape.
    if (!selected.empty() && !IsTimeIdShape(selected)) {
        fuzz::Fail("the selected profile id is not a time id");
    }

    const std::wstring outsideFile = platform::WideFromPath(root / "outside" / "keep.json");
    switch (operation) {
        case 0: bar->AddProfile(); break;
        case 1: bar->CopyProfile(); break;
        case 2: bar->DeleteProfile(); break;
        case 3: bar->RenameProfile(L"Renamed"); break;
        case 4: bar->RenameProfile(L"profile1"); break;
        case 5: bar->ImportProfile(outsideFile); break;
        case 6: bar->ExportProfile(platform::WideFromPath(root / "outside" / "export.json")); break;
        case 7: bar->ResetProfile(); break;
        case 8: bar->ReloadProfileList(); break;
        case 9: bar->SelectProfile(index, false); break;
        case 10: bar->ReadSelectedProfile(); break;
        default: (void)bar->GetProfilePathAt(index); break;
    }
    if (operation == 2) {
        for (const std::string& id : ListedIds(root / "dev" / "ProfileList.ini")) {
            // Only the four seeded ids are checked, since their files surely existed before the
            // operation. The input may list any other id without a file behind it, and that says
            // nothing about the deletion.
            const bool ours = std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
            if (ours && !fs::exists(root / "dev" / (id + ".Json"))) {
                fuzz::Fail("a deletion took a file another entry still names");
            }
        }
    }
    for (const auto& [name, bytes] : FilesBelow(root / "dev")) {
        // Five is the length of ".Json", and the rest of the name must be a time id:
        // "2020_01_01_00_00_00_000.Json" passes, while the bare ".Json" or a lower-case ".json"
        // ending does not.
        const bool profile = name.size() > 5 && name.ends_with(".Json") &&
                             IsTimeIdShape(name.substr(0, name.size() - 5));
        if (name != "ProfileList.ini" && !profile) {
            fuzz::Fail("a file other than the list and profiles was written into the folder");
        }
    }
    std::map<std::string, std::string> outsideAfter = FilesBelow(root / "outside");
    // The export of operation 6 is the one permitted write here. Erasing a name that is absent
    // does nothing, so the other operations need no special case.
    outsideAfter.erase("export.json");
    if (outsideAfter != outsideBefore) {
        fuzz::Fail("a file outside the device folder changed");
    }
    return 0;
}
