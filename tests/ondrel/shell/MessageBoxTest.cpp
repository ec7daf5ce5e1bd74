// The message box: its button modes, its results, and its texts from the language files.
#include <functional>

#include "ondrel/shell/ShellMessageBox.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

// Opens the real message box, which holds the caller inside ShowMessageBox until it is closed, and
// drives it from within that wait. Run puts a script on the message queue's idle handler before
// the call; the handler finds the box by its window class, notes what it shows and does the test's
// action once. The action must lead to the box closing, or ShowMessageBox does not come back. The
// English texts are loaded anew for each test, so a test may switch the language.
class MessageBoxTest : public ShellFixture {
protected:
    MessageBoxTest() { CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml"); }
    // Runs before the base fixture is torn down, so no handler that refers to a test's locals is
    // left by then, even if Run was left early.
    ~MessageBoxTest() override { MessageQueue::Instance().SetIdleHandler(nullptr); }

    struct Seen {
        bool confirmShown = false;
        bool cancelShown = false;
        std::wstring title;
        std::wstring text;
    };

    // Runs the box; when it is up, notes what it shows and does `act` to it once.
    unsigned Run(const wchar_t* title, const wchar_t* text, int dpi, int resourceText, int buttons,
                 std::function<void(CPaintManagerUI&, HWND)> act, Seen* seen = nullptr) {
        bool acted = false;
        MessageQueue::Instance().SetIdleHandler([&]() {
            HWND box = FindWindowLocal(L"MsgWnd", nullptr);
            if (acted || !box) {
                return false;
            }
            // Set before act runs: if act pumps messages itself, a nested call of this handler
            // ends at the check above and does not act twice.
            acted = true;
            CPaintManagerUI& manager = *CPaintManagerUI::FromWindow(box);
            // Read before act, which as a rule closes the box and takes its controls with it.
            if (seen) {
                seen->confirmShown = manager.FindControl(L"confirm_btn")->IsVisible();
                seen->cancelShown = manager.FindControl(L"cancel_btn")->IsVisible();
                seen->title = manager.FindControl(L"MessageTitle")->GetText();
                seen->text = manager.FindControl(L"MessageText")->GetText();
            }
            act(manager, box);
            return true;
        });
        const unsigned result = ShowMessageBox(nullptr, title, text, dpi, resourceText, buttons);
        // The handler refers to acted, act and seen by reference, so it has to go before they do.
        MessageQueue::Instance().SetIdleHandler(nullptr);
        EXPECT_TRUE(acted);
        EXPECT_EQ(FindWindowLocal(L"MsgWnd", nullptr), nullptr);  // gone when it returns
        return result;
    }

    std::function<void(CPaintManagerUI&, HWND)> ClickOn(const wchar_t* name) {
        return [this, name](CPaintManagerUI& manager, HWND) {
            EXPECT_TRUE(driver_.Click(manager.FindControl(name)));
        };
    }
};

TEST_F(MessageBoxTest, ModesShowTheirButtonsAndOnlyConfirmAnswersOne) {
    struct Case {
        int mode;
        const wchar_t* press;
        unsigned result;
        bool cancelShown;
    };
    // The close button answers 0 in the confirm-only mode too, so the 1 comes from the confirm
    // button and not from closing as such.
    const Case cases[] = {
        {kMsgConfirmOnly, L"confirm_btn", 1, false},
        {kMsgConfirmOnly, L"closebtn", 0, false},
        {kMsgConfirmCancel, L"cancel_btn", 0, true},
        {kMsgConfirmCancel, L"confirm_btn", 1, true},
        {7, L"cancel_btn", 0, true},  // another mode keeps the layout's buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Seen seen;
        EXPECT_EQ(Run(nullptr, L"message_text_27", 96, 1, c.mode, ClickOn(c.press), &seen), c.result);
        EXPECT_TRUE(seen.confirmShown);
        EXPECT_EQ(seen.cancelShown, c.cancelShown);
    }
}

TEST_F(MessageBoxTest, ClosedAnyOtherWayAnswersZero) {
    EXPECT_EQ(Run(nullptr, L"message_text_27", 96, 1, kMsgConfirmCancel,
                  [](CPaintManagerUI&, HWND box) { PostMessage(box, WM_CLOSE, 0, 0); }),
              0u);
}

TEST_F(MessageBoxTest, ConfirmIsFoundWhateverTheCaseOfItsName) {
    EXPECT_EQ(Run(nullptr, L"x", 96, 0, kMsgConfirmCancel,
                  [this](CPaintManagerUI& manager, HWND) {
                      CControlUI* confirm = manager.FindControl(L"confirm_btn");
                      confirm->SetName(L"Confirm_Btn");
                      EXPECT_TRUE(driver_.Click(confirm));
                  }),
              1u);
}

TEST_F(MessageBoxTest, TextsComeFromTheLanguageOrAsGiven) {
    Seen seen;
    Run(nullptr, L"message_text_27", 96, 1, kMsgConfirmOnly, ClickOn(L"confirm_btn"), &seen);
    EXPECT_EQ(seen.title, L"Tips");  // the layout's title, a language text
    EXPECT_EQ(seen.text, L"Create a new profile?");

    // An empty title counts as none, like the null above. With resourceText 0 the same string is
    // no longer looked up as a text's name.
    Run(L"", L"message_text_27", 96, 0, kMsgConfirmOnly, ClickOn(L"confirm_btn"), &seen);
    EXPECT_EQ(seen.title, L"Tips");
    EXPECT_EQ(seen.text, L"message_text_27");  // a composed text is shown as it is

    // An empty text keeps the layout's text (a language text).
    Run(L"Custom", L"", 96, 0, kMsgConfirmOnly, ClickOn(L"confirm_btn"), &seen);
    EXPECT_EQ(seen.title, L"Custom");
    EXPECT_EQ(seen.text, CResourceManager::GetInstance().GetText(L"msg_default_text"));

    CResourceManager::GetInstance().LoadLanguage(L"lan_cn.xml");
    Run(nullptr, L"message_text_27", 96, 1, kMsgConfirmOnly, ClickOn(L"confirm_btn"), &seen);
    EXPECT_EQ(seen.title, CResourceManager::GetInstance().GetText(L"tips_text"));
    // Without this check the line above would also pass if both sides had stayed English.
    EXPECT_NE(seen.title, L"Tips");
}

TEST_F(MessageBoxTest, DpiIsAppliedOnlyWhenSupportedAndChanged) {
    struct Case {
        int dpi;
        int applied;
    };
    // 96 leaves the 120 set beforehand, while 100, which is not supported, ends at 96: the two
    // rows tell a skipped change from a fallback.
    for (const Case& c : {Case{96, 96}, Case{144, 144}, Case{100, 96}, Case{192, 192}}) {
        SCOPED_TRACE(c.dpi);
        CPaintManagerUI::SetAllDPI(120);  // so a change is seen
        int during = 0;
        Run(nullptr, L"x", c.dpi, 0, kMsgConfirmOnly, [&](CPaintManagerUI& manager, HWND) {
            during = manager.GetDPI();
            EXPECT_TRUE(driver_.Click(manager.FindControl(L"confirm_btn")));
        });
        // A value already held (96 for a new box) leaves the toolkit's DPI as it was.
        EXPECT_EQ(during, c.dpi == 96 ? 120 : c.applied);
    }
    // The setting is shared by all paint managers, so it is put back for the tests that follow.
    CPaintManagerUI::SetAllDPI(96);
}

}  // namespace
}  // namespace shell_test
