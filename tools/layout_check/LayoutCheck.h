#pragma once
// The layout check: every layout of the skin is built headless with the toolkit's own builder
// and layout, at each DPI and in each language, and checked for what a user would see wrong:
// an image or font that does not exist, visible siblings on top of each other (unless their
// container stacks them), a control outside its parent, a fixed text that does not fit its
// control or has characters no shipped font can draw.
//
// A sub-layout (a control as its root) is checked as built into a window that has the theme,
// in the size its root asks for, else in its minimum size (the smallest box its window gives
// it, e.g. a device page in the main window's page area), else the main window's 800 x 572.
//
// Tags no built-in control or registered class knows (the program's own controls) are checked
// as plain containers: their place is checked, and their insides too when the program fills
// them from a layout file of their own (SetPanelLayouts): the file is built into them as the
// program builds it, so a panel is checked in the box its page gives it.
//
// Tab pages are each checked shown. In the layouts named by SetShowHiddenIn, a hidden group
// of controls (a container: a row of one light mode, a hint row, a version row) is one the
// program shows later: each one is shown in turn, the window laid out again, and its
// container checked with it shown, so what appears later must fit as well as what is shown at
// first. (Single hidden controls are left hidden: layouts keep style templates that way.)

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class CControlUI;
class CPaintManagerUI;

struct LayoutFinding {
    std::string file;     // relative to skin/
    std::string control;  // its name, or the path of classes and indices from the nearest name
    std::string problem;
};

// "file: control: problem"
std::string FormatFinding(const LayoutFinding& finding);

class LayoutChecker {
public:
    // programFolder holds skin/ (with the images rasterised) and Font/.
    explicit LayoutChecker(std::filesystem::path programFolder);
    ~LayoutChecker();
    LayoutChecker(const LayoutChecker&) = delete;
    LayoutChecker& operator=(const LayoutChecker&) = delete;

    // How many shipped fonts were loaded (zero means the check measures with system fonts).
    int LoadedFonts() const;
    // Every layout file under skin/ (relative, '/' separated, sorted): XML files that are not
    // the resource index or a language file.
    std::vector<std::string> ShippedLayouts() const;
    // The language files under skin/ (lan_*.xml).
    std::vector<std::string> Languages() const;
    // Tags of the program's own controls whose content comes from a layout file (tag -> file
    // relative to skin/, compared without case); ProgramPanelLayouts() is the program's table.
    void SetPanelLayouts(std::map<std::string, std::string> tagToLayout);
    // Layouts whose path (relative to skin/, '/' separated) starts with one of these prefixes
    // have their hidden groups checked shown; ProgramShowHiddenIn() is the program's list.
    void SetShowHiddenIn(std::vector<std::string> prefixes);
    // One layout at every DPI of dpis in every language; findings are listed once each.
    std::vector<LayoutFinding> Check(const std::string& layout,
                                     const std::vector<int>& dpis = {96, 144});

    // A control tree the program built, in the state it is in now (laid out, as its window
    // shows it): the same checks of places, overlaps and texts, without showing what is hidden
    // (a tab layout is checked on the page it shows).
    // label names the tree in the findings; language is the loaded language file (its ids are
    // checked), dpi the manager's.
    std::vector<LayoutFinding> CheckShown(CPaintManagerUI& manager, CControlUI* root,
                                          const std::string& label, const std::string& language);

    // Draws the tree as its window shows it now (on the window colour) into a PNG file, for a
    // person to look at what was checked; false when the file could not be written.
    bool WritePicture(CPaintManagerUI& manager, CControlUI* root,
                      const std::filesystem::path& png) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
