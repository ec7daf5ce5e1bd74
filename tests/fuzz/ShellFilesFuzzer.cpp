// The user-data files of the shell's sub-windows, read by the real windows headless: the
// colour palette file ("color_option_info.config") and the date of the first use
// ("updatetime.config"). Input: the file, taken as each of the two.
//
// Checked: opening a window leaves a file it cannot use as it was (only a missing or empty
// file is made from the defaults); a change writes a palette document that the next opening
// reads and rewrites byte for byte; the date file is kept when it holds a date and otherwise
// replaced by one whose date the window shows.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FuzzSupport.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "ondrel/shell/CSetWnd.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

const fs::path kSource = ONDREL_SOURCE_DIR;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Shell {
    Shell() {
        const fs::path program = fuzz::Folder() / "program";
        fs::create_directories(program / "DefaultData");
        for (const char* name : {"color_option_info.config", "Language.config"}) {
            fs::copy_file(kSource / "data/DefaultData" / name, program / "DefaultData" / name,
                          fs::copy_options::overwrite_existing);
        }
        setenv("ONDREL_PROGRAM_DIR", program.c_str(), 1);
        setenv("XDG_DATA_HOME", (fuzz::Folder() / "data").c_str(), 1);
        setenv("TMPDIR", fuzz::Folder().c_str(), 1);
        UiTestDriver::UseSkinFolder(platform::WideFromPath(kSource / "data/skin"));
        CControlFactory::GetInstance().RegistControl(L"CUpdateInfoListItemUI",
                                                     &CUpdateInfoListItemUI::CreateInstance);
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
    }
    fs::path UserFile(const char* name) const {
        return fuzz::Folder() / "data/BRENVO Gaming Mouse Driver" / name;
    }
    platform::VirtualClock clock{1000, platform::LocalTime{2024, 3, 4, 7, 10, 0, 0, 0}};
    platform::ScopedClockOverride clockOverride{clock};
    UiTestDriver driver{clock};
};

// Opens the palette, chooses the third colour (a change the window writes) and closes it.
void ChooseThirdColour(Shell& shell) {
    CColorSelectWnd window;
    window.Create(nullptr, L"PalletDialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 572);
    window.SetDpi(96);
    shell.driver.Pump();
    shell.driver.Click(window.GetPaintManager().FindControl(L"color_option_2"));
    window.Close(0);
    shell.driver.Pump();
}

void Palette(Shell& shell, std::string_view bytes) {
    const fs::path file = shell.UserFile("color_option_info.config");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    {
        CColorSelectWnd window;
        window.Create(nullptr, L"PalletDialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 572);
        shell.driver.Pump();
        if (!bytes.empty() && ReadBytes(file) != bytes) {
            fuzz::Fail("opening the palette changed a palette file it found");
        }
        window.Close(0);
        shell.driver.Pump();
    }
    ChooseThirdColour(shell);
    const std::string written = ReadBytes(file);
    const Json::Value document = CJsonFile().ReadJsonFile(platform::WideFromPath(file));
    if (!document.isObject() || !document["coloroptioninfo"].isObject()) {
        fuzz::Fail("a change wrote no palette document");
    }
    ChooseThirdColour(shell);
    if (ReadBytes(file) != written) {
        fuzz::Fail("the same change on the written palette wrote other bytes");
    }
}

void UpdateTime(Shell& shell, std::string_view bytes) {
    const fs::path file = shell.UserFile("updatetime.config");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const Json::Value before = CJsonFile().ReadJsonFile(platform::WideFromPath(file));
    auto window = std::make_unique<CSetWnd>();
    window->Create(nullptr, L"SetWnd", 0x90000000, 0x80, 0, 0, 0, 500);
    window->SetDpi(96);
    shell.driver.Pump();
    const bool kept = before.isObject() && before["updatelasttime"].isObject() &&
                      before["updatelasttime"]["value"].isString();
    if (kept && ReadBytes(file) != bytes) {
        fuzz::Fail("a date file holding a date was rewritten");
    }
    const Json::Value after = CJsonFile().ReadJsonFile(platform::WideFromPath(file));
    if (!after.isObject() || !after["updatelasttime"].isObject() ||
        !after["updatelasttime"]["value"].isString() ||
        Utf8ToUi(after["updatelasttime"]["value"].asString()) != window->GetLastUpdateDate()) {
        fuzz::Fail("the date file does not hold the date the window shows");
    }
    window->Close(0);
    shell.driver.Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Shell shell;
    Palette(shell, fuzz::Text(data, size));
    UpdateTime(shell, fuzz::Text(data, size));
    return 0;
}
