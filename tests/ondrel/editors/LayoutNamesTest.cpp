// Every control name the code looks up exists in the layout it looks in. One table over all
// layouts: a class that finds children by name exposes the names it looks up (next to the
// class) and adds one row here with the layout file it looks in.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/editors/CComboEditContainerElementUI.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "ondrel/editors/CShootControlUI.h"
#include "ondrel/editors/PanelLayout.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/device_model/TessaronMousePadDevice.h"
#include "ondrel/keyboard_headset/CMagicControlUI.h"
#include "ondrel/keyboard_headset/CVoice6533ControlUI.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "platform/base/Utf.h"
#include "platform/ui/XmlDocument.h"

namespace {

using platform::ui::XmlDocument;
using platform::ui::XmlNode;

// The Quenta mouse's power view also shows which model variant is connected.
const std::vector<std::wstring>& QuentaPowerNames() {
    // The list is a function-local static because callers receive a reference, which has to stay
    // valid after the call returns. The signature matches the names member of LayoutLookup, so
    // this local list can stand in a row beside the lists the classes expose.
    static const std::vector<std::wstring> names = {L"device_powering_Pro", L"device_powering_Ultra"};
    return names;
}

// One row pairs a layout with the names that must be in it. The names are held as a function, so
// filling the table takes only addresses and no list is read until the test calls names().
struct LayoutLookup {
    const char* owner;                              // the class that looks the names up
    const wchar_t* layout;                          // relative to the skin folder, either separator
    const std::vector<std::wstring>& (*names)();    // the names it looks up there
};

// A class that works with several layouts has one row for each, and each name in its list must be
// in every one of them. CTessaronMouseDevice has five rows, so a name added to its ChildNames has
// to be added to five files.
const LayoutLookup kLookups[] = {
    {"CKeySetControlUI", kKeySetControlLayout, &KeySetControlChildNames},
    {"CLightControlUI", kLightControlLayout, &LightControlChildNames},
    {"CMpDevicePowerUI", kMpDevicePowerLayout, &MpDevicePowerChildNames},
    {"CShootControlUI", kShootControlLayout, &ShootControlChildNames},
    {"CMacroControlUI", kMacroControlLayout, &MacroControlChildNames},
    {"CComboEditContainerElementUI", kComboEditElementItemLayout, &ComboEditElementChildNames},
    {"CTessaronMouseDevice", L"XML\\DeviceXml\\mousedevice.xml", &CTessaronMouseDevice::ChildNames},
    {"CTessaronMouseDevice", L"XML\\DeviceXml\\mousedevice1.xml", &CTessaronMouseDevice::ChildNames},
    {"CTessaronMouseDevice", L"XML\\DeviceXml\\mousedevice_Pelta.xml", &CTessaronMouseDevice::ChildNames},
    {"CTessaronMouseDevice", L"XML\\DeviceXml\\mousedevice_Quenta.xml", &CTessaronMouseDevice::ChildNames},
    {"CTessaronMouseDevice", L"XML\\DeviceXml\\mousedevice_Sorvin.xml", &CTessaronMouseDevice::ChildNames},
    {"CTessaronMousePadDevice", L"XML\\DeviceXml\\mousepaddevice.xml", &CTessaronMousePadDevice::ChildNames},
    {"CMpDevicePowerUI (model variant)", L"XML\\DeviceXml\\DevicePower_Quenta.xml", &QuentaPowerNames},
    {"CDeviceOptionUI", L"XML\\CustomControlXML\\DeviceOption.xml", &DeviceOptionChildNames},
    {"CTessaronHS6533Device", L"XML\\DeviceXml\\hs6533device.xml", &CTessaronHS6533Device::ChildNames},
    {"CVoice6533ControlUI", L"XML\\CustomControlXML\\Voice6533Control.xml", &CVoice6533ControlUI::ChildNames},
    {"CMagicControlUI", L"XML\\CustomControlXML\\MagicControl.xml", &CMagicControlUI::ChildNames},
};

// Takes the name by value because it rewrites the separators in place. Backslash is an ordinary
// file name character on Linux, so XML\DeviceXml\mousedevice.xml must become
// XML/DeviceXml/mousedevice.xml before it names a file in a folder.
std::filesystem::path SkinFile(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    // The name has to be relative: joining an absolute path with this operator would drop the skin
    // folder.
    return std::filesystem::path(ONDREL_SKIN_DIR) / name;
}

// The names of a layout and of every layout it includes.
void CollectNames(const XmlNode& node, std::set<std::wstring>& names, std::vector<std::string>& errors,
                  int depth) {
    // The depth counts includes, not nested elements. The root layout is walked at 0 and each
    // include adds one, so sixteen levels are read and the seventeenth is reported. This ends the
    // recursion when a layout includes itself, directly or through another.
    if (depth > 16) {
        errors.push_back("includes nested too deeply");
        return;
    }
    // An Include element only stands for the file it points to, so its own name and children are
    // not collected. Without a source attribute it adds neither names nor an error.
    if (node.name == L"Include") {
        if (const std::wstring* source = node.Attribute(L"source")) {
            std::string error;
            auto included = XmlDocument::ParseFile(SkinFile(*source), &error);
            if (!included) {
                // The failure is recorded instead of asserted, so the walk goes on with the
                // siblings of the include and later failures are gathered too.
                errors.push_back("include " + SkinFile(*source).string() + ": " + error);
                return;
            }
            // The included root is walked as an ordinary node, so its own name counts as well as
            // those of its children.
            CollectNames(*included, names, errors, depth + 1);
        }
        return;
    }
    if (const std::wstring* name = node.Attribute(L"name")) {
        // A set folds repeated names into one: the test checks that a name is present, not that it
        // is unique.
        names.insert(*name);
    }
    for (const XmlNode& child : node.children) {
        CollectNames(child, names, errors, depth);
    }
}

TEST(LayoutNames, EveryNameTheCodeLooksUpIsInItsLayout) {
    for (const LayoutLookup& lookup : kLookups) {
        SCOPED_TRACE(lookup.owner);
        std::string error;
        const auto root = XmlDocument::ParseFile(SkinFile(lookup.layout), &error);
        // A fatal check, because root is dereferenced below. It ends the whole test at the first
        // layout that does not parse, while the checks after it let the remaining rows run.
        ASSERT_TRUE(root) << SkinFile(lookup.layout) << ": " << error;
        std::set<std::wstring> names;
        std::vector<std::string> errors;
        CollectNames(*root, names, errors, 0);
        // The message is evaluated only when the check fails, which means errors has at least one
        // entry for front() to return.
        EXPECT_TRUE(errors.empty()) << errors.front();
        for (const std::wstring& name : lookup.names()) {
            EXPECT_TRUE(names.count(name)) << platform::Utf8FromWide(name) << " is not in "
                                           << SkinFile(lookup.layout);
        }
    }
}

}  // namespace
