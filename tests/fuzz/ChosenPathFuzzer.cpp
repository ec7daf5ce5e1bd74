// The name of a file a user picks in a file dialog (an import, an export, a skin image). On
// Linux a name is any bytes but "/" and zero. Input: the name.
//
// Checked: the wide path the dialog hands over leads back to that very file; its base name
// (the name an imported profile or macro takes) shows no stand-in; as a background image it
// names that file, or is refused when its name cannot be written as an image text.
#include <filesystem>
#include <system_error>

#include "FuzzSupport.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/CSkinFrame.h"
#include "platform/base/Folders.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/TDrawInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name;
    for (size_t i = 0; i < size && name.size() < 200; ++i) {
        if (data[i] != '/' && data[i] != '\0') {
            name += static_cast<char>(data[i]);
        }
    }
    if (name.empty() || name == "." || name == "..") {
        return 0;
    }
    const std::filesystem::path folder = fuzz::Folder() / "chosen";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = fuzz::WriteFile("chosen/" + name, "{}");
    if (!std::filesystem::is_regular_file(file, ignored)) {
        return 0;  // a name the file system refuses (too long for it, say)
    }

    const std::wstring wide = platform::WideFromPath(file);
    if (platform::PathFromWide(wide) != file) {
        fuzz::Fail("the chosen path does not lead back to the chosen file");
    }
    if (CJsonFile().ReadWholeFile(wide) != "{}") {
        fuzz::Fail("the chosen file cannot be read through its wide path");
    }
    const std::wstring base = CJsonFile().GetFileBaseName(wide);
    for (wchar_t c : base) {
        if (c == platform::kBackslashStandIn || (c >= 0xDC80 && c <= 0xDCFF)) {
            fuzz::Fail("a base name shows a stand-in");
        }
    }
    const std::wstring image = BackgroundImageText(wide);
    if (!image.empty()) {
        platform::ui::TDrawInfo info;
        info.Parse(image, L"");
        if (platform::ui::ResolveResourceFile(info.sImageName) != file) {
            fuzz::Fail("the background image text names another file");
        }
    }
    return 0;
}
