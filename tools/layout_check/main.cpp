// layout_check PROGRAM_FOLDER [LAYOUT ...]: checks the named layouts (relative to skin/), or
// every shipped one, at 96 and 144 DPI in every language, with the program's panels built
// into their tags and the device pages' hidden groups shown in turn; prints "file: control: problem"
// and exits 1 when anything is found.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/layout_check/LayoutCheck.h"
#include "tools/layout_check/ProgramPanels.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: layout_check PROGRAM_FOLDER [LAYOUT ...]\n");
        return 2;
    }
    platform::ui::LayoutChecker checker(argv[1]);
    checker.SetPanelLayouts(platform::ui::ProgramPanelLayouts());
    checker.SetShowHiddenIn(platform::ui::ProgramShowHiddenIn());
    if (checker.LoadedFonts() == 0) {
        std::fprintf(stderr, "layout_check: no shipped fonts under %s/Font\n", argv[1]);
    }
    std::vector<std::string> layouts(argv + 2, argv + argc);
    if (layouts.empty()) {
        layouts = checker.ShippedLayouts();
    }
    size_t found = 0;
    for (const std::string& layout : layouts) {
        for (const auto& finding : checker.Check(layout)) {
            std::printf("%s\n", platform::ui::FormatFinding(finding).c_str());
            ++found;
        }
    }
    std::printf("layout_check: %zu layout(s), %zu finding(s)\n", layouts.size(), found);
    return found == 0 ? 0 : 1;
}

// The font and text libraries keep process-wide caches until the process ends; the leak
// checker of sanitizer builds would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\n"
           "leak:libcairo\nleak:libfreetype\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
