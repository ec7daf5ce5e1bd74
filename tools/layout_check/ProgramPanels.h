#pragma once
// The program's own controls that the main window fills from a layout file of their own when
// a layout names their tag (the main window's control creation), so the layout check builds
// the same content into them. Keep in step with CMainWnd::CreateControl; the layout check's
// tests check that every file named here is a shipped layout.

#include <map>
#include <string>
#include <vector>

namespace platform::ui {

inline std::map<std::string, std::string> ProgramPanelLayouts() {
    return {
        {"LightControl", "XML/CustomControlXML/LightControl.xml"},
        {"LightSetControlUI", "XML/CustomControlXML/LightControl.xml"},
        {"KeySetControl", "XML/CustomControlXML/KeySetControl.xml"},
        {"KeySetControlUI", "XML/CustomControlXML/KeySetControl.xml"},
        {"MpDevicePower", "XML/CustomControlXML/MpDevicePower.xml"},
        {"MacroSetControlUI", "XML/CustomControlXML/MacroControl.xml"},
        {"DeviceProfileUI", "XML/CustomControlXML/DeviceProfile.xml"},
        {"ShootKeySetControlUI", "XML/CustomControlXML/ShootControl.xml"},
        {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.xml"},
        {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.xml"},
        {"VirtualSetControlUI", "XML/CustomControlXML/VirtualSet.xml"},
    };
}

// The layouts whose hidden groups the program shows later and that are checked shown: the
// device pages (hint and version rows, the rows of each light mode in their light panel).
inline std::vector<std::string> ProgramShowHiddenIn() { return {"XML/DeviceXml/"}; }

}  // namespace platform::ui
