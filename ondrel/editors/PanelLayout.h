#pragma once
// The editors' panels are containers whose content comes from a layout file of their own: the
// window's creation callback makes the panel for its tag and fills it with BuildPanelLayout.
// The file's root is a plain container (so the file builds anywhere, the layout checks
// included) that becomes the panel's only child. UI thread only.

#include <string_view>

namespace platform::ui {
class CContainerUI;
class CPaintManagerUI;
}  // namespace platform::ui

inline constexpr const wchar_t* kKeySetControlLayout = L"XML\\CustomControlXML\\KeySetControl.xml";
inline constexpr const wchar_t* kLightControlLayout = L"XML\\CustomControlXML\\LightControl.xml";
inline constexpr const wchar_t* kMpDevicePowerLayout = L"XML\\CustomControlXML\\MpDevicePower.xml";

// Builds the layout file (relative to the resource path) and adds its root to the panel; false,
// with the panel left empty, when the file is missing or malformed.
bool BuildPanelLayout(platform::ui::CContainerUI& panel, std::wstring_view layoutFile,
                      platform::ui::CPaintManagerUI* manager);
