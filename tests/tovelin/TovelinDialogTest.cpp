// The updater's main dialog, headless: its controls and their shown states and places, the
// administrator mode, the about box, the image file choosers with the packaging tool, and the
// device filter file.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>

#include "TovelinDialogFixture.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessLauncher.h"
#include "platform/base/RecordingProcessLauncher.h"
#include "platform/base/Utf.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/WindowApi.h"
#include "tovelin/AdminDigest.h"
#include "tovelin/DialogUnits.h"
#include "tovelin/ResourceAdder.h"
#include "tovelin/TovelinTexts.h"

namespace tovelintest {
namespace {

using namespace platform::ui;
using tovelin::CTovelinDlg;

// The tests dereference the result of Find for these names without a check, so each must exist in
// the dialog's layout. The set button is left out because it stays hidden even in administrator
// mode.
const std::vector<const wchar_t*> kAdminControls = {
    L"offer_label", L"offer_path_edit", L"offer_choose_btn", L"payload_label",
    L"payload_path_edit", L"payload_choose_btn", L"vid_label", L"vid_edit", L"pid_label",
    L"pid_edit", L"usage_label", L"usage_edit", L"usagepage_label", L"usagepage_edit",
    L"mi_label", L"mi_edit"};

// Runs the steps one at a time whenever a modal loop has nothing else to do.
class ModalScript {
public:
    // A click that opens a modal window does not return until that window closes, so the script
    // has to exist before the click. Returning false tells the loop that there was nothing to do.
    explicit ModalScript(std::deque<std::function<void()>> steps) : steps_(std::move(steps)) {
        MessageQueue::Instance().SetIdleHandler([this] {
            if (steps_.empty()) {
                return false;
            }
            // The step leaves the queue before it runs. If it opened a modal loop of its own, the
            // handler would be entered again and must find the next step, not this one.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return true;
        });
    }
    // The handler holds a pointer to this object and must not outlive it.
    ~ModalScript() { MessageQueue::Instance().SetIdleHandler(nullptr); }
    // True once the last step has been taken from the queue. Tests check it after the click
    // returns, to be sure that the modal window really ran and was not skipped.
    bool Done() const { return steps_.empty(); }

private:
    std::deque<std::function<void()>> steps_;
};

class TovelinDialogTest : public TovelinDialogFixture {
protected:
    // Looks the window up at the moment of the call, so a step can use it for a window that did
    // not exist when the script was built. Gives null when the window or the control is missing.
    CControlUI* InWindow(const wchar_t* className, const wchar_t* control) {
        WindowImplBase* window = OpenWindow(className);
        return window ? window->GetPaintManager().FindControl(control) : nullptr;
    }
    bool AnyAdminControlShown() {
        for (const wchar_t* name : kAdminControls) {
            if (Find(name)->IsVisible()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(TovelinDialogTest, TheDialogStartsWithItsThreeControlsInPlaceAndTheRestHidden) {
    CTovelinDlg& dialog = Open({});
    RECT window;
    GetWindowRect(dialog, &window);
    // 370 x 250 dialog units at the 9-point font's 7 x 15 base units, under a 40-pixel caption.
    EXPECT_EQ(window.right - window.left, 648);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height: 370 * 7 / 4 = 647.5 gives 648, and 250 * 15 / 8 = 468.75 gives 469.
    EXPECT_EQ(window.bottom - window.top, 469 + 40);

    // Positions are compared relative to this control, which keeps the caption's height out of the
    // expected numbers.
    const RECT client = Find(L"dialog_client")->GetPos();
    // Each edge is converted and rounded by itself, not the size. For the start button, left is 46
    // * 7 / 4 = 80.5, so 81, and right is (46 + 50) * 7 / 4 = 168. That makes it 87 pixels wide,
    // although 50 units alone would be 87.5 and round to 88.
    const struct {
        const wchar_t* name;
        RECT expected;  // pixels from the client area's corner
    } placed[] = {
        {L"start_btn", {81, 32, 168, 58}},     // 46,17 50x14
        {L"log_edit", {81, 68, 588, 233}},     // 46,36 290x88
        {L"admin_btn", {81, 244, 168, 270}},   // 46,130 50x14
    };
    for (const auto& control : placed) {
        SCOPED_TRACE(std::wstring(control.name));
        CControlUI* found = Find(control.name);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->IsVisible());
        const RECT at = found->GetPos();
        EXPECT_EQ(at.left - client.left, control.expected.left);
        EXPECT_EQ(at.top - client.top, control.expected.top);
        EXPECT_EQ(at.right - client.left, control.expected.right);
        EXPECT_EQ(at.bottom - client.top, control.expected.bottom);
    }
    EXPECT_EQ(Find(L"start_btn")->GetText(), L"开始升级");
    EXPECT_EQ(Find(L"admin_btn")->GetText(), L"管理配置");
    EXPECT_TRUE(dialog.Log()->IsReadOnly());
    EXPECT_FALSE(AnyAdminControlShown());
    for (const wchar_t* hidden : {L"status_label", L"set_btn", L"ok_btn", L"cancel_btn"}) {
        EXPECT_FALSE(Find(hidden)->IsVisible()) << std::wstring(hidden);
    }
    // The filter edits hold the embedded filter file's lines.
    EXPECT_EQ(Find(L"vid_edit")->GetText(), L"0x320f");
    EXPECT_EQ(Find(L"mi_edit")->GetText(), L"0x02");
}

TEST_F(TovelinDialogTest, BaseUnitsOfTheDialogFontsAreTheStandardOnes) {
    EXPECT_EQ(tovelin::BaseUnitsForPointSize(8).cx, 6);
    EXPECT_EQ(tovelin::BaseUnitsForPointSize(8).cy, 13);
    EXPECT_EQ(tovelin::BaseUnitsForPointSize(9).cx, 7);
    EXPECT_EQ(tovelin::BaseUnitsForPointSize(9).cy, 15);
    // A malformed position is dropped, not guessed.
    EXPECT_EQ(tovelin::ConvertDialogUnitLayout(L"<Button dlu=\"1,2,x\"/>", {7, 15}, 0), L"<Button/>");
}

TEST_F(TovelinDialogTest, WithoutADigestTheAdministratorModeIsUnavailableAndSaysSo) {
    tovelin::TovelinDlgOptions options;
    // The only candidate does not exist, so no digest can be loaded. The click then ends in a
    // message box from the scripted host and opens no modal window, which is why this test needs
    // no ModalScript.
    options.adminDigest.candidates = {scratch_.Path() / "none.md5"};
    options.adminDigest.trustedOwner = getuid();
    Open(options);

    ASSERT_TRUE(driver_.Click(Find(L"admin_btn")));

    const auto shown = boxes_.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, tovelin::TovelinText("tovelin_admin_unavailable"));
    EXPECT_FALSE(OpenWindow(L"TovelinAdminPassword"));
    EXPECT_FALSE(AnyAdminControlShown());
}

TEST_F(TovelinDialogTest, AWrongPasswordIsRefusedWithoutATraceAndTheRightOneRevealsTheControls) {
    const std::string password = "s3cret pass";
    tovelin::TovelinDlgOptions options;
    // The dialog is given only the MD5 digest of the password, never the password itself.
    options.adminDigest = DigestSource(tovelin::MD5HexString(password));
    CTovelinDlg& dialog = Open(options);
    // Capturing starts before the first attempt, so it covers the wrong password as well as the
    // right one.
    platform::ScopedDebugCapture debug;

    // Builds a step for later. The text is captured by value because the argument is gone by the
    // time the idle handler runs the step. The ASSERT inside leaves only the step, not the whole
    // test.
    auto type = [&](const std::wstring& text) {
        return [&, text] {
            CControlUI* edit = InWindow(L"TovelinAdminPassword", L"password_edit");
            ASSERT_TRUE(edit);
            EXPECT_EQ(static_cast<CEditUI*>(edit)->GetMaxChar(), 20);
            EXPECT_TRUE(static_cast<CEditUI*>(edit)->IsPasswordMode());
            edit->SetText(L"");
            driver_.Type(edit, text);
        };
    };
    auto click = [&](const wchar_t* button) {
        return [&, button] { driver_.Click(InWindow(L"TovelinAdminPassword", button)); };
    };
    {
        // Wrong, then cancelled: nothing changes.
        ModalScript script({type(L"not it"), click(L"ok_btn"),
                            [&] { EXPECT_TRUE(OpenWindow(L"TovelinAdminPassword")); },
                            click(L"cancel_btn")});
        // Returns only after the cancel step has closed the password window. The step before it
        // checks that a wrong password leaves the window open for another try.
        ASSERT_TRUE(driver_.Click(Find(L"admin_btn")));
        EXPECT_TRUE(script.Done());
    }
    auto shown = boxes_.TakeShown();
    // The one box belongs to the wrong password; cancelling adds none. TakeShown also empties the
    // list, so the check after the second attempt starts from nothing.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"您输入的密码不正确！");
    EXPECT_FALSE(AnyAdminControlShown());
    EXPECT_FALSE(dialog.IsAdminMode());
    {
        ModalScript script({type(platform::WideFromUtf8(password)), click(L"ok_btn")});
        ASSERT_TRUE(driver_.Click(Find(L"admin_btn")));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(boxes_.TakeShown().empty());
    EXPECT_FALSE(OpenWindow(L"TovelinAdminPassword"));
    EXPECT_TRUE(dialog.IsAdminMode());
    for (const wchar_t* name : kAdminControls) {
        EXPECT_TRUE(Find(name)->IsVisible()) << std::wstring(name);
    }
    // Administrator mode does not reveal everything: this button stays hidden.
    EXPECT_FALSE(Find(L"set_btn")->IsVisible());
    // Neither typed text reached the debug output or the log.
    for (const std::string& typed : {std::string("not it"), password}) {
        EXPECT_EQ(debug.Joined().find(typed), std::string::npos);
        EXPECT_EQ(platform::Utf8FromWide(LogText()).find(typed), std::string::npos);
    }
}

TEST_F(TovelinDialogTest, DigestFilesAnotherUserCouldHaveWrittenAreIgnored) {
    const std::string digest = tovelin::MD5HexString("pw");
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(tovelin::MD5HexString(""), "d41d8cd98f00b204e9800998ecf8427e");  // RFC 1321
    // Each refused case differs from an acceptable file in one respect. 0664 sets only the group's
    // write bit and 0646 only the others', so both bits are tested separately. The symbolic link
    // points to a file with a good digest and mode, so only the link itself can cause the refusal.
    const struct {
        const char* name;
        std::string content;
        int mode;
        bool link;
        bool valid;
    } cases[] = {
        {"owner-only", digest + "\n", 0644, false, true},
        {"group-writable", digest, 0664, false, false},
        {"world-writable", digest, 0646, false, false},
        {"upper-case", "D41D8CD98F00B204E9800998ECF8427E", 0644, false, false},
        {"short", digest.substr(1), 0644, false, false},
        {"symbolic link", digest, 0644, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = scratch_.Path() / "digest";
        const std::filesystem::path link = scratch_.Path() / "digest-link";
        // The rounds share both paths. A link left from an earlier round would make create_symlink
        // throw.
        std::filesystem::remove(link);
        std::ofstream(file, std::ios::trunc) << c.content;
        // Set explicitly, because the mode of a newly created file depends on the umask and a
        // reused file keeps the mode of the round before.
        std::filesystem::permissions(file, std::filesystem::perms(c.mode));
        if (c.link) {
            std::filesystem::create_symlink(file, link);
        }
        tovelin::AdminDigestSource source{{c.link ? link : file}, getuid()};
        EXPECT_EQ(tovelin::LoadAdminDigest(source).has_value(), c.valid);
        // Someone else's file is never trusted.
        source.trustedOwner = getuid() + 1;
        // Raising the expected owner by one makes the same file count as another user's, with no
        // need to change its ownership. Even the valid case must fail now.
        EXPECT_FALSE(tovelin::LoadAdminDigest(source).has_value());
    }
    EXPECT_TRUE(tovelin::DigestsEqual(digest, digest));
    EXPECT_FALSE(tovelin::DigestsEqual(digest, tovelin::MD5HexString("pW")));
    // The first 31 of the 32 characters match, so the comparison must also take the length into
    // account.
    EXPECT_FALSE(tovelin::DigestsEqual(digest, digest.substr(0, 31)));
}

TEST_F(TovelinDialogTest, TheWindowMenuOpensTheAboutBoxAndClosingItReturnsToTheDialog) {
    CTovelinDlg& dialog = Open({});
    // Both texts are copied out while the about box is open, since its controls are gone by the
    // time they are checked.
    std::wstring version;
    std::wstring secondLine;
    {
        ModalScript script({[&] {
            version = InWindow(L"TovelinAboutDlg", L"about_version")->GetText();
            secondLine = InWindow(L"TovelinAboutDlg", L"about_line2")->GetText();
            driver_.Click(InWindow(L"TovelinAboutDlg", L"ok_btn"));
        }});
        // Opening the menu does not run a modal loop to its end: the click returns with the menu
        // still open and the script's step still waiting. The step is used up only by the about
        // box, which the click on the menu item opens.
        ASSERT_TRUE(driver_.Click(Find(L"window_menu_btn")));
        WindowImplBase* menu = OpenWindow(L"MenuWnd");
        ASSERT_TRUE(menu);
        CControlUI* item = menu->GetPaintManager().FindControl(L"about_menu");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetText(), L"关于 Tovelin(&A)...");
        ASSERT_TRUE(driver_.Click(item));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(version, L"Tovelin，1.0 版");
    EXPECT_EQ(secondLine, tovelin::TovelinText("tovelin_about_line2"));
    EXPECT_FALSE(OpenWindow(L"TovelinAboutDlg"));
    EXPECT_TRUE(IsWindow(dialog));
    // A modal window disables its owner while it is open, so closing the box must enable the
    // dialog again or it would take no more input.
    EXPECT_TRUE(IsWindowEnabled(dialog));
}

TEST_F(TovelinDialogTest, ChosenFilesWithBlanksReachThePackagingToolAsSeparateArguments) {
    CTovelinDlg& dialog = Open({});
    // Shows the controls directly, so the test needs neither a digest nor the password window.
    dialog.ShowAdminControls();
    const std::filesystem::path folder = scratch_.Path() / "my images";
    std::filesystem::create_directories(folder);
    const std::filesystem::path offer = folder / "new offer.bin";
    const std::filesystem::path payload = folder / "new payload.bin";
    std::ofstream(offer, std::ios::binary) << std::string(16, '\x01');
    std::ofstream(payload, std::ios::binary) << std::string(57 * 3, '\x02');
    // The paths are handed out in the order they are queued, one for each file dialog, so the
    // offer must be queued and chosen first.
    files_.QueuePath(platform::WideFromPath(offer));
    files_.QueuePath(platform::WideFromPath(payload));

    ASSERT_TRUE(driver_.Click(Find(L"offer_choose_btn")));
    ASSERT_TRUE(driver_.Click(Find(L"payload_choose_btn")));

    const auto requests = files_.TakeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].filter, L"FIREWARE (*.bin)|*.bin|所有文件(*.*)|*.*||");
    EXPECT_EQ(requests[0].defaultExtension, L"bin");
    EXPECT_EQ(Find(L"offer_path_edit")->GetText(), platform::WideFromPath(offer));
    EXPECT_EQ(Find(L"payload_path_edit")->GetText(), platform::WideFromPath(payload));
    const tovelin::ChosenImageFiles chosen = dialog.ChosenFiles();
    // Nobody chose this file: the third path is the dialog's own filter file in the private
    // folder.
    EXPECT_EQ(platform::PathFromWide(chosen.filterPath), PrivateFolder() / "DeviceInfo.txt");

    // The stand-in tool beside the "program", started for real.
    const std::filesystem::path programFolder = scratch_.Path() / "program folder";
    std::filesystem::create_directories(programFolder);
    // The launcher is given only the folder, so the copy must carry the name it looks for there.
    std::filesystem::copy_file(STAND_IN_RESOURCE_ADDER, programFolder / tovelin::kResourceAdderName);
    const std::filesystem::path record = scratch_.Path() / "arguments";
    // The started tool inherits this variable and learns from it where to record its arguments, so
    // it has to be set before the launch.
    setenv("STAND_IN_RECORD", record.c_str(), 1);
    platform::ProcessLauncher launcher;
    // Passes each request on to the real launcher and keeps the result. LaunchResourceAdder
    // reports only success or failure, while waiting for the tool needs its process id.
    struct Spy final : platform::IProcessLauncher {
        explicit Spy(platform::ProcessLauncher& real) : real(real) {}
        platform::LaunchResult Launch(const platform::LaunchRequest& request) override {
            last = real.Launch(request);
            return last;
        }
        platform::ProcessLauncher& real;
        platform::LaunchResult last;
    } spy(launcher);
    platform::ScopedProcessLauncherOverride useSpy(spy);

    ASSERT_TRUE(tovelin::LaunchResourceAdder(chosen, "/opt/tovelin dir/tovelin", programFolder));
    int exitCode = -1;
    // The record may be incomplete until the tool has exited, so it is read only after this wait.
    ASSERT_TRUE(launcher.WaitForExit(spy.last.processId, platform::kInfinite, exitCode));
    EXPECT_EQ(exitCode, 0);
    unsetenv("STAND_IN_RECORD");

    const std::string recorded = ReadFile(record);
    std::vector<std::string> arguments;
    // Every recorded argument ends with a NUL, so "a b\0c\0" gives "a b" and "c". Blanks stay
    // inside their argument, and text after the last NUL would be dropped.
    for (size_t from = 0, end; (end = recorded.find('\0', from)) != std::string::npos; from = end + 1) {
        arguments.push_back(recorded.substr(from, end - from));
    }
    // Four arguments in a fixed order: the program to work on, the offer, the payload and the
    // filter file. Splitting at blanks anywhere on the way would give more than four.
    EXPECT_EQ(arguments, (std::vector<std::string>{"/opt/tovelin dir/tovelin", offer.string(),
                                                   payload.string(),
                                                   (PrivateFolder() / "DeviceInfo.txt").string()}));
}

TEST_F(TovelinDialogTest, AnEmptyOrMissingChoiceClearsThePathAndNothingIsStarted) {
    CTovelinDlg& dialog = Open({});
    dialog.ShowAdminControls();
    const std::filesystem::path offer = scratch_.Path() / "offer.bin";
    const std::filesystem::path empty = scratch_.Path() / "empty.bin";
    std::ofstream(offer, std::ios::binary) << std::string(16, '\x01');
    // Opening the stream and letting it go creates a file of zero bytes.
    std::ofstream(empty, std::ios::binary);
    files_.QueuePath(platform::WideFromPath(offer));
    files_.QueuePath(platform::WideFromPath(empty));
    ASSERT_TRUE(driver_.Click(Find(L"offer_choose_btn")));
    ASSERT_TRUE(driver_.Click(Find(L"payload_choose_btn")));

    EXPECT_EQ(dialog.ChosenFiles().payloadPath, L"");
    EXPECT_EQ(Find(L"payload_path_edit")->GetText(), L"");
    platform::RecordingProcessLauncher recorder;
    platform::ScopedProcessLauncherOverride useIt(recorder);
    const std::filesystem::path programFolder = scratch_.Path();
    // With the tool in place, the refusal below must come from the missing payload path and not
    // from a missing tool.
    std::filesystem::copy_file(STAND_IN_RESOURCE_ADDER, programFolder / tovelin::kResourceAdderName);
    EXPECT_FALSE(tovelin::LaunchResourceAdder(dialog.ChosenFiles(), "/x/tovelin", programFolder));
    // The return value alone would not show whether a process had been started before the failure.
    EXPECT_TRUE(recorder.Launches().empty());
}

TEST_F(TovelinDialogTest, TheFilterFileWrittenFromTheEditsLoadsBackIntoEveryEdit) {
    CTovelinDlg& dialog = Open({});
    dialog.ShowAdminControls();
    // The vendor and product texts differ, but 0x1234 and 4660 are the same number. The
    // comparisons further down can therefore tell whether the file keeps the text as typed or a
    // number formatted anew.
    const struct {
        const wchar_t* edit;
        const wchar_t* text;
    } typed[] = {{L"vid_edit", L"0x1234"}, {L"pid_edit", L"4660"}, {L"usage_edit", L"260"},
                 {L"usagepage_edit", L"0xff0b"}, {L"mi_edit", L"3"}};
    for (const auto& t : typed) {
        // The edits start with the embedded filter's texts, which would otherwise mix with what is
        // typed.
        Find(t.edit)->SetText(L"");
        ASSERT_TRUE(driver_.Type(Find(t.edit), t.text));
    }
    ASSERT_TRUE(dialog.SaveDeviceInfoFile());
    EXPECT_EQ(ReadFile(PrivateFolder() / "DeviceInfo.txt"), "0x1234\r\n4660\r\n260\r\n0xff0b\r\n3\r\n");
    for (const auto& t : typed) {
        // Emptied so that the texts found after loading can only have come from the file.
        Find(t.edit)->SetText(L"");
    }

    ASSERT_TRUE(dialog.LoadDeviceInfoFile());

    for (const auto& t : typed) {
        EXPECT_EQ(Find(t.edit)->GetText(), t.text);
    }
    ASSERT_TRUE(dialog.FilterValues());
    EXPECT_EQ(dialog.FilterValues()->vendorId, 0x1234);
    EXPECT_EQ(dialog.FilterValues()->productId, 4660);
    EXPECT_EQ(dialog.FilterValues()->usage, 0x0104);
    EXPECT_EQ(dialog.FilterValues()->usagePage, 0xFF0B);
    EXPECT_EQ(dialog.FilterValues()->miFlag, 3);

    // Texts the reader would refuse are not written.
    Find(L"mi_edit")->SetText(L"0X02");
    // The text is refused for its capital X; the value itself would be in range.
    EXPECT_FALSE(dialog.SaveDeviceInfoFile());
    EXPECT_EQ(boxes_.TakeShown().back().text, tovelin::TovelinText("tovelin_filter_invalid"));
    // A refused save leaves the earlier file whole: it is neither truncated nor partly
    // overwritten.
    EXPECT_EQ(ReadFile(PrivateFolder() / "DeviceInfo.txt"), "0x1234\r\n4660\r\n260\r\n0xff0b\r\n3\r\n");
}

TEST_F(TovelinDialogTest, AMalformedFilterFileIsRefusedAndNoRunStarts) {
    CTovelinDlg& dialog = Open({});
    // Relies on Open having created the private folder, since the stream creates files but no
    // folders.
    std::ofstream(PrivateFolder() / "DeviceInfo.txt", std::ios::trunc)
        << "0X320F\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n";
    // Drops any box shown so far, so that the count below covers only the load.
    boxes_.TakeShown();

    EXPECT_FALSE(dialog.LoadDeviceInfoFile());

    const auto shown = boxes_.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Create file error");
    // The values from the embedded file were valid until now. A failed load must clear them, or a
    // run could start with a filter that no longer matches the file.
    EXPECT_FALSE(dialog.FilterValues());
    ASSERT_TRUE(driver_.Click(Find(L"start_btn")));
    EXPECT_FALSE(dialog.IsRunning());
    // The whole log is compared, so the refused start must leave exactly these two texts and
    // nothing else.
    EXPECT_EQ(LogText(), L"准备升级\n" + tovelin::TovelinText("tovelin_no_filter"));
}

}  // namespace
}  // namespace tovelintest

namespace tovelintest {
namespace {

TEST_F(TovelinDialogTest, AnUnsafeTemporaryFolderIsNotWrittenAndNoRunStarts) {
    // Another mode than 0700 could let others read or plant the files: the folder is refused.
    std::filesystem::create_directories(PrivateFolder());
    // The folder exists with this mode before Open, so the dialog meets it at startup and must
    // refuse it instead of creating its own.
    std::filesystem::permissions(PrivateFolder(), std::filesystem::perms(0755));

    CTovelinDlg& dialog = Open({});

    const std::wstring log = LogText();
    for (const char* name : {"ImgPacketFile.offer.bin", "ImgPacketFile.payload.bin", "DeviceInfo.txt"}) {
        // Each file must be named in the log and also be absent from the folder, so neither a
        // silent failure nor a reported but completed write would pass.
        EXPECT_NE(log.find(platform::WideFromUtf8(name)), std::wstring::npos) << name;
        EXPECT_FALSE(std::filesystem::exists(PrivateFolder() / name)) << name;
    }
    EXPECT_EQ(dialog.Log()->GetRuns().front().color, tovelin::LogDisplayColour(tovelin::kLogRed));
    EXPECT_TRUE(dialog.TempOfferPath().empty());
    EXPECT_EQ(boxes_.TakeShown().at(0).text, L"Create file error");
    // The click itself is delivered; the refusal comes from the dialog, which has no files to work
    // with.
    ASSERT_TRUE(driver_.Click(Find(L"start_btn")));
    EXPECT_FALSE(dialog.IsRunning());
}

}  // namespace
}  // namespace tovelintest

namespace tovelintest {
namespace {

TEST_F(TovelinDialogTest, TheLogDrawsEachLineBelowTheLastAndKeepsTheEndInView) {
    CTovelinDlg& dialog = Open({});
    dialog.AppendLogText(L"准备升级\n", tovelin::kLogBlack);
    dialog.AppendLogText(L"Open device endpoint fail, rst 1.", tovelin::kLogRed);  // no break
    dialog.AppendLogText(L"then\n", tovelin::kLogBlack);
    driver_.Pump();

    // Finds the last draw command with exactly this text, or null if it was not drawn. The pointer
    // leads into the painter's own list, so results are used before the next Pump, which may paint
    // again.
    auto drawn = [&](const std::wstring& text) -> const PaintCommand* {
        const auto* painter = static_cast<const CRecordingPainter*>(dialog.GetPaintManager().GetPainter());
        const PaintCommand* found = nullptr;
        for (const PaintCommand& command : painter->Commands()) {
            if (command.kind == PaintCommand::Kind::DrawText && command.text == text) {
                found = &command;
            }
        }
        return found;
    };
    const RECT log = dialog.Log()->GetPos();
    const PaintCommand* first = drawn(L"准备升级");
    const PaintCommand* failure = drawn(L"Open device endpoint fail, rst 1.");
    const PaintCommand* then = drawn(L"then");
    ASSERT_TRUE(first && failure && then);
    EXPECT_GT(failure->rect.top, first->rect.top);
    EXPECT_EQ(then->rect.top, failure->rect.top) << "a run goes on where the last one ended";
    EXPECT_GT(then->rect.left, failure->rect.left);
    EXPECT_EQ(failure->color, tovelin::LogDisplayColour(tovelin::kLogRed));
    EXPECT_GE(first->rect.top, log.top);
    EXPECT_GT(first->rect.left, log.left);

    // The log is 165 pixels high (68 to 233), so forty more lines could fit only at about four
    // pixels each. The view has to scroll.
    for (int i = 0; i < 40; ++i) {
        dialog.AppendLogText(L"line " + std::to_wstring(i) + L"\n", tovelin::kLogBlack);
    }
    driver_.Pump();
    ASSERT_TRUE(drawn(L"line 39"));
    EXPECT_LE(drawn(L"line 39")->rect.bottom, log.bottom);
    EXPECT_FALSE(drawn(L"准备升级")) << "the first lines scrolled out of view";
}

}  // namespace
}  // namespace tovelintest
