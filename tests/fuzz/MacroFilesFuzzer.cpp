// The macro list file "macro.config" and the macro files as the macro editor and the mouse read
// them. Input: a file, taken once as the list file and once as the file of the first macro.
// The shipped list names three macros, the first and the third one file, so a deletion meets a
// file another entry still names.
//
// Checked: the editor and the device read one macro (a file the editor shows is one the device
// takes, row for row, with the same delays and presses); a refused file is left as it was by a
// save; a shown file saved, shown again and saved again gives the same rows and bytes; an
// import never changes the list when refused; a deletion never takes a file a remaining entry
// names.
#include <filesystem>
#include <set>
#include <system_error>

#include "FuzzSupport.h"
#include "ondrel/device_model/MacroBlock.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/MacroEditorModel.h"
#include "platform/base/Folders.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstGuid = "2024_05_06_07_08_09_000";
constexpr const char* kSecondGuid = "2024_05_06_07_08_09_001";
constexpr const char* kList =
    "{\"MacroInfo\":[{\"MacroName\":\"a\",\"Guid\":\"2024_05_06_07_08_09_000\"},"
    "{\"MacroName\":\"b\",\"Guid\":\"2024_05_06_07_08_09_001\"},"
    "{\"MacroName\":\"c\",\"Guid\":\"2024_05_06_07_08_09_000\"}]}";
constexpr const char* kMacro =
    "{\"Events\":[{\"Action\":\"down\",\"Button\":4,\"Delay\":\"30\",\"Type\":10},"
    "{\"Action\":\"up\",\"Button\":4,\"Delay\":\"0\",\"Type\":10}],\"Version\":64}";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The macro's file as the mouse reads it, against what the editor shows of it.
void CheckOneReading(const MacroEditorModel& model, const std::wstring& guid) {
    const MacroFileRead read = model.Files().ReadMacroFile(guid);
    const std::optional<MacroEvents> device =
        ReadEventList(CJsonFile().ReadJsonFile(model.Files().MacroPath(guid)));
    if (read.status != MacroFileStatus::Ok) {
        if (!model.Rows().empty()) {
            fuzz::Fail("a refused macro file shows rows");
        }
        return;
    }
    if (!device) {
        fuzz::Fail("the editor shows a macro the device refuses");
    }
    if (device->size() != model.Rows().size()) {
        fuzz::Fail("the editor shows another number of events than the device runs");
    }
    const Json::Value& events = read.document["Events"];
    for (size_t i = 0; i < device->size(); ++i) {
        const MacroEventRecord& record = (*device)[i];
        const int delay = record.delayLow | (record.delayHigh << 8);
        if (model.Rows()[i].delayText != std::to_wstring(delay)) {
            fuzz::Fail("a row shows another delay than the device waits");
        }
        const bool press = (record.type & kMacroPressBit) != 0;
        const MacroRowLook look = DescribeMacroEvent(events[static_cast<Json::ArrayIndex>(i)]);
        if (press != (look.actionStyle == L"macro_label_down_style") &&
            look.actionStyle != L"macro_label_text_style") {
            fuzz::Fail("a row shows a press the device reads as a release, or the other way");
        }
    }
}

void Exercise(std::string_view file, bool isList) {
    const fs::path folder = fuzz::Folder() / "macros";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const fs::path first = folder / (std::string(kFirstGuid) + ".mac");
    fuzz::WriteFile("macros/macro.config", isList ? file : std::string_view(kList));
    fuzz::WriteFile(std::string("macros/") + kFirstGuid + ".mac", isList ? std::string_view(kMacro) : file);
    fuzz::WriteFile(std::string("macros/") + kSecondGuid + ".mac", kMacro);

    MacroEditorModel model;
    model.SetMacroFolder(platform::WideFromPath(folder) + L"\\");
    model.LoadMacroList();
    const std::vector<MacroListEntry> macros = model.Macros();
    for (size_t i = 0; i < macros.size() && i < 8; ++i) {
        if (macros[i].guid.empty()) {
            continue;  // an entry without a Guid names no file and shows nothing new
        }
        model.SelectMacro(static_cast<int>(i));
        model.ShowSelectedMacro();
        const std::wstring path = model.Files().MacroPath(macros[i].guid);
        CheckOneReading(model, macros[i].guid);
        const bool refused = !model.TakeMessage().empty();
        const std::string before = path.empty() ? std::string() : ReadBytes(platform::PathFromWide(path));
        const std::vector<MacroRowData> rows = model.Rows();
        model.SaveMacro();
        if (path.empty()) {
            continue;
        }
        const std::string saved = ReadBytes(platform::PathFromWide(path));
        if (refused) {
            if (saved != before) {
                fuzz::Fail("saving rewrote a refused macro file");
            }
            continue;
        }
        model.ShowSelectedMacro();
        if (!model.TakeMessage().empty()) {
            fuzz::Fail("a macro file we wrote is refused");
        }
        CheckOneReading(model, macros[i].guid);
        if (model.Rows().size() != rows.size()) {
            fuzz::Fail("a saved macro reads back with another number of rows");
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            if (model.Rows()[r].delayText != rows[r].delayText) {
                fuzz::Fail("a saved macro reads back with another delay");
            }
        }
        model.SaveMacro();
        if (ReadBytes(platform::PathFromWide(path)) != saved) {
            fuzz::Fail("the second save of a macro differs from the first");
        }
    }

    // The input as a file from outside: a refusal changes no list.
    if (!isList) {
        const fs::path source = fuzz::WriteFile("import.mac", file);
        const std::string listBefore = ReadBytes(folder / "macro.config");
        const size_t count = model.Macros().size();
        const std::wstring name = model.ImportMacro(platform::WideFromPath(source));
        const bool refused = model.TakeMessage() == kMacroFileRefusedText;
        if (refused && (ReadBytes(folder / "macro.config") != listBefore || model.Macros().size() != count)) {
            fuzz::Fail("a refused import changed the macro list");
        }
    }

    // Deleting the first macro takes its file only when no remaining entry names it.
    if (!model.Macros().empty()) {
        model.SelectMacro(0);
        model.DeleteSelectedMacro();
        for (const MacroListEntry& entry : model.Files().ReadList()) {
            if (entry.guid == platform::WideFromPath(kFirstGuid) && !fs::exists(first)) {
                fuzz::Fail("a deletion took a file another entry still names");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file = fuzz::Text(data, size);
    Exercise(file, true);
    Exercise(file, false);
    return 0;
}
