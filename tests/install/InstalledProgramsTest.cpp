// The installed programs run from the installed tree alone. The configurator starts under Xvfb
// on devsim's emulated mice with nothing pointing it at the build (no ONDREL_PROGRAM_DIR): it
// shows its window, offers the kind-4 mouse (0x2289, sensor 3950, firmware 0x208) its update,
// and a confirm starts the installed updater of that model's Update folder with "On the
// upgrade"; neither process maps or holds open anything of the source or build tree, and the
// configurator then ends cleanly. The installed updater, started through that same folder,
// updates the emulated CFU target.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "platform/ui/WindowApi.h"
#include "tests/devsim/ServedDevsim.h"
#include "tests/e2e/EndToEndSession.h"
#include "tests/install/InstallSupport.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/tovelin/TovelinProcess.h"

namespace {

namespace fs = std::filesystem;
using install_test::InSourceTree;
using platform::ui::test::ChildProcess;
using platform::ui::test::WaitFor;

// The message box (msg.xml): 400 x 200, its confirm button right of the middle, 24 above the
// bottom in a 28-high row.
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 200;
constexpr int kConfirmX = kBoxWidth / 2 + 8 + 52;
constexpr int kConfirmY = kBoxHeight - 24 - 14;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file a process maps or holds open, with what points into the source or build tree.
std::vector<std::string> TreePathsOf(pid_t pid) {
    std::vector<std::string> found;
    std::istringstream maps(ReadText("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && InSourceTree(line.substr(slash))) {
            found.push_back("mapped: " + line.substr(slash));
        }
    }
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && InSourceTree(target.string())) {
            found.push_back("open: " + target.string());
        }
    }
    return found;
}

class InstalledConfigurator : public ondrel::e2e::EndToEndSession {
protected:
    InstalledConfigurator() { scenario_ = OFFER_SCENARIO_PATH; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndSession::SetUp());
        prefix_ = install_test::InstallInto(folder_.Path() / "root");
        program_ = (prefix_ / "bin" / "ondrel").string();
        // Nothing points the program at its data: it finds them from its own place.
        environment_["ONDREL_PROGRAM_DIR"] = "";
    }

    // The first shown window of that exact title, with its size; 0 when none came.
    unsigned long WaitForWindow(const std::string& title, int* width, int* height, int timeoutMs) {
        unsigned long window = 0;
        WaitFor([&] {
            ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^" + title + "$"},
                                environment_);
            auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
            search.Wait(5000);
            int x = 0, y = 0;
            window = line ? std::stoul(*line) : 0;
            return window != 0 && x_.Geometry(window, &x, &y, width, height) && *width > 0;
        }, timeoutMs);
        return window;
    }

    // A PNG of the whole screen (the main window with the windows over it).
    void ScreenPicture(const std::string& name) {
        const std::string import = platform::ui::test::FindProgram("import");
        ASSERT_FALSE(import.empty()) << "imagemagick is not installed (scripts/setup)";
        const fs::path shot = ShotFolder() / ("install-" + name + ".png");
        ChildProcess picture(import, {"-window", "root", "png:" + shot.string()}, environment_);
        EXPECT_EQ(picture.Wait(30000), 0);
    }

    fs::path prefix_;
};

TEST_F(InstalledConfigurator, StartsFromItsTreeOffersTheUpdateAndStartsTheInstalledUpdater) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const pid_t ondrel = ondrel_->Pid();

    // The kind-4 mouse reports firmware 0x208: the question comes; confirm it.
    int width = 0, height = 0;
    const unsigned long box = WaitForWindow("msgwnd", &width, &height, 60000);
    ASSERT_NE(box, 0u) << "no update question; the program wrote:\n" << DebugText();
    EXPECT_EQ(width, kBoxWidth);
    EXPECT_EQ(height, kBoxHeight);
    ScreenPicture("offer");
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(box), std::to_string(kConfirmX),
                            std::to_string(kConfirmY), "click", "1"}));

    // The updater of the model's folder comes up, started as the launcher starts it.
    const unsigned long updater = WaitForWindow("tsnTovelin", &width, &height, 60000);
    ASSERT_NE(updater, 0u) << "the updater did not come up; the program wrote:\n" << DebugText();
    ChildProcess pidQuery(xdotool_, {"getwindowpid", std::to_string(updater)}, environment_);
    const auto pidLine = pidQuery.WaitForLine([](const std::string& l) { return !l.empty(); }, 10000);
    pidQuery.Wait(10000);
    ASSERT_TRUE(pidLine);
    const pid_t tovelin = std::stoi(*pidLine);
    const fs::path modelFolder = prefix_ / ONDREL_INSTALL_PROGRAM_DIR / "Update" / "Quenta_3950";
    const std::string command = ReadText("/proc/" + std::to_string(tovelin) + "/cmdline");
    EXPECT_EQ(command, std::string("tovelin\0On the upgrade\0", 23));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(tovelin) + "/cwd"), fs::canonical(modelFolder));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(tovelin) + "/exe"),
              fs::canonical(prefix_ / "bin" / "tovelin"));

    // Neither program took anything from the source or build tree.
    for (pid_t pid : {ondrel, tovelin}) {
        const std::vector<std::string> tree = TreePathsOf(pid);
        EXPECT_TRUE(tree.empty()) << "process " << pid << ": " << ::testing::PrintToString(tree);
    }
    EXPECT_NE(ReadText("/proc/" + std::to_string(ondrel) + "/maps").find(
                  (prefix_ / "bin" / "ondrel").string()),
              std::string::npos)
        << "the installed program is the one running";
    ScreenPicture("updater");

    // The updater is the test's to end; the configurator goes on running after a confirm.
    kill(tovelin, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return IsShown(); }, 30000));
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.Path().c_str());
    const platform::ui::UINT stop =
        platform::ui::RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    platform::ui::DWORD recipients = platform::ui::BSM_APPLICATIONS;
    ASSERT_GT(platform::ui::BroadcastSystemMessage(platform::ui::BSF_POSTMESSAGE, &recipients, stop, 4, 0), 0);
    EXPECT_EQ(ondrel_->Wait(60000), 0) << "the configurator did not end cleanly";
}

TEST(InstalledUpdater, UpdatesTheEmulatedTargetFromItsModelFolder) {
    TestFolder folder;
    const fs::path prefix = install_test::InstallInto(folder.Path() / "root");
    const fs::path updater = prefix / ONDREL_INSTALL_PROGRAM_DIR / "Update" / "Quenta_3950" / "tovelin";
    ASSERT_TRUE(fs::is_symlink(updater));

    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(devsim::Scenario::Load(TOVELIN_SCENARIO_PATH, catalog, scenario, error)) << error;
    auto target = std::dynamic_pointer_cast<devsim::CfuUpdateTarget>(scenario.Devices().at(0).model);
    ASSERT_TRUE(target);
    ServedDevsim devsim;
    ASSERT_TRUE(devsim.IsServing()) << devsim.Error();
    devsim.UninstallBackend();
    ASSERT_NE(devsim.Host()->Plug(target), 0u);

    tovelintest::ScratchFolder scratch;
    const tovelintest::ProgramRun run = tovelintest::RunProgram(
        updater, {{"HID_BACKEND", "emulator"},
                  {"DEVSIM_SOCKET", devsim.Socket().string()},
                  {"TMPDIR", scratch.Path().string()},
                  {"XDG_RUNTIME_DIR", scratch.Path().string()},
                  {"ONDREL_PROGRAM_DIR", ""},
                  {"DISPLAY", ""},
                  {"WAYLAND_DISPLAY", ""}},
        scratch.Path(), {"On the upgrade"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.LogText().find("升级成功！"), std::string::npos) << run.LogText();
    EXPECT_EQ(target->FirmwareVersion(), 0x01020000u) << "the target runs the image it was sent";
}

}  // namespace
