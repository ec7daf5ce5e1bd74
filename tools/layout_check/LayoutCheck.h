#pragma once
// The layout check: every layout of the skin is built headless with the toolkit's own builder
// and layout, at each DPI and in each language, and checked for what a user would see wrong:
// an image or font that does not exist, visible siblings on top of each other (unless their
// container stacks them), a control outside its parent, a fixed text that does not fit its
// control or has characters no shipped font can draw.
//
// A sub-layout (a control as its root) is checked as built into a window that has the theme,
// in the size its root asks for, or else the main window's 800 x 572.
//
// Tags no built-in control or registered class knows (the program's own controls) are checked
// as plain containers: their place is checked, their insides are not.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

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
    // One layout at every DPI of dpis in every language; findings are listed once each.
    std::vector<LayoutFinding> Check(const std::string& layout,
                                     const std::vector<int>& dpis = {96, 144});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::ui
