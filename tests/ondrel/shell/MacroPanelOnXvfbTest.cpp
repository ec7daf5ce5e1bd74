// The macro panel of the mouse page in the real window: typed delays, the step menu's
// recordings, event edits after an Apply, refused macro files and the notice of macros too
// large for the device.

#include "ondrel/editors/CDeviceHook.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "platform/ui/CMenuWnd.h"
#include "tests/ondrel/shell/MainWndOnXvfb.h"

namespace shell_display_test {
namespace {

constexpr int kKeyA = 0x04;  // HID usage of the A key
constexpr int kKeyB = 0x05;

std::string Guid(int n) { return "2026_01_02_03_04_05_00" + std::to_string(n); }

// A macro file of key events: each (usage, press, delay).
std::string MacroFile(int n, const std::vector<std::tuple<int, bool, int>>& events) {
    Json::Value file;
    file["Guid"] = Guid(n);
    file["MacroName"] = "macro " + std::to_string(n);
    file["Version"] = 64;
    for (const auto& [usage, press, delay] : events) {
        Json::Value event;
        event["Action"] = press ? "down" : "up";
        event["Button"] = usage;
        event["Delay"] = std::to_string(delay);
        event["Type"] = 10;
        file["Events"].append(event);
    }
    return Json::StyledWriter().write(file);
}

class MacroPanelOnXvfbTest : public MainWndOnXvfb {
protected:
    // Macros "macro 1" to "macro count", each pressing and releasing A, the first after 50 ms.
    void GiveMacros(int count, std::vector<std::string> texts = {}) {
        Json::Value list;
        for (int n = 1; n <= count; ++n) {
            Json::Value entry;
            entry["Guid"] = Guid(n);
            entry["MacroName"] = "macro " + std::to_string(n);
            list["MacroInfo"].append(entry);
            const std::string text = static_cast<size_t>(n - 1) < texts.size()
                                         ? texts[n - 1]
                                         : MacroFile(n, {{kKeyA, true, 50}, {kKeyA, false, 60}});
            userFiles_.emplace_back("mouse/" + Guid(n) + ".mac", text);
        }
        userFiles_.emplace_back("mouse/macro.config", Json::StyledWriter().write(list));
    }

    CListUI* NameList() { return FindAs<CListUI>(L"macro_name_list"); }
    CListUI* StepList() { return FindAs<CListUI>(L"macro_action_list"); }

    void ShowMacros() {
        ASSERT_TRUE(Click(L"mouse_device_seting_option_4"));
        ASSERT_TRUE(Pump([&] { return NameList() && NameList()->IsVisible() && NameList()->GetCount() > 0; }));
    }
    // Chooses macro n (from 1) in the list and waits for its steps.
    void ChooseMacro(int n, int steps) {
        ASSERT_TRUE(Click(NameList()->GetItemAt(n - 1)));
        ASSERT_TRUE(Pump([&] { return NameList()->GetCurSel() == n - 1 && StepList()->GetCount() == steps; }))
            << "macro " << n << " did not show its " << steps << " steps";
    }
    CContainerUI* Step(int row) { return dynamic_cast<CContainerUI*>(StepList()->GetItemAt(row)); }
    CControlUI* DelayEdit(int row) { return Step(row) ? Step(row)->GetItemAt(2) : nullptr; }

    // The events of macro n's file: (usage, delay) each.
    std::vector<std::pair<int, std::string>> StoredSteps(int n) {
        std::vector<std::pair<int, std::string>> steps;
        const Json::Value file = ReadJson(UserData() / "mouse" / (Guid(n) + ".mac"));
        for (const Json::Value& event : file["Events"]) {
            steps.emplace_back(event["Button"].asInt(), event["Delay"].asString());
        }
        return steps;
    }
};

TEST_F(MacroPanelOnXvfbTest, ADelayTypedIntoAStepIsKeptWhenTheEditIsLeftAndHeldToSixteenBits) {
    GiveMacros(2);
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowMacros();
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case& c : {Case{"120", "120"}, Case{"99999", "65535"}}) {
        ChooseMacro(1, 2);
        ASSERT_TRUE(Click(DelayEdit(0)));
        ASSERT_TRUE(Key("ctrl+a"));
        ASSERT_TRUE(Type(c.typed));
        ASSERT_TRUE(Pump([&] { return DelayEdit(0)->GetText() == platform::WideFromUtf8(c.typed); }));
        // The next click goes to another macro: leaving the edit keeps the delay first.
        ChooseMacro(2, 2);
        EXPECT_EQ(StoredSteps(1).at(0).second, c.kept) << c.typed;
        EXPECT_EQ(StoredSteps(2).at(0).second, "50") << "the other macro took the delay";
        ChooseMacro(1, 2);
        EXPECT_EQ(DelayEdit(0)->GetText(), platform::WideFromUtf8(c.kept));
    }
}

TEST_F(MacroPanelOnXvfbTest, TheStepMenusRecordingsCaptureKeysBeforeAfterOrInPlaceOfTheStep) {
    GiveMacros(3);
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowMacros();
    struct Case {
        int macro;
        int step;  // the step the menu is opened on
        const wchar_t* item;
        uint32_t hookMode;
        std::vector<int> usages;  // of the stored steps afterwards
    };
    const Case cases[] = {
        {1, 1, L"redio_previous_ignore_time", 8, {kKeyA, kKeyB, kKeyB, kKeyA}},
        {2, 0, L"redio_later_constant_time", 16, {kKeyA, kKeyB, kKeyB, kKeyA}},
        {3, 0, L"macro_action_edit", 32, {kKeyB, kKeyA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf8FromWide(c.item));
        ChooseMacro(c.macro, 2);
        // A double click on the step opens its menu at the pointer.
        CControlUI* step = Step(c.step);
        ASSERT_TRUE(Click(step));
        ASSERT_TRUE(server_->XDoTool({"click", "--repeat", "2", "--delay", "80", "1"}));
        HWND menu = nullptr;
        CControlUI* item = nullptr;
        ASSERT_TRUE(Pump([&] {
            menu = FindWindowLocal(L"MenuWnd", nullptr);
            CPaintManagerUI* manager = menu ? CPaintManagerUI::FromWindow(menu) : nullptr;
            item = manager ? manager->FindControl(c.item) : nullptr;
            return menu && IsWindowVisible(menu) && item && item->GetPos().Width() > 0;
        })) << "the step menu did not open";
        ASSERT_TRUE(Click(item, menu));
        ASSERT_TRUE(Pump([&] { return CDeviceHook::IsKeyboardHookOn(); })) << "no recording started";
        EXPECT_EQ(CDeviceHook::Mode(), c.hookMode);
        ASSERT_TRUE(Key("b"));
        const size_t expected = c.usages.size();
        ASSERT_TRUE(Pump([&] { return StepList()->GetCount() == static_cast<int>(expected); }));
        ASSERT_TRUE(Click(L"macro_btn_stopredio"));
        ASSERT_TRUE(Pump([&] { return !CDeviceHook::IsKeyboardHookOn() && StoredSteps(c.macro).size() == expected; }));
        std::vector<int> usages;
        for (const auto& stored : StoredSteps(c.macro)) {
            usages.push_back(stored.first);
        }
        EXPECT_EQ(usages, c.usages);
    }
}

TEST_F(MacroPanelOnXvfbTest, TheStepMenusItemsAreFoundWithoutCase) {
    GiveMacros(1);
    // The step menu with its insert item named in capitals.
    std::ifstream shipped(fs::path(ONDREL_STAGE_DIR) / "skin" / "XML" / "Menus" / "macro_action_menu.xml");
    std::string menu((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string item = "name=\"left_click\"";
    ASSERT_NE(menu.find(item), std::string::npos);
    menu.replace(menu.find(item), item.size(), "name=\"LEFT_CLICK\"");
    skinFiles_.emplace_back("XML/Menus/macro_action_menu.xml", menu);
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowMacros();
    ChooseMacro(1, 2);
    ASSERT_TRUE(Click(Step(0)));
    ASSERT_TRUE(server_->XDoTool({"click", "--repeat", "2", "--delay", "80", "1"}));
    HWND shown = nullptr;
    CControlUI* leftClick = nullptr;
    ASSERT_TRUE(Pump([&] {
        shown = FindWindowLocal(L"MenuWnd", nullptr);
        CPaintManagerUI* manager = shown ? CPaintManagerUI::FromWindow(shown) : nullptr;
        leftClick = manager ? manager->FindControl(L"LEFT_CLICK") : nullptr;
        return shown && IsWindowVisible(shown) && leftClick && leftClick->GetPos().Width() > 0;
    })) << "the step menu did not open";
    ASSERT_TRUE(Click(leftClick, shown));
    // A left press and release are inserted and kept.
    EXPECT_TRUE(Pump([&] { return StoredSteps(1).size() == 4; }));
}

TEST_F(MacroPanelOnXvfbTest, MovingOrDeletingStepsAfterAnApplyOffersTheSendAgain) {
    GiveMacros(1, {MacroFile(1, {{kKeyA, true, 50}, {kKeyB, true, 60}, {kKeyB, false, 70}})});
    ASSERT_NO_FATAL_FAILURE(Start());
    CControlUI* apply = Find(L"key_butt_prosave");
    ASSERT_NE(apply, nullptr);
    // A function chosen for a key, then applied: the buttons rest.
    ASSERT_TRUE(Click(L"key_3"));
    auto* keys = FindAs<CKeySetControlUI>(L"KeySetControlItem");
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(ChooseRow(L"keyset_function_combo", keys->FindFunctionRow(KEYSET_FUNCTION_MEDIA)));
    ASSERT_TRUE(ChooseRow(L"keyset_media_combo", 1));
    ASSERT_TRUE(Pump([&] { return apply->IsEnabled(); }));
    ASSERT_TRUE(Click(apply));
    ASSERT_TRUE(Pump([&] { return !apply->IsEnabled(); }));

    ShowMacros();
    ChooseMacro(1, 3);
    for (const wchar_t* edit : {L"macro_btn_down", L"macro_btn_delete"}) {
        ASSERT_TRUE(Click(Step(0)));
        ASSERT_TRUE(Click(edit));
        EXPECT_TRUE(Pump([&] { return apply->IsEnabled(); })) << platform::Utf8FromWide(edit);
        // Sent, the buttons rest again.
        ASSERT_TRUE(Click(L"mouse_device_seting_option_0"));
        ASSERT_TRUE(Click(apply));
        ASSERT_TRUE(Pump([&] { return !apply->IsEnabled(); }));
        ASSERT_TRUE(Click(L"mouse_device_seting_option_4"));
    }
    EXPECT_EQ(StoredSteps(1).size(), 2u);
}

TEST_F(MacroPanelOnXvfbTest, AMacroWhoseFileIsRefusedSaysSoAndItsStepsStayUntouched) {
    const std::string damaged = "{ \"Events\": [ this is not a macro";
    GiveMacros(2, {MacroFile(1, {{kKeyA, true, 50}}), damaged});
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowMacros();
    AnswerBoxes(L"confirm_btn");
    ASSERT_TRUE(Click(NameList()->GetItemAt(1)));
    ASSERT_TRUE(Pump([&] { return !asked_.empty(); })) << "nothing was said about the damaged file";
    EXPECT_EQ(asked_.front(), LanguageText(L"macro_file_refused"));
    // Its steps cannot be edited, so nothing can be saved over the file.
    EXPECT_FALSE(Find(L"macro_action_layout")->IsEnabled());
    EXPECT_EQ(ReadAll(UserData() / "mouse" / (Guid(2) + ".mac")), damaged);
    // A good macro chosen afterwards is edited as usual.
    ChooseMacro(1, 1);
    EXPECT_TRUE(Find(L"macro_action_layout")->IsEnabled());
}

TEST_F(MacroPanelOnXvfbTest, MacrosTooLargeForTheDeviceAreToldWithHowFarTheyGoOver) {
    // One macro of 130 steps: 16 + 6 + 4 x 130 = 542 bytes for a 512-byte macro area.
    std::vector<std::tuple<int, bool, int>> steps;
    for (int i = 0; i < 130; ++i) {
        steps.emplace_back(kKeyA, i % 2 == 0, 10);
    }
    GiveMacros(1, {MacroFile(1, steps)});
    // A key runs it, so it goes to the device with the keys.
    beforePlug_ = [](devsim::VendorDevice& device) {
        device.KeyTable().at(3 * 4) = 0x70;
        device.KeyTable().at(3 * 4 + 1) = 0;
        device.KeyTable().at(3 * 4 + 2) = 0;
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    ShowMacros();
    ChooseMacro(1, 130);
    AnswerBoxes(L"confirm_btn");
    // Recording started and stopped sends the keys and macros.
    ASSERT_TRUE(Click(L"macro_btn_starredio"));
    ASSERT_TRUE(Pump([&] { return CDeviceHook::IsKeyboardHookOn(); }));
    ASSERT_TRUE(Click(L"macro_btn_stopredio"));
    ASSERT_TRUE(Pump([&] { return !asked_.empty(); })) << "the overflow was not told";
    std::wstring expected = LanguageText(L"message_text_16");
    ASSERT_NE(expected.find(L"%d"), std::wstring::npos);
    // The page counts the overrun in steps of four bytes, and one more: (542 - 512) / 4 + 1.
    expected.replace(expected.find(L"%d"), 2, L"8");
    EXPECT_EQ(asked_.front(), expected);
}

}  // namespace
}  // namespace shell_display_test
