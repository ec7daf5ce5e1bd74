// The file dialogs of the main window on the real display: a profile exported under a name
// typed without an extension is saved with the extension its filter shows.

#include <unistd.h>

#include <thread>

#include "tests/ondrel/shell/MainWndOnXvfb.h"
#include "tests/platform/ui/display/XSession.h"

namespace shell_display_test {
namespace {

using platform::ui::test::ChildProcess;
using platform::ui::test::FindProgram;

class FileDialogOnXvfbTest : public MainWndOnXvfb {
protected:
    // Answers the next file dialog of this process, from a thread of its own (the dialog runs
    // the display's loop itself): types the name into its name field and accepts.
    std::thread AnswerFileDialog(const std::string& name) {
        return std::thread([name, xdotool = FindProgram("xdotool")] {
            // The dialog is the one window of ours shown without a title.
            ChildProcess search(xdotool,
                                {"search", "--sync", "--onlyvisible", "--pid", std::to_string(getpid()),
                                 "--name", "^$"},
                                {});
            const auto found = search.WaitForLine([](const std::string& line) { return !line.empty(); }, 30000);
            search.Wait(5000);
            if (!found) {
                return;
            }
            auto run = [&](const std::vector<std::string>& args) {
                ChildProcess step(xdotool, args, {});
                return step.Wait(30000) == 0;
            };
            run({"windowfocus", "--sync", *found});
            run({"key", "--delay", "40", "ctrl+a"});
            run({"type", "--delay", "20", name});
            // The chooser takes Return only once it has looked the typed name up; a user
            // presses again, and so does this, until the chooser is gone.
            for (int attempt = 0; attempt < 40; ++attempt) {
                run({"key", "--window", *found, "Return"});
                if (!run({"getwindowname", *found})) {
                    return;
                }
                run({"sleep", "0.25"});
            }
        });
    }
};

TEST_F(FileDialogOnXvfbTest, AProfileExportedUnderANameWithoutAnExtensionGetsTheFiltersExtension) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The dialog opens in the working folder: a folder of the test's own, where the user
    // types a name only.
    const fs::path exported = folder_.Path() / "exported";
    fs::create_directories(exported);
    const fs::path workingBefore = fs::current_path();
    fs::current_path(exported);
    const fs::path target = exported / "mine";
    ASSERT_TRUE(Click(L"profile_fun_spread_btn"));
    CControlUI* exportButton = Find(L"device_export_btn");
    ASSERT_TRUE(Pump([&] { return exportButton && exportButton->IsVisible(); }));
    std::thread answer = AnswerFileDialog("mine");
    ASSERT_TRUE(Click(exportButton));
    const fs::path saved = fs::path(target.string() + ".json");
    EXPECT_TRUE(Pump([&] { return fs::exists(saved); })) << "no " << saved;
    answer.join();
    fs::current_path(workingBefore);
    EXPECT_FALSE(fs::exists(target.string() + ".*.*"));
    // What was saved is the profile as stored: the import's filter lists it and reads it.
    EXPECT_TRUE(ReadJson(saved).isMember("profileUUID"));
}

}  // namespace
}  // namespace shell_display_test
