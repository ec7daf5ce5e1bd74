// The profile bar, the firmware offer and the tray menu's exit as a user meets them: one session
// of the program on the emulated family. Profiles are created, copied, renamed and deleted
// through the mouse page's profile bar and checked in the device folder after each step; a
// mouse with old firmware is plugged in, the offer is confirmed and the updater that starts
// updates the emulated target; the desktop's panel, on a private session bus from the start,
// then chooses the tray menu's exit.
//
// Pictures: <build>/screenshots/e2e-profile-*.png and e2e-update-*.png.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "devsim/ModelCatalog.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "tests/e2e/EndToEndSession.h"
#include "tests/ondrel/shell/TestProgramFolder.h"
#include "tests/platform/ui/display/TrayBus.h"

namespace ondrel::e2e {
namespace {

namespace fs = std::filesystem;
using platform::ui::test::ChildProcess;
using platform::ui::test::FindProgram;
using platform::ui::test::PanelThread;
using platform::ui::test::PrivateSessionBus;

// The mouse page's profile bar (mousedevice_body.xml), in window coordinates: one row 28 high,
// 8 below the device bar, from the page's 16 + 16 inset: the caption (72), the combo (200), the
// rename and "more" buttons (80 each), then the profile menu's buttons (64 each), 8 apart.
constexpr int kProfileBarY = 157;
constexpr int kComboTextX = 180;
constexpr int kComboArrowX = 300;
constexpr int kMoreX = 448;
constexpr int kNewX = 528;
constexpr int kCopyX = 600;
constexpr int kDeleteX = 672;
constexpr int kBarBlankX = 900;  // the plain right end of the bar (the model's logo)
// The message box (msg.xml, 400 x 200): its buttons (104 wide, 16 apart) are centred on a row
// 24 above the bottom edge; with one button only confirm is there.
constexpr const char* kMessageBoxTitle = "msgwnd";
constexpr int kBoxButtonY = 162;
constexpr int kBoxConfirmX = 260;
constexpr int kBoxOnlyButtonX = 200;
// The updater's dialog (tovelin's TovelinDlg layout in dialog units of 7 x 15 base units, below
// a caption 40 high): the start button at 46,17 (50 x 14), the caption's close button 24 wide
// at the right inset of 8.
constexpr const char* kUpdaterTitle = "tsnTovelin";
constexpr int kUpdaterStartX = 124, kUpdaterStartY = 85;
constexpr int kUpdaterCloseRight = 20, kUpdaterCloseY = 20;
// The version of the image the updater carries (tovelin's README).
constexpr uint32_t kUpdaterImageVersion = 0x01020000;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json::Value ReadJson(const fs::path& file) {
    Json::Value value;
    Json::Reader().parse(ReadAll(file), value);
    return value;
}

// A text of the staged language file, by id.
std::string LanguageText(const char* file, const std::string& id) {
    const std::string all = ReadAll(fs::path(ONDREL_STAGE_DIR) / "skin" / file);
    std::smatch match;
    const std::regex pattern("id=\"" + id + "\" value=\"([^\"]*)\"");
    return std::regex_search(all, match, pattern) ? match[1].str() : std::string();
}

// A process of ours, as /proc shows it.
struct ProcessView {
    int pid = 0;
    fs::path exe;
    fs::path cwd;
    std::vector<std::string> arguments;  // argv, argv[0] first
};

std::vector<ProcessView> ProcessesIn(const fs::path& workingFolder) {
    std::vector<ProcessView> found;
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(workingFolder, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code gone;
        ProcessView process;
        process.pid = std::stoi(name);
        process.cwd = fs::read_symlink(entry.path() / "cwd", gone);
        if (gone || process.cwd != wanted) {
            continue;
        }
        process.exe = fs::read_symlink(entry.path() / "exe", gone);
        const std::string line = ReadAll(entry.path() / "cmdline");
        for (size_t at = 0; at < line.size();) {
            const size_t end = line.find('\0', at);
            process.arguments.push_back(line.substr(at, end - at));
            at = end == std::string::npos ? line.size() : end + 1;
        }
        found.push_back(process);
    }
    return found;
}

// A process that ended and waits for its parent to collect it: its exit status then, else -1
// (still running, or gone).
int ExitStatusOfEnded(int pid) {
    const std::string stat = ReadAll(fs::path("/proc") / std::to_string(pid) / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z') {
        return -1;
    }
    // The last field is the wait status.
    const size_t last = stat.find_last_of(' ', stat.find_last_not_of(" \n"));
    const int status = std::stoi(stat.substr(last + 1));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class OndrelProfileEndToEndTest : public EndToEndSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEndSession::SetUp());
        // The program folder holds the updater where the launcher looks for it: the update
        // folder of the mouse model with its sensor.
        const fs::path program = MakeProgramFolder(folder_.Path(), "");
        updateFolder_ = program / "Update" / "Quenta_3950";
        fs::create_directories(updateFolder_);
        fs::create_symlink(TOVELIN_PROGRAM_PATH, updateFolder_ / "tovelin");
        environment_["ONDREL_PROGRAM_DIR"] = program.string();
        // The session bus the tray talks on, with the desktop's panel on it.
        ASSERT_FALSE(bus_.Address().empty()) << "dbus-daemon is not installed (scripts/setup)";
        environment_["DBUS_SESSION_BUS_ADDRESS"] = bus_.Address();
        panel_ = std::make_unique<PanelThread>(bus_.Address());
        // No accessibility bus is started on it for the toolkit.
        environment_["NO_AT_BRIDGE"] = "1";
    }

    void TearDown() override {
        // An updater left running by a failed step is ended with the program: it runs in a
        // session of its own and would outlive it.
        for (const ProcessView& updater : ProcessesIn(updateFolder_)) {
            kill(updater.pid, SIGTERM);
        }
        EndToEndSession::TearDown();
    }

    fs::path DeviceFolder() const { return UserDataFolder() / "mouse"; }

    // "profilename" of each entry of the profile list, in order.
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        const Json::Value list = ReadJson(DeviceFolder() / "ProfileList.ini");
        for (const Json::Value& entry : list["profilelist"]) {
            names.push_back(entry["profilename"].asString());
        }
        return names;
    }
    std::vector<std::string> ListedIds() const {
        std::vector<std::string> ids;
        const Json::Value list = ReadJson(DeviceFolder() / "ProfileList.ini");
        for (const Json::Value& entry : list["profilelist"]) {
            ids.push_back(entry["profileUUID"].asString());
        }
        return ids;
    }
    // The profile files of the device folder, by id.
    std::set<std::string> ProfileFiles() const {
        std::set<std::string> ids;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(DeviceFolder(), error)) {
            if (entry.path().extension() == ".Json") {
                ids.insert(entry.path().stem().string());
            }
        }
        return ids;
    }
    Json::Value Profile(const std::string& id) const {
        return ReadJson(DeviceFolder() / (id + ".Json"));
    }

    // The profile list as the files have it: every listed profile has its file with its own
    // name and id in it, and no other profile file is there. The program writes the list
    // before the profile file, so a test waits for both.
    bool ListAndFilesAre(const std::vector<std::string>& names) const {
        const std::vector<std::string> ids = ListedIds();
        if (ListedNames() != names || ProfileFiles() != std::set<std::string>(ids.begin(), ids.end())) {
            return false;
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            const Json::Value profile = Profile(ids[i]);
            if (profile["profilename"].asString() != names[i] ||
                profile["profileUUID"].asString() != ids[i]) {
                return false;
            }
        }
        return true;
    }
    void ExpectListAndFiles(const std::vector<std::string>& names) {
        if (WaitFor([&] { return ListAndFilesAre(names); }, 20000)) {
            return;
        }
        EXPECT_EQ(ListedNames(), names);
        const std::vector<std::string> ids = ListedIds();
        EXPECT_EQ(ProfileFiles(), std::set<std::string>(ids.begin(), ids.end()));
        for (size_t i = 0; i < ids.size() && i < names.size(); ++i) {
            const Json::Value profile = Profile(ids[i]);
            EXPECT_EQ(profile["profilename"].asString(), names[i]) << ids[i];
            EXPECT_EQ(profile["profileUUID"].asString(), ids[i]);
        }
    }

    // The first shown window of the title.
    std::optional<unsigned long> VisibleWindow(const std::string& title) {
        ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^" + title + "$"},
                            environment_);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
        search.Wait(5000);
        if (!line) {
            return std::nullopt;
        }
        return std::stoul(*line);
    }
    std::optional<unsigned long> WaitForWindow(const std::string& title, int timeoutMs) {
        std::optional<unsigned long> window;
        WaitFor([&] { return (window = VisibleWindow(title)).has_value(); }, timeoutMs);
        return window;
    }
    bool ClickIn(unsigned long window, int x, int y) {
        return x_.XDoTool({"mousemove", "--window", std::to_string(window), std::to_string(x),
                           std::to_string(y), "click", "1"});
    }

    // Answers the message box that a click opened with the button at x; pictured first when
    // named. False when no box came or it stayed.
    bool AnswerMessageBox(int buttonX, const std::string& picture = {}) {
        const auto box = WaitForWindow(kMessageBoxTitle, 20000);
        if (!box) {
            return false;
        }
        if (!picture.empty()) {
            PictureOf(std::to_string(*box), picture);
        }
        return ClickIn(*box, buttonX, kBoxButtonY) &&
               WaitFor([&] { return !VisibleWindow(kMessageBoxTitle); }, 20000);
    }

    // The combo's drop list (a pop-up window), or a place of height 0 while it is closed.
    platform::ui::test::XSession::Place DropList() {
        for (const auto& popup : x_.MappedPopups()) {
            if (popup.height > 20) {
                return popup;
            }
        }
        return {};
    }
    // A click on the combo drops its list; a click on the plain end of the bar closes it again
    // (the combo keeps the focus).
    bool OpenDropList(int x) {
        return ClickAt(x, kProfileBarY) && WaitFor([&] { return DropList().height > 0; }, 10000);
    }
    ::testing::AssertionResult CloseDropList() {
        if (!ClickAt(kBarBlankX, kProfileBarY)) {
            return ::testing::AssertionFailure() << "xdotool failed";
        }
        if (WaitFor([&] { return DropList().height == 0; }, 20000)) {
            return ::testing::AssertionSuccess();
        }
        Picture("drop-list-stayed");
        const std::string debug = DebugText();
        return ::testing::AssertionFailure()
               << "the drop list stayed open; the program last wrote:\n"
               << debug.substr(debug.size() > 4000 ? debug.size() - 4000 : 0)
               << "\nand is doing:\n" << ondrel_->Describe();
    }
    // The height of the drop list in pixels (0 when none opened), pictured with the window
    // when named.
    int DropListHeight(const std::string& picture = {}) {
        if (!OpenDropList(kComboArrowX)) {
            return 0;
        }
        const int height = DropList().height;
        if (!picture.empty()) {
            PictureOf("root", picture, std::to_string(width_) + "x" + std::to_string(height_) +
                                           "+" + std::to_string(left_) + "+" + std::to_string(top_));
        }
        EXPECT_TRUE(CloseDropList());
        return height;
    }

    // A PNG of a window (an id, or "root" cropped to a geometry) in the screenshot folder.
    void PictureOf(const std::string& window, const std::string& name,
                   const std::string& crop = {}) {
        const fs::path shot = ShotFolder() / ("e2e-" + name + ".png");
        fs::remove(shot);
        std::vector<std::string> arguments{"-window", window};
        if (!crop.empty()) {
            arguments.insert(arguments.end(), {"-crop", crop});
        }
        arguments.push_back("png:" + shot.string());
        ChildProcess picture(FindProgram("import"), arguments, environment_);
        EXPECT_EQ(picture.Wait(30000), 0);
        EXPECT_TRUE(fs::exists(shot)) << shot;
    }

    // Types into the focused control key by key, as a user does.
    bool Type(const std::string& text) { return x_.XDoTool({"type", "--delay", "25", text}); }
    bool BackSpaces(size_t count) {
        std::vector<std::string> arguments{"key", "--delay", "25"};
        arguments.insert(arguments.end(), count, "BackSpace");
        return x_.XDoTool(arguments);
    }

    PrivateSessionBus bus_;
    std::unique_ptr<PanelThread> panel_;
    fs::path updateFolder_;
};

TEST_F(OndrelProfileEndToEndTest, ProfilesFirmwareOfferAndTrayExit) {
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    auto create = [&](const char* json) {
        Json::Value entry;
        Json::Reader().parse(json, entry);
        std::string error;
        auto model = catalog.Create(entry, error);
        EXPECT_TRUE(model) << error;
        return model;
    };
    std::string message;
    // The family's update target runs from bank 1, the bank the updater's image is made for.
    auto target = std::dynamic_pointer_cast<devsim::CfuUpdateTarget>(models_["update-target"]);
    ASSERT_TRUE(target);

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return ShownEntries() >= 2; }, 30000))
        << "the program wrote:\n" << DebugText();

    // 1. The profile bar of the selected mouse page. The first start made the list with one
    // profile.
    ASSERT_TRUE(WaitFor([&] { return ListedNames().size() == 1; }, 30000))
        << "the device folder " << DeviceFolder() << " holds no profile list; the program wrote:\n"
        << DebugText();
    ExpectListAndFiles({"Profile1"});
    const std::string first = ListedIds()[0];
    const int oneRow = DropListHeight();
    ASSERT_GT(oneRow, 0) << "the profile combo opens no list";
    ASSERT_TRUE(ClickAt(kMoreX, kProfileBarY));  // shows the profile menu
    // Its buttons come up once the window has handled the click; a click sent before then hits
    // the bar's blank end (under load it did), so wait for "new" to be drawn.
    ASSERT_TRUE(WaitFor([&] { return x_.Pixel(left_ + kNewX - 28, top_ + kProfileBarY - 7) ==
                                     0x262A33; }, 30000))
        << "the profile menu never came up";
    Picture("profile-menu");

    // New: asked first, then the first free number.
    ASSERT_TRUE(ClickAt(kNewX, kProfileBarY));
    ASSERT_TRUE(AnswerMessageBox(kBoxConfirmX, "profile-new-asked"));
    ExpectListAndFiles({"Profile1", "Profile2"});
    const int twoRows = DropListHeight();
    const int rowStep = twoRows - oneRow;
    ASSERT_GT(rowStep, 0) << "the drop list did not grow with the new profile";
    auto rowsShown = [&](const std::string& picture = {}) {
        return 1 + (DropListHeight(picture) - oneRow) / rowStep;
    };

    // Copy: the selected profile's document under "<name> copy" and a new id.
    ASSERT_TRUE(ClickAt(kCopyX, kProfileBarY));
    ASSERT_TRUE(AnswerMessageBox(kBoxConfirmX));
    ExpectListAndFiles({"Profile1", "Profile2", "Profile1 copy"});
    ASSERT_EQ(ListedIds().size(), 3u);
    {
        Json::Value original = Profile(first);
        Json::Value copy = Profile(ListedIds()[2]);
        ASSERT_TRUE(copy.isObject());
        EXPECT_NE(copy["profileUUID"], original["profileUUID"]);
        for (const char* key : {"profilename", "profileUUID"}) {
            original.removeMember(key);
            copy.removeMember(key);
        }
        EXPECT_EQ(copy, original) << "the copy differs from its profile";
    }
    EXPECT_EQ(rowsShown("profile-list-3"), 3);

    // Rename: every change of the text typed into the combo renames the selected profile.
    ASSERT_TRUE(OpenDropList(kComboTextX));  // the click gives the combo the focus
    ASSERT_TRUE(CloseDropList());
    ASSERT_TRUE(BackSpaces(std::string("Profile1").size()));
    ASSERT_TRUE(Type("Work"));
    ExpectListAndFiles({"Work", "Profile2", "Profile1 copy"});
    Picture("profile-renamed");

    // A rename to another profile's name is refused with its message (confirm only); the
    // profile keeps the last name it took and no two profiles share one.
    const std::string taken = "Profile2";
    ASSERT_TRUE(BackSpaces(std::string("Work").size()));
    ASSERT_TRUE(Type(taken));
    ASSERT_TRUE(AnswerMessageBox(kBoxOnlyButtonX, "profile-rename-refused"))
        << "no refusal came for a taken name";
    ExpectListAndFiles({taken.substr(0, taken.size() - 1), "Profile2", "Profile1 copy"});

    // Delete: asked first; the selected profile (the first) and its file go, and the first of
    // the others is selected.
    const std::string deleted = ListedIds()[0];
    ASSERT_TRUE(ClickAt(kDeleteX, kProfileBarY));
    ASSERT_TRUE(AnswerMessageBox(kBoxConfirmX, "profile-delete-asked"));
    ExpectListAndFiles({"Profile2", "Profile1 copy"});
    EXPECT_EQ(ProfileFiles().count(deleted), 0u);
    EXPECT_EQ(ReadJson(DeviceFolder() / "ProfileList.ini")["profileselect"].asInt(), 0);
    EXPECT_EQ(rowsShown("profile-list-deleted"), 2);

    // 2. A mouse with old firmware (this model's sensor expects 0x209) replaces the family's
    // mouse and its receiver: the program offers the update at once.
    ASSERT_TRUE(control_->UnplugByName("receiver", message)) << message;
    ASSERT_TRUE(control_->UnplugByName("mouse", message)) << message;
    auto oldMouse = create(R"({"model": "vendor-mouse", "productId": "0x2289",
                               "firmware": "0x208", "sensor": "0x3950"})");
    ASSERT_TRUE(oldMouse);
    ASSERT_NE(host_->Plug(oldMouse), 0u);
    ASSERT_TRUE(AnswerMessageBox(kBoxConfirmX, "update-offer")) << "no update was offered";

    // Confirming starts the updater by its file name in the model's update folder with the
    // one argument; it is this build's tovelin.
    std::vector<ProcessView> updaters;
    ASSERT_TRUE(WaitFor([&] { return !(updaters = ProcessesIn(updateFolder_)).empty(); }, 30000))
        << "nothing runs in " << updateFolder_;
    ASSERT_EQ(updaters.size(), 1u);
    const ProcessView updater = updaters[0];
    EXPECT_EQ(updater.exe, fs::canonical(TOVELIN_PROGRAM_PATH));
    EXPECT_EQ(updater.arguments, (std::vector<std::string>{"tovelin", "On the upgrade"}));
    const auto dialog = WaitForWindow(kUpdaterTitle, 30000);
    ASSERT_TRUE(dialog) << "the updater shows no window";
    int dialogWidth = 0, ignored = 0;
    ASSERT_TRUE(x_.Geometry(*dialog, &ignored, &ignored, &dialogWidth, &ignored));
    PictureOf(std::to_string(*dialog), "update-tovelin");
    PictureOf("root", "update-screen");

    // The updater updates the emulated target; closing it ends it with 0.
    ASSERT_TRUE(ClickIn(*dialog, kUpdaterStartX, kUpdaterStartY));
    EXPECT_TRUE(WaitFor([&] { return target->FirmwareVersion() == kUpdaterImageVersion; }, 30000))
        << "the target still runs " << std::hex << target->FirmwareVersion();
    PictureOf(std::to_string(*dialog), "update-done");
    ASSERT_TRUE(ClickIn(*dialog, dialogWidth - kUpdaterCloseRight, kUpdaterCloseY));
    int updaterExit = -1;
    EXPECT_TRUE(WaitFor([&] {
        updaterExit = ExitStatusOfEnded(updater.pid);
        return updaterExit >= 0 || !fs::exists(fs::path("/proc") / std::to_string(updater.pid));
    }, 30000)) << "the updater did not end";
    EXPECT_EQ(updaterExit, 0);

    // 3. The program's tray icon registered with the desktop's panel; the panel chooses the
    // menu's exit as a click on it would.
    std::pair<std::string, std::string> item;
    ASSERT_TRUE(WaitFor([&] { return !(item = panel_->Item()).second.empty(); }, 30000))
        << "the tray icon never registered; the program wrote:\n" << DebugText();
    const auto& [sender, itemPath] = item;
    std::unique_ptr<GDBusConnection, decltype(&g_object_unref)> connection(bus_.Connect(&message),
                                                                          &g_object_unref);
    GDBusConnection* bus = connection.get();
    ASSERT_NE(bus, nullptr) << message;
    const std::string menu = platform::ui::test::TrayItemMenuPath(bus, sender, itemPath);
    ASSERT_FALSE(menu.empty());
    const std::set<std::string> exitTexts{LanguageText("lan_cn.xml", "menu_exit"),
                                          LanguageText("lan_en.xml", "menu_exit")};
    const auto entries = platform::ui::test::WaitForTrayMenuEntries(
        bus, sender, menu,
        [&](const auto& read) { return !read.empty() && exitTexts.count(read.back().label); });
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(exitTexts.count(entries.back().label)) << entries.back().label;
    // The program ends at once, so the reply to the click may never come.
    platform::ui::test::ClickTrayMenuEntry(bus, sender, menu, entries.back().id);
    EXPECT_EQ(ondrel_->Wait(30000), 0) << "the program wrote:\n" << DebugText();
    EXPECT_FALSE(IsShown());
    // Nothing of the profiles was lost by the sudden end.
    ExpectListAndFiles({"Profile2", "Profile1 copy"});
    // Its icon left the panel with it.
    EXPECT_TRUE(platform::ui::test::PumpUntil([&] {
        GVariant* owner = platform::ui::test::CallAndWait(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", sender.c_str()));
        gboolean has = TRUE;
        if (owner) {
            g_variant_get(owner, "(b)", &has);
            g_variant_unref(owner);
        }
        return !has;
    }, 30000));
}

}  // namespace
}  // namespace ondrel::e2e
