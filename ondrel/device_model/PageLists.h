#pragma once
// The lists a mouse or mouse-pad page shows, read from the data folders: the macro names (the
// user-data file `macroConfig`), the default light names with their visible flags and device
// codes and the area light names ("default_light.json" of the default data), and the user
// light names ("ulmor_light.config"). The page's device index picks the element of each
// per-device array. A list whose source is missing or not the expected shape keeps its content,
// except the macro names, which are always rebuilt. UI thread.

#include <string>

#include "ondrel/device_model/TessaronUSBDevice.h"

void LoadPageLists(CTessaronUSBDevice& page, const std::wstring& macroConfig);
