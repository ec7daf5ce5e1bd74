#pragma once
// The pieces of the sub-window openers that do not need the main window itself: the rows the
// settings window is given, the side position it opens at, and the audio document written
// back after the music-style window. UI thread only.

#include <string>
#include <vector>

#include <json/value.h>

#include "ondrel/device_model/ProfileRecords.h"
#include "ondrel/shell/CSetWnd.h"
#include "platform/ui/UiTypes.h"

// A version number the update list keeps for a device that reports no usable version.
inline constexpr int32_t kNoUsableVersion = 0xCE54;

// Copies, in row order, of the rows with a version number other than 0; a row holding
// kNoUsableVersion is handed over with version 0 and keeps 0 in the kept list.
std::vector<DriverCatalogEntry> RowsForSettingsWindow(std::vector<DriverCatalogEntry>& rows);

// The settings window's side position: right edge of the main window minus the window's
// width minus 30 scaled pixels, 60 scaled pixels below its top edge.
platform::ui::POINT SettingsSidePosition(const platform::ui::RECT& mainWindow, int windowWidth,
                                         double scale);

// Stage n takes the red, green and blue of the ARGB colour; a list shorter than n + 1 stages
// is first extended with zeroed stages. An index outside 0 to 255 changes nothing.
void SetStageColour(std::vector<DpiStage>& stages, int n, uint32_t colour);

// Deletes the palette file of the user-data folder (after a reset the palette starts again
// from its defaults); a missing file is not an error.
void DeleteColorPaletteFile();

// Reads the audio file, replaces its "Device" member with the document and writes the file
// whole; a missing or unreadable file becomes a document holding only "Device". 0 written.
int SaveAudioDocument(const std::wstring& audioFilePath, const Json::Value& deviceDocument);
