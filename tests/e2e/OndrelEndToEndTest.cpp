// The configurator as a user meets it, on the emulated family (EndToEndSession): the device bar;
// the mouse page's tabs, with a DPI stage, a light mode, a key's function and a recorded macro
// given to a key, each found in the device's memory and in the profile (and macro) files; a
// mouse unplugged and plugged back; the window put away to the tray and the program stopped by
// the updater. Controls are found from the layouts' geometry, noted beside each constant.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "devsim/models/vendor/VendorDevice.h"
#include "platform/ui/WindowApi.h"
#include "tests/e2e/EndToEndSession.h"

namespace {

using namespace ondrel::e2e;
using platform::ui::test::ChildProcess;
namespace fs = std::filesystem;

// A DPI no stage of the default profile has.
constexpr int kNewDpi = 3250;

// The mouse page, in window coordinates, from the layouts (data/skin/XML): the window's page
// area (main.xml) starts at x 16 and y 136 below the caption (40), the device bar (80) and a
// padding of 16, and is 464 high above its bottom padding (16) and the status bar (24). The page
// body (mousedevice_body.xml) has an inset of 16 and 8 and puts the profile bar (28 high) at
// y 144, the tab row (36 high, 96-wide tabs 4 apart) below it and the tab layout from y 224 to
// the body's bottom inset, 32 to 968 across. The body may ask for more than the page area
// (its minheight), and then runs past the area's bottom: PageBottom() reads it from the layout.
constexpr int kPageAreaTop = 136;
constexpr int kPageAreaHeight = 640 - 40 - 80 - 16 - 16 - 24;
constexpr int kTabTop = 180;
constexpr int kTabHeight = 36;
constexpr int kFirstTabLeft = 32;
constexpr int kTabStep = 96 + 4;
constexpr int kPageLeft = 32;
constexpr int kPageTop = 224;
int PageBottom() {
    static const int bottom = [] {
        std::ifstream in(fs::path(ONDREL_STAGE_DIR) / "skin" / "XML" / "DeviceXml" / "mousedevice_body.xml");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch body;
        int height = kPageAreaHeight;
        static const std::regex kBody("<VerticalLayout[^>]*minheight=\"([0-9]+)\"");
        if (std::regex_search(text, body, kBody)) {
            height = std::max(height, std::stoi(body[1]));
        }
        return kPageAreaTop + height - 8;
    }();
    return bottom;
}
constexpr int kTabCount = 6;
const char* const kTabNames[kTabCount] = {"keys", "dpi", "light", "performance", "macros", "recoil"};
// A selected tab's underline (common/tab_selected.png): the accent colour, 2 pixels high.
constexpr uint32_t kAccent = 0x00B4D8;
// The key and light panels (KeySetControl.xml, LightControl.xml) are 336 wide, right of a
// 416-wide column and 16 apart; inside, an inset of 16 and 8, a 24-high title and rows of 28
// with 8 between them; a row's label column is 96 (key panel) or 88 (light panel) wide.
constexpr int kPanelLeft = kPageLeft + 416 + 16;
constexpr int kPanelRight = kPanelLeft + 336;
constexpr int kPanelFirstRow = kPageTop + 8 + 24 + 8;  // the first row's top
constexpr int kRowMiddle = 14;
// Key buttons on the mouse picture: float positions relative to the select panel.
constexpr int kForwardKeyX = kPageLeft + 132 + 12;
constexpr int kForwardKeyY = kPageTop + 112 + 12;
// The key panel: the function combo, then a 1-pixel rule, then the function's own rows; the
// buttons (default ... cancel, OK, apply; 64 wide, 8 apart) sit on the panel's bottom inset.
constexpr int kKeyComboX = (kPanelLeft + 16 + 96 + 8 + kPanelRight - 16) / 2;
constexpr int kKeyFunctionY = kPanelFirstRow + kRowMiddle;
constexpr int kKeyDetailY = kPanelFirstRow + 28 + 8 + 1 + 8 + kRowMiddle;
int KeyButtonsY() { return PageBottom() - 16 - kRowMiddle; }
constexpr int kKeyApplyX = kPanelRight - 16 - 32;
constexpr int kKeyOkX = kKeyApplyX - 64 - 8;
// The light panel's mode combo.
constexpr int kLightModeX = (kPanelLeft + 16 + 88 + 8 + kPanelRight - 16) / 2;
constexpr int kLightModeY = kPanelFirstRow + kRowMiddle;
// The macro editor (MacroControl.xml): inset 16, 8, 16, 16; the name column 216 wide with its
// title (28), the name list (inset 4, rows of 32) and three button rows of 28 at the bottom;
// the event column right of it (16 apart) with the record row third from the bottom.
constexpr int kMacroLeft = kPageLeft + 16;
constexpr int kMacroListFirstRowY = kPageTop + 8 + 28 + 8 + 4 + 16;
constexpr int kMacroNewX = kMacroLeft + 53;
int MacroNewY() { return PageBottom() - 16 - 3 * 28 - 2 * 8 + kRowMiddle; }
constexpr int kMacroRecordX = kMacroLeft + 216 + 16 + 56;
constexpr int kMacroRecordIconX = kMacroLeft + 216 + 16 + 14;  // record and stop icons differ
int MacroRecordY() { return MacroNewY(); }
// The message box (msg.xml, window name "msgwnd"): 400 x 200, its buttons 104 wide and 16 apart
// in the middle of a 28-high row 24 above the bottom; confirm is the right one.
constexpr int kBoxWidth = 400;
constexpr int kBoxHeight = 200;
constexpr int kConfirmX = kBoxWidth / 2 + 8 + 52;
constexpr int kConfirmY = kBoxHeight - 24 - kRowMiddle;
// Function rows of the key panel's function combo.
constexpr int kFunctionMouseButton = 1;
constexpr int kFunctionMacro = 9;
constexpr int kFunctionCount = 12;
constexpr int kRightButtonRow = 2;  // of the mouse-button combo: left, middle, right, ...
// The light mode list's "static" row, which is also the mode's code on the device.
constexpr int kStaticLightMode = 3;
// A combo's drop list (CComboWnd): the theme's list inset 4, rows 32 high.
constexpr int kDropInset = 4;
constexpr int kDropRow = 32;

// A key's function as the device's key table holds it (3 bytes a key) and as the profile writes
// it (type << 16 | value 1 << 8 | value 2). A negative value 2 matches any.
struct KeyFunction {
    int type, value1, value2;
    bool Matches(const uint8_t* row) const {
        return row[0] == type && row[1] == value1 && (value2 < 0 || row[2] == value2);
    }
    int ProfileValue() const { return type << 16 | value1 << 8 | std::max(0, value2); }
};
constexpr KeyFunction kForward{0x10, 0x10, 0};
constexpr KeyFunction kRightButton{0x10, 0x02, 0};
constexpr KeyFunction kRunMacro0{0x70, 0, -1};

class OndrelEndToEndTest : public EndToEndSession {
protected:
    // Clicks a tab of the mouse page and waits for its underline.
    bool ShowTab(int tab) {
        const int middle = kFirstTabLeft + tab * kTabStep + 48;
        return ClickAt(middle, kTabTop + kTabHeight / 2) &&
               WaitFor([&] { return x_.Pixel(left_ + middle, top_ + kTabTop + kTabHeight - 2) == kAccent; },
                       10000);
    }
    // The key panel is drawn right of the key list once a key is chosen.
    bool KeyPanelShown() {
        return x_.Pixel(left_ + kPanelLeft + 8, top_ + kPageTop + 150) != kWindowBackground;
    }
    // Answers the message box shown over the window with its confirm button.
    bool ConfirmMessageBox() {
        unsigned long box = 0;
        const bool shown = WaitFor([&] {
            ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^msgwnd$"}, environment_);
            auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
            search.Wait(5000);
            int x = 0, y = 0, width = 0, height = 0;
            box = line ? std::stoul(*line) : 0;
            return box != 0 && x_.Geometry(box, &x, &y, &width, &height) && width == kBoxWidth &&
                   height == kBoxHeight;
        }, 20000);
        if (!shown) {
            return false;
        }
        Picture("message-box");
        return x_.XDoTool({"mousemove", "--window", std::to_string(box), std::to_string(kConfirmX),
                           std::to_string(kConfirmY), "click", "1"}) &&
               WaitFor([&] { return !IsMapped(box); }, 20000);
    }
    // Whether the message box is still shown.
    bool IsMapped(unsigned long window) {
        ChildProcess search(xdotool_, {"search", "--onlyvisible", "--name", "^msgwnd$"}, environment_);
        auto line = search.WaitForLine([](const std::string& l) { return !l.empty(); }, 5000);
        search.Wait(5000);
        return line && std::stoul(*line) == window;
    }

    std::vector<uint8_t> KeyTable() {
        std::vector<uint8_t> table;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) { table = device.KeyTable(); });
        return table;
    }
    // The rows of the key table that held `from` before and hold `to` now.
    int ChangedKeyRows(const std::vector<uint8_t>& before, KeyFunction from, KeyFunction to) {
        const std::vector<uint8_t> now = KeyTable();
        int changed = 0;
        for (size_t at = 0; at + 3 <= before.size() && at + 3 <= now.size(); at += 3) {
            changed += from.Matches(&before[at]) && to.Matches(&now[at]) ? 1 : 0;
        }
        return changed;
    }
    // The current assignments ("Assignment") of the mouse's profile files.
    std::vector<int> ProfileAssignments() {
        std::vector<int> values;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(UserDataFolder() / "mouse", error)) {
            if (entry.path().extension() != ".Json") {
                continue;
            }
            const std::string all = ReadFile(entry.path());
            static const std::regex kAssignment("\"Assignment\" : ([0-9]+)");
            for (std::sregex_iterator it(all.begin(), all.end(), kAssignment), end; it != end; ++it) {
                values.push_back(std::stoi((*it)[1]));
            }
        }
        return values;
    }
    int ProfileAssignments(KeyFunction function) {
        const auto values = ProfileAssignments();
        return static_cast<int>(std::count(values.begin(), values.end(), function.ProfileValue()));
    }
    int ProfileMacroKeys() {
        const auto values = ProfileAssignments();
        return static_cast<int>(std::count_if(values.begin(), values.end(),
                                              [](int v) { return (v >> 16) == kRunMacro0.type; }));
    }
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<fs::path> MacroFiles() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(UserDataFolder() / "mouse", error)) {
            if (entry.path().extension() == ".mac") {
                files.push_back(entry.path());
            }
        }
        return files;
    }
    // The events ("Action" members) of the one macro file.
    int MacroEventsInFile() {
        const auto files = MacroFiles();
        if (files.size() != 1) {
            return -1;
        }
        const std::string all = ReadFile(files[0]);
        int events = 0;
        for (size_t at = all.find("\"Action\""); at != std::string::npos; at = all.find("\"Action\"", at + 1)) {
            ++events;
        }
        return events;
    }
    // The event count of macro 0 in the device's macro block (0x55AA, length, count, 10 reserved
    // bytes, the macros' offsets, then per macro its 16-bit event count); -1 without a block.
    int MacroBlockEvents() {
        int events = -1;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) {
            const auto& block = device.MacroBlock();
            auto u16 = [&](size_t at) { return at + 1 < block.size() ? block[at] | block[at + 1] << 8 : -1; };
            if (u16(0) != 0x55AA || u16(4) < 1) {
                return;
            }
            const int offset = u16(16);
            events = offset < 0 ? -1 : u16(static_cast<size_t>(offset));
        });
        return events;
    }

    // Turns the wheel over a control: up first (to its first row), then down.
    bool Wheel(int x, int y, int up, int down) {
        const std::string window = std::to_string(window_);
        bool ok = x_.XDoTool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        if (up > 0) {
            ok = ok && x_.XDoTool({"click", "--repeat", std::to_string(up), "--delay", "20", "4"});
        }
        if (down > 0) {
            ok = ok && x_.XDoTool({"click", "--repeat", std::to_string(down), "--delay", "20", "5"});
        }
        return ok;
    }
    // Opens a combo's drop list with a click and picks a row of it.
    //
    // The program places a control it has just shown (the key panel's page for a function the
    // wheel chose, the rows of a list that has just opened) at its next layout, which comes
    // with its next paint, after the input already queued. A click that arrives before then
    // finds nothing at that place and is lost, as a user's would be who clicked where nothing
    // is drawn yet. So each click is given again until what it does shows: the list open, then
    // the list closed.
    bool ChooseInCombo(int x, int y, int row) {
        // The drop list opens under the combo (tooltips are pop-ups too).
        platform::ui::test::XSession::Place list;
        auto dropList = [&] {
            for (const auto& popup : x_.MappedPopups()) {
                if (popup.x <= left_ + x && left_ + x < popup.x + popup.width && popup.y > top_ + y &&
                    popup.height >= kDropRow) {
                    list = popup;
                    return true;
                }
            }
            return false;
        };
        auto clickRow = [&] {
            return x_.XDoTool({"mousemove", std::to_string(list.x + list.width / 2),
                               std::to_string(list.y + kDropInset + row * kDropRow + kDropRow / 2),
                               "click", "1"});
        };
        return ClickUntil([&] { return ClickAt(x, y); }, dropList) &&
               ClickUntil(clickRow, [&] { return !dropList(); });
    }
    // Clicks until `done` holds, waiting for it after each click.
    bool ClickUntil(const std::function<bool()>& click, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < kClickAttempts; ++attempt) {
            if (!click()) {
                return false;
            }
            if (WaitFor(done, 10000)) {
                return true;
            }
        }
        return false;
    }
    static constexpr int kClickAttempts = 3;
};

TEST_F(OndrelEndToEndTest, UserSessionOnTheEmulatedFamily) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Picture("main");

    // The device bar lists the devices; a click on an entry shows its page (pictured each).
    // Until the last device has arrived, an entry may still come in before those shown and
    // move them: a click aims at the bar as it finally stands.
    ASSERT_TRUE(WaitForFamilyEntries())
        << "the device bar shows " << ShownEntries() << " entries; the program wrote:\n" << DebugText();
    const int listed = kFamilyEntries;
    Picture("device-bar");
    for (int entry = 0; entry < listed; ++entry) {
        ASSERT_TRUE(ClickEntry(entry));
        EXPECT_TRUE(WaitFor([&] { return SelectedEntry(listed) == entry; }, 30000))
            << "a click on entry " << entry << " did not select it";
        Picture("page-" + std::to_string(entry));
    }

    // On the page of the second wired mouse of the device table (the bar's third entry, after
    // the keyboard and the first mouse), stage 1 of the DPI tab is typed a new value; leaving
    // the field applies it. It reaches the device's profile memory (16-bit, little end first)
    // and the profile file.
    ASSERT_TRUE(ClickEntry(2));
    ASSERT_TRUE(WaitFor([&] { return SelectedEntry(listed) == 2; }, 10000));
    auto holdsDpi = [&] {
        bool found = false;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) {
            const auto& memory = device.Profile();
            for (size_t i = 0; i + 1 < memory.size() && !found; ++i) {
                found = memory[i] == (kNewDpi & 0xFF) && memory[i + 1] == (kNewDpi >> 8);
            }
        });
        return found;
    };
    ASSERT_FALSE(holdsDpi());
    ASSERT_TRUE(ClickAt(180, 197));  // the DPI tab
    // The tab's page comes up after the window has handled the click: a click sent before
    // then is aimed at the page still shown (as a user's is), so wait for the DPI page, its
    // stage 1 value box drawn in the raised surface colour.
    ASSERT_TRUE(WaitFor([&] { return x_.Pixel(left_ + 855, top_ + 309) == 0x262A33; }, 30000))
        << "the DPI tab's page never came up";
    ASSERT_TRUE(ClickAt(855, 309));  // stage 1's value
    ASSERT_TRUE(x_.XDoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(x_.XDoTool({"type", std::to_string(kNewDpi)}));
    ASSERT_TRUE(x_.XDoTool({"key", "Return"}));
    ASSERT_TRUE(ClickAt(500, 245));  // the tab's plain background takes the focus
    EXPECT_TRUE(WaitFor(holdsDpi, 30000)) << "the new DPI never reached the mouse";
    EXPECT_TRUE(WaitFor([&] { return ProfileFileHolds("mouse", std::to_string(kNewDpi)); }, 30000))
        << "no profile file of the mouse holds the new DPI";
    Picture("dpi");

    // Every tab of the mouse page, pictured.
    for (int tab = 0; tab < kTabCount; ++tab) {
        EXPECT_TRUE(ShowTab(tab)) << "the " << kTabNames[tab] << " tab did not show";
        Picture(std::string("mouse-") + kTabNames[tab]);
    }

    // The light tab: a new mode from the mode combo's list goes to the device's settings record
    // of the active profile slot (byte 1) and to the profile ("SelectItem").
    auto modeOnDevice = [&] {
        int mode = -1;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) {
            const auto& memory = device.Profile();
            const size_t at = static_cast<size_t>(memory.empty() ? 0 : memory[0]) * 96 + 1;
            mode = at < memory.size() ? memory[at] : -1;
        });
        return mode;
    };
    ASSERT_TRUE(ShowTab(2));
    ASSERT_NE(modeOnDevice(), kStaticLightMode);
    ASSERT_TRUE(ChooseInCombo(kLightModeX, kLightModeY, kStaticLightMode));
    EXPECT_TRUE(WaitFor([&] { return modeOnDevice() == kStaticLightMode; }, 30000))
        << "the mouse keeps light mode " << modeOnDevice();
    EXPECT_TRUE(WaitFor([&] {
        return ProfileFileHolds("mouse", "\"SelectItem\" : " + std::to_string(kStaticLightMode));
    }, 30000)) << "no profile file of the mouse holds the new light mode";
    Picture("light-static");

    // The keys tab: the forward button (key 0) is given the right button's function; OK keeps it
    // on the page, Apply writes the key table, whose row of the forward button changes.
    const auto keysBefore = KeyTable();
    const int rightButtonKeys = ProfileAssignments(kRightButton);  // every device section's
    ASSERT_TRUE(ShowTab(0));
    ASSERT_TRUE(ClickAt(kForwardKeyX, kForwardKeyY));
    ASSERT_TRUE(WaitFor([&] { return KeyPanelShown(); }, 10000)) << "no key panel for the key";
    ASSERT_TRUE(ChooseInCombo(kKeyComboX, kKeyFunctionY, kFunctionMouseButton));
    ASSERT_TRUE(ChooseInCombo(kKeyComboX, kKeyDetailY, kRightButtonRow));
    Picture("key-function");
    ASSERT_TRUE(ClickAt(kKeyOkX, KeyButtonsY()));
    ASSERT_TRUE(ClickAt(kKeyApplyX, KeyButtonsY()));
    EXPECT_TRUE(WaitFor([&] { return ChangedKeyRows(keysBefore, kForward, kRightButton) == 1; }, 30000))
        << "the forward button's row of the key table did not become the right button";
    EXPECT_TRUE(WaitFor([&] { return ProfileAssignments(kRightButton) == rightButtonKeys + 1; }, 30000))
        << "the profile has " << ProfileAssignments(kRightButton) << " keys on the right button, "
        << rightButtonKeys << " before";

    Picture("key-assigned");

    // The macros tab: a new macro (confirmed), recorded from two typed keys, is given to the
    // forward button. The macro's file holds the four key events; the device gets the macro block
    // and the key's row runs macro 0; the profile names the macro for the key.
    ASSERT_TRUE(ShowTab(4));
    ASSERT_TRUE(ClickAt(kMacroNewX, MacroNewY()));
    ASSERT_TRUE(ConfirmMessageBox()) << "no question before the new macro";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(UserDataFolder() / "mouse" / "macro.config").find("\"macro_1\"") != std::string::npos; }, 30000))
        << "the macro list file does not name the new macro";
    ASSERT_TRUE(ClickAt(kMacroLeft + 108, kMacroListFirstRowY));  // the new macro's row
    const uint32_t recordIcon = x_.Pixel(left_ + kMacroRecordIconX, top_ + MacroRecordY());
    ASSERT_TRUE(ClickAt(kMacroRecordX, MacroRecordY()));
    ASSERT_TRUE(WaitFor([&] {
        return x_.Pixel(left_ + kMacroRecordIconX, top_ + MacroRecordY()) != recordIcon;
    }, 20000)) << "the recording did not start (no stop button)";
    Picture("macro-recording");
    ASSERT_TRUE(x_.XDoTool({"key", "--delay", "60", "a", "b"}));
    ASSERT_TRUE(ClickAt(kMacroRecordX, MacroRecordY()));  // stop
    EXPECT_TRUE(WaitFor([&] {
        return x_.Pixel(left_ + kMacroRecordIconX, top_ + MacroRecordY()) == recordIcon;
    }, 20000)) << "the recording did not stop";
    EXPECT_TRUE(WaitFor([&] { return MacroEventsInFile() == 4; }, 30000))
        << "the macro file holds " << MacroEventsInFile() << " events, not the 4 typed";
    Picture("macro-recorded");

    ASSERT_TRUE(ShowTab(0));
    ASSERT_TRUE(ClickAt(kForwardKeyX, kForwardKeyY));
    ASSERT_TRUE(WaitFor([&] { return KeyPanelShown(); }, 10000));
    // The macro function brings a second row (how it runs): the wheel has been taken once
    // that row is drawn where the panel was empty.
    auto runRow = [&] { return x_.Pixel(left_ + kKeyComboX, top_ + kKeyDetailY + 28 + 8); };
    const uint32_t emptyRow = runRow();
    ASSERT_TRUE(Wheel(kKeyComboX, kKeyFunctionY, kFunctionCount, kFunctionMacro));
    ASSERT_TRUE(WaitFor([&] { return runRow() != emptyRow; }, 20000))
        << "the wheel did not choose the macro function";
    ASSERT_TRUE(ChooseInCombo(kKeyComboX, kKeyDetailY, 0));  // the macro
    ASSERT_TRUE(ChooseInCombo(kKeyComboX, kKeyDetailY + 28 + 8, 0));  // run it once
    Picture("key-macro");
    ASSERT_TRUE(ClickAt(kKeyOkX, KeyButtonsY()));
    ASSERT_TRUE(ClickAt(kKeyApplyX, KeyButtonsY()));
    EXPECT_TRUE(WaitFor([&] { return ChangedKeyRows(keysBefore, kForward, kRunMacro0) == 1; }, 30000))
        << "the forward button's row of the key table does not run macro 0";
    EXPECT_TRUE(WaitFor([&] { return MacroBlockEvents() == 4; }, 30000))
        << "the device's macro block holds " << MacroBlockEvents() << " events";
    EXPECT_TRUE(WaitFor([&] { return ProfileMacroKeys() == 1; }, 30000))
        << "the profile has " << ProfileMacroKeys() << " keys running a macro";
    Picture("key-macro-assigned");

    // The device manager takes the mice in as they come and go: the first listing finds the
    // mice, unplugging the wired mouse without a receiver removes it and its entry, plugging it
    // back in brings both back.
    const std::string added = "添加一个鼠标设备";
    const std::string removed = "删除一个鼠标设备";
    ASSERT_TRUE(WaitFor([&] { return DebugCount(added) > 0; }, 30000))
        << "no mouse was added; the program wrote:\n" << DebugText();
    const size_t arrivals = DebugCount(added);
    std::string message;
    ASSERT_TRUE(control_->UnplugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(removed) > 0; }, 30000))
        << "the mouse was not removed; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed - 1; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries without the mouse, " << listed
        << " with it";
    Picture("mouse-unplugged");
    ASSERT_TRUE(control_->PlugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(added) > arrivals; }, 30000))
        << "the mouse was not added again; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries after the mouse came back";
    Picture("mouse-replugged");

    // The caption bar's close button puts the window away to the tray; the program goes on.
    EXPECT_TRUE(ClickAt(kWindowWidth - 20, 20));
    EXPECT_TRUE(WaitFor([&] { return !IsShown(); }, 30000)) << "the window is still shown";

    // The updater's stop message ends it in order.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.Path().c_str());
    const platform::ui::UINT stop =
        platform::ui::RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    platform::ui::DWORD recipients = platform::ui::BSM_APPLICATIONS;
    ASSERT_GT(platform::ui::BroadcastSystemMessage(platform::ui::BSF_POSTMESSAGE, &recipients,
                                                   stop, 4, 0), 0);
    EXPECT_EQ(ondrel_->Wait(30000), 0) << "the program wrote:\n" << DebugText();
}


namespace {

// The LEDs of the mouse picture (mousedevice_body.xml): 10 x 10 buttons floating on the select
// panel, which the keys tab shows at the tab layout's corner; in window coordinates.
std::vector<platform::ui::RECT> MouseLedBoxes() {
    std::ifstream in(fs::path(ONDREL_STAGE_DIR) / "skin" / "XML" / "DeviceXml" / "mousedevice_body.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex kLed(
        "<DeviceKeyButton name=\"light_[0-9]+\"[^>]*pos=\"([0-9]+),([0-9]+),([0-9]+),([0-9]+)\"");
    std::vector<platform::ui::RECT> boxes;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLed); it != std::sregex_iterator(); ++it) {
        const std::smatch& led = *it;
        boxes.push_back({kPageLeft + std::stoi(led[1]), kPageTop + std::stoi(led[2]),
                         kPageLeft + std::stoi(led[3]), kPageTop + std::stoi(led[4])});
    }
    return boxes;
}

// Red at any brightness the device takes: red well up, green and blue far below it.
bool IsRed(uint32_t pixel) {
    const uint32_t red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red >= 0x80 && green * 4 <= red && blue * 4 <= red;
}

}  // namespace

// The mouse picture shows the mouse's light: in a mode whose colours move, two pictures of the
// window a few frames apart differ at the LED dots and nowhere else; in static red, every LED
// dot is red.
TEST_F(OndrelEndToEndTest, TheMousePictureShowsTheLightOfItsMode) {
    const std::vector<platform::ui::RECT> leds = MouseLedBoxes();
    ASSERT_GE(leds.size(), 10u);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    int listed = 0;
    ASSERT_TRUE(WaitFor([&] { return (listed = ShownEntries()) >= 2; }, 30000));
    ASSERT_TRUE(ClickEntry(1));
    ASSERT_TRUE(WaitFor([&] { return SelectedEntry(listed) == 1; }, 10000));
    // The pointer rests on the caption bar: the window stays in use, and no control under the
    // pointer changes as it is hovered.
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_), "300", "20"}));
    auto middle = [&](const platform::ui::RECT& box) {
        return x_.Pixel(left_ + (box.left + box.right) / 2, top_ + (box.top + box.bottom) / 2);
    };

    // The factory profile's mode is the colour cycle: the dots take the wheel's colours.
    auto coloured = [&](const platform::ui::RECT& box) {
        const uint32_t pixel = middle(box);
        return pixel != 0xFFFFFF && pixel != kWindowBackground;
    };
    ASSERT_TRUE(WaitFor([&] { return std::all_of(leds.begin(), leds.end(), coloured); }, 30000))
        << "the LED dots show no colour";
    // The device bar's battery and charge come from each mouse's first power read, a second
    // after it connected; the window shows before that, so the pictures wait for both reads
    // (each is a request and a reply of command 0x1A in the program's trace).
    const std::regex powerRead("04 [0-9a-f]{2} [0-9a-f]{2} 1a   06 00 00 00");
    ASSERT_TRUE(WaitFor([&] {
        const std::string trace = DebugText();
        return std::distance(std::sregex_iterator(trace.begin(), trace.end(), powerRead),
                             std::sregex_iterator()) >= 4;
    }, 30000)) << "the mice's power was never read";
    Picture("light-moving");
    const std::vector<uint32_t> first = x_.Pixels(left_, top_, width_, height_);
    ASSERT_EQ(first.size(), static_cast<size_t>(width_) * static_cast<size_t>(height_));
    const platform::ui::RECT& led0 = leds.front();
    const uint32_t firstColour = first[static_cast<size_t>((led0.top + led0.bottom) / 2) * width_ +
                                       (led0.left + led0.right) / 2];
    ASSERT_TRUE(WaitFor([&] { return middle(led0) != firstColour; }, 10000))
        << "the colours stand still";
    const std::vector<uint32_t> second = x_.Pixels(left_, top_, width_, height_);
    ASSERT_EQ(second.size(), first.size());
    std::vector<bool> ledChanged(leds.size(), false);
    int elsewhere = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const size_t at = static_cast<size_t>(y) * width_ + x;
            if (first[at] == second[at]) {
                continue;
            }
            bool onLed = false;
            for (size_t i = 0; i < leds.size(); ++i) {
                if (leds[i].Contains({x, y})) {
                    ledChanged[i] = true;
                    onLed = true;
                }
            }
            if (!onLed && elsewhere++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " changed from " << std::hex
                              << first[at] << " to " << second[at];
            }
        }
    }
    EXPECT_EQ(elsewhere, 0) << "pixels outside the LED dots changed";
    EXPECT_EQ(std::count(ledChanged.begin(), ledChanged.end(), true),
              static_cast<std::ptrdiff_t>(leds.size()))
        << "every dot follows the cycle";

    // Static red, chosen on the light tab; the keys tab shows the picture again.
    ASSERT_TRUE(ShowTab(2));
    ASSERT_TRUE(ChooseInCombo(kLightModeX, kLightModeY, kStaticLightMode));
    ASSERT_TRUE(ShowTab(0));
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_), "300", "20"}));
    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(leds.begin(), leds.end(), [&](const auto& box) { return IsRed(middle(box)); });
    }, 30000)) << "not every LED dot is red; the first shows " << std::hex << middle(led0);
    Picture("light-static-red");
}

}  // namespace
