// The about window's revision text and timer, the skin chooser's place, broadcasts and notes
// in "main.ini", and the control-panel thread.

#include "ShellWindowsFixture.h"
#include "ondrel/shell/CAboutWnd.h"
#include "ondrel/shell/CSkinFrame.h"
#include "ondrel/shell/ControlPanelThread.h"
#include "ondrel/shell/SkinObserver.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordingProcessLauncher.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/ScriptedFileDialogHost.h"
#include "platform/ui/WindowApi.h"
#include "tests/ondrel/shell/SkinButtonParent.h"

namespace shell_test {
namespace {

// Drives shell windows by hand and checks what comes out of them: label text, timer ticks, skin
// broadcasts, bytes on disk and recorded process launches. The chooser tests share one setup, with
// a scripted file dialog feeding the frame and a receiver collecting what it broadcasts. A click
// handed to OnClick shows up as an entry in that receiver and, for some buttons, as a section in
// main.ini. Such a test ends by closing the chooser and pumping the queue. The control-panel test
// needs no window, only a recording launcher.
class TimerCountingAbout : public CAboutWnd {
public:
    int timerOneTicks = 0;
    int timerTwoTicks = 0;

protected:
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
        // The tick is counted before the base class sees it, so the very tick at which the base
        // class kills timer 1 is still in the total. Ids other than 1 land in timerTwoTicks.
        if (msg == WM_TIMER) {
            (wParam == 1 ? timerOneTicks : timerTwoTicks) += 1;
        }
        return CAboutWnd::HandleCustomMessage(msg, wParam, lParam, bHandled);
    }
};

using AboutWndTest = ShellWindowsFixture;

TEST_F(AboutWndTest, ShowsTheRevisionLanguageText) {
    CAboutWnd about;
    about.Create(nullptr, L"  ", 0x90000000, 0x80, 0, 0, 800, 572);
    about.ShowVersion();
    EXPECT_EQ(Find(about.GetPaintManager(), L"software_ver_label")->GetText(), L"Version 1.1.1");
}

TEST_F(AboutWndTest, TimerOneIsKilledAtItsFirstTickOthersRun) {
    TimerCountingAbout about;
    about.Create(nullptr, L"  ", 0x90000000, 0x80, 0, 0, 800, 572);
    SetTimer(about.GetHWND(), 1, 100);
    SetTimer(about.GetHWND(), 2, 100);
    // With periods of 100 ms, 350 ms hold ticks at 100, 200 and 300, so timer 2 reaches 3. Timer 1
    // would reach 3 as well if the about window did not kill it at 100.
    driver_.Advance(350);
    EXPECT_EQ(about.timerOneTicks, 1);
    EXPECT_EQ(about.timerTwoTicks, 3);
}

// Keeps broadcasts in order of arrival, so a test can tell one from a repeat by the size and look
// at the latest with back().
class Receiver : public SkinReceiver {
public:
    std::vector<SkinChangedParam> received;
    BOOL Receive(SkinChangedParam param) override {
        received.push_back(param);
        return TRUE;
    }
};

class SkinFrameTest : public ShellWindowsFixture {
protected:
    // The old dialog host is kept for the destructor. The parent window has to exist before
    // OpenChooser, which looks up the skin button in it.
    SkinFrameTest() {
        previousHost_ = SetFileDialogHost(&dialogs_);
        parent_.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 200, 100, 800, 572);
        driver_.Pump();
        AddSkinReceiver(&receiver_);
    }
    // The body runs before the members are destroyed, so the previous host is back in place while
    // dialogs_ is still alive. Without it the next test would start with a pointer to a dead host.
    ~SkinFrameTest() override { SetFileDialogHost(previousHost_); }

    // The frame takes its place from the button passed here. Nothing in the fixture deletes it:
    // tests close it, pump, and do not use the pointer afterwards.
    CSkinFrame* OpenChooser() {
        auto* frame = new CSkinFrame(parent_.GetHWND(), Find(parent_.GetPaintManager(), L"skinbtn"));
        driver_.Pump();
        return frame;
    }

    ScriptedFileDialogHost dialogs_;
    IFileDialogHost* previousHost_ = nullptr;
    SkinButtonParent parent_;
    Receiver receiver_;
};

TEST_F(SkinFrameTest, OpensRightAlignedUnderTheSkinButton) {
    CSkinFrame* frame = OpenChooser();
    const RECT button = Find(parent_.GetPaintManager(), L"skinbtn")->GetPos();
    RECT rc;
    ASSERT_TRUE(GetWindowRect(frame->GetHWND(), &rc));
    // The button's position is relative to the parent window and GetWindowRect gives screen
    // coordinates, so the parent's origin (200, 100) from the fixture is added.
    EXPECT_EQ(rc.right, 200 + button.right);
    EXPECT_EQ(rc.top, 100 + button.bottom);
    EXPECT_EQ(rc.Width(), 304);
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, AColourButtonBroadcastsItsColourAndWritesNoNote) {
    CSkinFrame* frame = OpenChooser();
    CControlUI* colour = Find(frame->GetPaintManager(), L"skin_color_btn");
    ASSERT_NE(colour, nullptr);
    frame->OnClick(colour);
    ASSERT_EQ(receiver_.received.size(), 1u);
    EXPECT_TRUE(receiver_.received[0].isColor);
    EXPECT_EQ(receiver_.received[0].color, colour->GetBkColor());
    EXPECT_FALSE(std::filesystem::exists(UserData("main.ini")));
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, ImageAndResetAreNotedInMainIni) {
    CSkinFrame* frame = OpenChooser();
    CControlUI* image = Find(frame->GetPaintManager(), L"skin_image_btn");
    frame->OnClick(image);
    ASSERT_EQ(receiver_.received.size(), 1u);
    EXPECT_FALSE(receiver_.received[0].isColor);
    EXPECT_EQ(receiver_.received[0].imagePath, L"skinframe/background_1.png");
    EXPECT_EQ(ReadBytes(UserData("main.ini")),
              "[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skinframe/background_1.png\r\n");

    // The second choice must rewrite the section in place: FLAGS goes from 1 to 0 and IMAGE is
    // replaced. Comparing the whole file would also show a section appended twice.
    frame->OnClick(Find(frame->GetPaintManager(), L"skin_reset"));
    EXPECT_EQ(receiver_.received.back().imagePath, L"common/background.png");
    EXPECT_EQ(ReadBytes(UserData("main.ini")), "[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=common/background.png\r\n");
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, ADamagedMainIniIsLeftAloneUntilTheNextImageChoiceWritesBothKeys) {
    // Nothing reads the note, so a damaged one changes nothing at start; the next image
    // choice adds a whole section and keeps the lines it does not understand.
    const std::string damaged = std::string("\xff\xfe\0junk\r\n[SKINIMAGE\r\nFLAGS\r\n=x\r\n", 32);
    // The string was built with its length of 32 because its third byte is NUL; without the length
    // it would end after two bytes. The heading lacks its closing bracket, so it does not count as
    // the section.
    WriteUserData("main.ini", damaged);
    CSkinFrame* frame = OpenChooser();
    frame->OnClick(Find(frame->GetPaintManager(), L"skin_color_btn"));
    frame->OnClick(Find(frame->GetPaintManager(), L"skin_color"));
    EXPECT_EQ(ReadBytes(UserData("main.ini")), damaged);

    frame->OnClick(Find(frame->GetPaintManager(), L"skin_image_btn"));
    EXPECT_EQ(ReadBytes(UserData("main.ini")),
              damaged + "[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=skinframe/background_1.png\r\n");
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, ACustomImageIsBroadcastOnceAndACancelChangesNothing) {
    CSkinFrame* frame = OpenChooser();
    CControlUI* custom = Find(frame->GetPaintManager(), L"skin_Custom");
    // Answers are used in the order they are queued: the cancel meets the first click, the path
    // the second.
    dialogs_.QueueCancel();
    frame->OnClick(custom);
    EXPECT_TRUE(receiver_.received.empty());
    dialogs_.QueuePath(L"/home/user/Pictures/sky.png");
    frame->OnClick(custom);
    ASSERT_EQ(receiver_.received.size(), 1u);
    EXPECT_EQ(receiver_.received[0].imagePath, L"/home/user/Pictures/sky.png");
    EXPECT_FALSE(std::filesystem::exists(UserData("main.ini")));
    const auto requests = dialogs_.TakeRequests();
    // The cancelled dialog is recorded too, so two requests stand against one broadcast.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].defaultExtension, L"png");
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, ACustomImageIsTheChosenFileWhateverItsNameHolds) {
    // The header of a 4 x 3 PNG: all the toolkit reads of an image before drawing it.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x04\0\0\0\x03", 24);
    // The 24 bytes are the 8-byte signature, the chunk length and type (4 + 4), then width and
    // height (4 + 4), big-endian.
    const std::filesystem::path pictures = root_ / "pictures";
    std::filesystem::create_directories(pictures);
    CSkinFrame* frame = OpenChooser();
    CControlUI* custom = Find(frame->GetPaintManager(), L"skin_Custom");
    CPaintManagerUI& main = parent_.GetPaintManager();
    // The names hold a backslash, a byte that is not valid UTF-8, an equals sign and an
    // apostrophe: characters that could be lost in conversion or taken for syntax in an image
    // text.
    for (const std::string name : {"sky\\blue.png", "sky\xE4.png", "a=b.png", "it's.png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = pictures / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the click leads to the file being read.
        std::ofstream(file, std::ios::binary) << png;
        receiver_.received.clear();
        dialogs_.QueuePath(platform::WideFromPath(file));
        frame->OnClick(custom);
        ASSERT_EQ(receiver_.received.size(), 1u);
        // The background image text, read as the toolkit reads it when it paints the root.
        const TDrawInfo* info = main.GetDrawInfo(receiver_.received[0].imagePath, L"");
        ASSERT_NE(info, nullptr);
        const TImageInfo* image = main.GetImageEx(info->sImageName);
        ASSERT_NE(image, nullptr);
        // The path has to survive the trip through wide text and image text unchanged. The width
        // of 4 comes from the header, so the file itself was read.
        EXPECT_EQ(image->path, file);
        EXPECT_EQ(image->nX, 4);
    }
    // A name that is both "=" and "'" cannot be an image text: nothing changes.
    const std::filesystem::path both = pictures / "a='b'.png";
    // The file is written like the others, so the missing broadcast is due to its name and not to
    // a missing file.
    std::ofstream(both, std::ios::binary) << png;
    receiver_.received.clear();
    dialogs_.QueuePath(platform::WideFromPath(both));
    frame->OnClick(custom);
    EXPECT_TRUE(receiver_.received.empty());
    frame->Close(0);
    driver_.Pump();
}

TEST_F(SkinFrameTest, TheTabsSwitchPagesAndLosingTheFocusClosesIt) {
    CSkinFrame* frame = OpenChooser();
    // The handle is taken while the frame is open, because the last check asks about the window
    // after it has closed.
    const HWND hwnd = frame->GetHWND();
    frame->OnClick(Find(frame->GetPaintManager(), L"skin_color"));
    CControlUI* colourButton = Find(frame->GetPaintManager(), L"skin_color_btn");
    EXPECT_TRUE(colourButton->IsVisible());
    frame->OnClick(Find(frame->GetPaintManager(), L"skin_image"));
    EXPECT_FALSE(colourButton->IsVisible());
    SendMessage(hwnd, WM_KILLFOCUS, 0, 0);
    driver_.Pump();
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(ControlPanelThread, OpensKeyboardOrMouseSettingsAndNothingElse) {
    platform::RecordingProcessLauncher launcher;
    platform::ScopedProcessLauncherOverride override(launcher);
    // The return value is 0 for known and unknown arguments alike, so only the recorded launches
    // tell them apart: 0 opens the keyboard settings, 1 the mouse settings, 2 and -1 nothing.
    EXPECT_EQ(ControlPanelThread(0), 0);
    EXPECT_EQ(ControlPanelThread(1), 0);
    EXPECT_EQ(ControlPanelThread(2), 0);
    EXPECT_EQ(ControlPanelThread(-1), 0);
    const auto launches = launcher.Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].arguments, std::vector<std::wstring>{L"keyboard"});
    EXPECT_EQ(launches[1].arguments, std::vector<std::wstring>{L"mouse"});
}

}  // namespace
}  // namespace shell_test
