/*
 * Small stateless helpers: some compute values for a window about to open, others alter the
 * caller's vector in place or touch a file on disk. None calls another, so they need no order
 * between them.
 */
#include "ondrel/shell/SubWindowOpeners.h"

#include <filesystem>

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "platform/base/Folders.h"

std::vector<DriverCatalogEntry> RowsForSettingsWindow(std::vector<DriverCatalogEntry>& rows) {
    std::vector<DriverCatalogEntry> shown;
    for (DriverCatalogEntry& row : rows) {
        if (row.versionNumber == 0) {
            continue;
        }
        // A device with no usable version is still listed, as version 0.
        if (row.versionNumber == kNoUsableVersion) {
            row.versionNumber = 0;
        }
        shown.push_back(row);
    }
    return shown;
}

platform::ui::POINT SettingsSidePosition(const platform::ui::RECT& mainWindow, int windowWidth,
                                         double scale) {
    // The casts drop the fraction: at scale 1.25 the gap is 37 (from 37.5) and the drop 75.
    // windowWidth is subtracted unscaled, so it must already be in the pixels of mainWindow.
    const int gap = static_cast<int>(30 * scale);
    const int drop = static_cast<int>(60 * scale);
    return platform::ui::POINT{mainWindow.right - windowWidth - gap, mainWindow.top + drop};
}

int SaveAudioDocument(const std::wstring& audioFilePath, const Json::Value& deviceDocument) {
    CJsonFile json;
    Json::Value document = json.ReadJsonFile(audioFilePath);
    // JsonCpp allows indexing by name only on an object or null, so another type is replaced
    // first.
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    document["Device"] = deviceDocument;
    return json.WriteJsonFile(audioFilePath, document);
}

void DeleteColorPaletteFile() {
    std::error_code ignored;
    std::filesystem::remove(platform::PathFromWide(CColorSelectWnd::UserPaletteFile()), ignored);
}

void SetStageColour(std::vector<DpiStage>& stages, int n, uint32_t colour) {
    if (n < 0 || n > 255) {
        return;
    }
    // With two stages and n = 4 the list grows to five.
    if (static_cast<std::size_t>(n) >= stages.size()) {
        stages.resize(static_cast<std::size_t>(n) + 1, DpiStage{});
    }
    // Each cast keeps the low byte, and alpha is dropped: 0xFF102030 gives red 0x10, green 0x20,
    // blue 0x30.
    stages[n].red = static_cast<std::uint8_t>(colour >> 16);
    stages[n].green = static_cast<std::uint8_t>(colour >> 8);
    stages[n].blue = static_cast<std::uint8_t>(colour);
}
