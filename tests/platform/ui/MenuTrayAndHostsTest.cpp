/*
 * Exercises the parts that talk to the main window or to a replaceable host: popup menus, the tray
 * icon, observers, message boxes and file dialogs. Menu choices and tray events come back to the
 * window as messages, and the fixture's handler stores them in vectors that the tests read after
 * pumping. Screen size and installed hosts are global, so each test that changes them restores
 * them before it ends.
 */
#include "UiFixture.h"
#include "platform/ui/CMenuWnd.h"
#include "platform/ui/CTrayIcon.h"
#include "platform/ui/ObserverImpl.h"
#include "platform/ui/ScriptedFileDialogHost.h"
#include "platform/ui/ScriptedMessageBoxHost.h"

namespace platform::ui::test {
namespace {

class MenuTrayAndHostsTest : public UiFixture {
protected:
    void SetUp() override {
        OpenWindow();
        window_->onCustomMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam,
                                          BOOL& handled) -> LRESULT {
            // The message carries a MenuCmd by pointer and the receiver has to free it. Its fields
            // are copied into the vectors first, because cmd is gone after DeletePtr.
            if (msg == WM_MENUCLICK && wParam != 0) {
                auto* cmd = reinterpret_cast<MenuCmd*>(wParam);
                chosen_.push_back(cmd->szName);
                chosenText_.push_back(cmd->szText);
                chosenChecked_.push_back(cmd->bChecked != FALSE);
                CPaintManagerUI::DeletePtr(cmd);
                handled = TRUE;
            } else if (msg == UIMSG_TRAYICON) {
                // Both parameters are kept as they came: wParam is the icon's id and lParam the
                // mouse message.
                tray_.emplace_back(wParam, lParam);
                handled = TRUE;
            }
            return 0;
        };
    }
    std::vector<std::wstring> chosen_;
    std::vector<std::wstring> chosenText_;
    std::vector<bool> chosenChecked_;
    std::vector<std::pair<WPARAM, LPARAM>> tray_;
};

TEST_F(MenuTrayAndHostsTest, ChosenMenuItemIsPostedToTheOwnerAndTheMenuCloses) {
    SetScreenSize(1000, 800);
    MenuCheckStates checks{{L"mute", true}};
    CMenuWnd menu;
    // With right and bottom alignment the point is the menu's lower right corner: a menu of 120 by
    // 84 at (990, 790) has its upper left at (870, 706).
    ASSERT_TRUE(menu.Init(nullptr, L"menu.xml", POINT{990, 790}, &window_->GetPaintManager(),
                          &checks, eMenuAlignment_Right | eMenuAlignment_Bottom));
    RECT rc;
    GetWindowRect(menu, &rc);
    EXPECT_EQ(rc, (RECT{870, 706, 990, 790})) << "opens left and up from the point";
    EXPECT_EQ(CMenuWnd::OpenMenuCount(), 1u);

    // "mute" starts checked, so choosing it posts the new state, false, and writes the same into
    // the caller's map. The map is passed by address and therefore has to outlive the menu.
    ASSERT_TRUE(driver_.Click(menu.GetPaintManager().FindControl(L"mute")));
    EXPECT_FALSE(IsWindow(menu.GetHWND()));
    EXPECT_EQ(chosen_, (std::vector<std::wstring>{L"mute"}));
    EXPECT_EQ(chosenChecked_, (std::vector<bool>{false}));
    EXPECT_FALSE(checks[L"mute"]);

    CMenuWnd second;
    ASSERT_TRUE(second.Init(nullptr, L"menu.xml", POINT{10, 10}, &window_->GetPaintManager()));
    ASSERT_TRUE(driver_.Click(second.GetPaintManager().FindControl(L"exit")));
    EXPECT_EQ(chosenText_.back(), L"Tips") << "the language text of a resource-text item";

    CMenuWnd third;
    ASSERT_TRUE(third.Init(nullptr, L"menu.xml", POINT{10, 10}, &window_->GetPaintManager()));
    // DestroyMenu closes the open menu without a choice and brings the count of open menus to
    // zero.
    CMenuWnd::DestroyMenu();
    EXPECT_FALSE(IsWindow(third.GetHWND()));
    EXPECT_EQ(CMenuWnd::OpenMenuCount(), 0u);
    EXPECT_FALSE(CMenuWnd().Init(nullptr, L"no_menu.xml", POINT{}, &window_->GetPaintManager()));

    // A click elsewhere takes the activation away: the menu closes without choosing.
    const size_t chosenBefore = chosen_.size();
    CMenuWnd fourth;
    ASSERT_TRUE(fourth.Init(nullptr, L"menu.xml", POINT{10, 10}, &window_->GetPaintManager()));
    // The activation comes first to show that WM_ACTIVATE as such does not close the menu; it is
    // the loss of activation that does.
    PostMessage(fourth, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    driver_.Pump();
    EXPECT_TRUE(IsWindow(fourth.GetHWND()));
    PostMessage(fourth, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(fourth.GetHWND()));
    EXPECT_EQ(chosen_.size(), chosenBefore);
    SetScreenSize(1920, 1080);
}

// The right click hits the middle of the button, and the pointer must be reported in screen
// coordinates: the window's origin plus that middle. With the button at 310 to 370 by 0 to 20, the
// middle (340, 10) becomes (640, 210).
TEST_F(MenuTrayAndHostsTest, WithoutADisplayThePointerIsWhereTheLastMouseMessagePutItAndAMenuOpensThere) {
    MoveWindow(*window_, 300, 200, 400, 300);
    driver_.Pump();
    CControlUI* ok = Find(L"ok_btn");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(driver_.RightClick(ok));
    const RECT button = ok->GetPos();
    const POINT expected{300 + (button.left + button.right) / 2,
                         200 + (button.top + button.bottom) / 2};
    POINT pointer{-1, -1};
    ASSERT_TRUE(GetCursorPos(&pointer));
    EXPECT_EQ(pointer.x, expected.x);
    EXPECT_EQ(pointer.y, expected.y);
    EXPECT_FALSE(GetCursorPos(nullptr));

    CMenuWnd menu;
    // With left and top alignment the menu's upper left corner is the point itself.
    ASSERT_TRUE(menu.Init(nullptr, L"menu.xml", pointer, &window_->GetPaintManager(), nullptr,
                          eMenuAlignment_Left | eMenuAlignment_Top));
    RECT rc;
    GetWindowRect(menu, &rc);
    EXPECT_EQ(rc.left, expected.x);
    EXPECT_EQ(rc.top, expected.y);
    CMenuWnd::DestroyMenu();
}

// The icon is created without naming a message, so it uses WM_USER + 1. A simulated click reaches
// the window after the pump with the id 107; once the icon is deleted, the simulation fails and
// the lookup by window finds nothing.
TEST_F(MenuTrayAndHostsTest, TrayIconTellsItsWindowWithTheDefaultCallbackMessage) {
    CTrayIcon tray;
    tray.CreateTrayIcon(*window_, 107, L"tip");
    EXPECT_EQ(tray.GetMessage(), WM_USER + 1);
    EXPECT_EQ(CTrayIcon::FindFor(*window_), &tray);
    ASSERT_TRUE(tray.SimulateMouse(WM_LBUTTONUP));
    driver_.Pump();
    EXPECT_EQ(tray_, (std::vector<std::pair<WPARAM, LPARAM>>{{107, WM_LBUTTONUP}}));
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.SimulateMouse(WM_RBUTTONUP));
    EXPECT_EQ(CTrayIcon::FindFor(*window_), nullptr);
}

struct SkinParam {
    int colour;
};

// Keeps what it receives in order, so a test can see both a missed broadcast and a double one.
class SkinReceiver : public ReceiverImpl<BOOL, SkinParam> {
public:
    BOOL Receive(SkinParam param) override {
        received.push_back(param.colour);
        return 1;
    }
    std::vector<int> received;
};

TEST_F(MenuTrayAndHostsTest, ObserverBroadcastsToReceiversThatStillExist) {
    ObserverImpl<BOOL, SkinParam> observer;
    SkinReceiver first;
    {
        SkinReceiver second;
        observer.AddReceiver(&first);
        observer.AddReceiver(&second);
        // Adding a receiver twice must not register it twice: the first one ends with 7 and 8, not
        // with 7, 7 and 8.
        observer.AddReceiver(&first);
        // Two receivers each return 1 and the broadcast returns 1, so the results are not added
        // up.
        EXPECT_EQ(observer.Broadcast(SkinParam{7}), 1);
        EXPECT_EQ(second.received, (std::vector<int>{7}));
    }
    // The second receiver went out of scope without being removed by hand; its destruction has to
    // take it off the list, or the next broadcast would call a dead object.
    EXPECT_EQ(observer.ReceiverCount(), 1u);
    observer.Broadcast(SkinParam{8});
    EXPECT_EQ(first.received, (std::vector<int>{7, 8}));
}

TEST_F(MenuTrayAndHostsTest, ScriptedHostsAnswerAsScriptedAndSafelyWithoutAScript) {
    ScriptedMessageBoxHost boxes;
    SetMessageBoxHost(&boxes);
    // One answer is queued, so it serves the first box. The later ones fall back by button set: No
    // for yes/no, OK for a lone OK, Cancel for OK/Cancel.
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(MessageBox(*window_, L"Overwrite?", L"Tovelin", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(*window_, L"Overwrite?", L"Tovelin", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"Done", L"", MB_OK), static_cast<int>(IDOK));
    EXPECT_EQ(MessageBox(nullptr, L"Go?", L"", MB_OKCANCEL), static_cast<int>(IDCANCEL));
    std::vector<ScriptedMessageBoxHost::Shown> shown = boxes.TakeShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, L"Overwrite?");
    EXPECT_EQ(shown[0].owner, window_->GetHWND());
    // The host is a local object, so the global pointer to it must be reset before it goes away.
    SetMessageBoxHost(nullptr);

    ScriptedFileDialogHost files;
    SetFileDialogHost(&files);
    files.QueuePath(L"/tmp/profile.json");
    FileDialogRequest request;
    request.save = true;
    request.filter = L"Profile Files(*.json)|*.json||";
    EXPECT_EQ(GetFileDialogHost().Show(request), std::optional<std::wstring>(L"/tmp/profile.json"));
    // With no path left the dialog answers as if cancelled, yet the request is still recorded,
    // which makes two.
    EXPECT_EQ(GetFileDialogHost().Show(request), std::nullopt);
    EXPECT_EQ(files.TakeRequests().size(), 2u);
    SetFileDialogHost(nullptr);
}

}  // namespace
}  // namespace platform::ui::test
