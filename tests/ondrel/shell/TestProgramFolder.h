#pragma once
// A program folder for the configurator in a test: the staged skin, fonts and default data,
// and small device page and power layouts of the test's own where the device tables name them.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// A program folder with the staged data and, where the device tables name page and power
// layouts, small ones of the test's own: every page layout holds pageContent, except those
// that pageContentOf names.
// An empty pageContent keeps the shipped device layouts.
inline std::filesystem::path MakeProgramFolder(
    const std::filesystem::path& root, const std::string& pageContent,
    const std::map<std::string, std::string>& pageContentOf = {}) {
    namespace fs = std::filesystem;
    const fs::path stage = ONDREL_STAGE_DIR;
    const fs::path program = root / "program";
    fs::create_directories(program / "skin" / "XML");
    fs::create_directory_symlink(stage / "DefaultData", program / "DefaultData");
    fs::create_directory_symlink(stage / "Font", program / "Font");
    for (const auto& entry : fs::directory_iterator(stage / "skin")) {
        if (entry.path().filename() != "XML") {
            fs::create_symlink(entry.path(), program / "skin" / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(stage / "skin" / "XML")) {
        if (entry.path().filename() != "DeviceXml" || pageContent.empty()) {
            fs::create_symlink(entry.path(), program / "skin" / "XML" / entry.path().filename());
        }
    }
    if (pageContent.empty()) {
        return program;
    }
    fs::create_directories(program / "skin" / "XML" / "DeviceXml");
    const char* pages[] = {"keyboarddevice", "mousedevice", "mousedevice1", "mousedevice_Pelta",
                           "mousedevice_Quenta", "mousedevice_Sorvin", "mousepaddevice",
                           "hs6533device"};
    for (const char* page : pages) {
        const auto own = pageContentOf.find(page);
        std::ofstream(program / "skin" / "XML" / "DeviceXml" / (std::string(page) + ".xml"))
            << (own != pageContentOf.end() ? own->second : pageContent);
    }
    for (const char* power : {"DevicePower_Pelta", "DevicePower_Quenta", "DevicePower_Rastel",
                              "DevicePower_Sorvin"}) {
        std::ofstream(program / "skin" / "XML" / "DeviceXml" / (std::string(power) + ".xml"))
            << "<MpDevicePower/>";
    }
    return program;
}

