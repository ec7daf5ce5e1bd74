/*
 * The tests check what a window paints and how its messages are routed. Painting is observed
 * through a CRecordingPainter, whose command list is searched with FindCommand instead of looking
 * at pixels. Image sizes are checked with files built byte by byte in a temporary folder. The
 * routing tests use window classes defined here that hide themselves, count notifications through
 * message maps or pass a page's notes to a separate pump, and a close handler that can be switched
 * while the test runs.
 */
#include <algorithm>
#include <fstream>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/CRecordingPainter.h"
#include "platform/ui/CTabLayoutUI.h"
#include "tests/platform/base/TestFolder.h"

namespace platform::ui::test {
namespace {

using Kind = PaintCommand::Kind;

// There is no SetUp: a test that needs the fixture's window opens it itself, because several
// others build a window type of their own.
class PaintAndWindowHooksTest : public UiFixture {};

// Searches in paint order and returns the first command of that kind that the predicate accepts,
// or nullptr if there is none. The result points into the given vector, so it must not be used
// once that vector has changed.
const PaintCommand* FindCommand(const std::vector<PaintCommand>& commands, Kind kind,
                                const std::function<bool(const PaintCommand&)>& match) {
    for (const PaintCommand& command : commands) {
        if (command.kind == kind && match(command)) {
            return &command;
        }
    }
    return nullptr;
}

TEST_F(PaintAndWindowHooksTest, ThePainterRecordsBackgroundsTextsAndImages) {
    OpenWindow();
    // The cast relies on the test windows being set up with a recording painter. The commands are
    // read without a Pump here, as OpenWindow has already led to a paint.
    auto* painter = static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
    const std::vector<PaintCommand>& commands = painter->Commands();
    EXPECT_TRUE(FindCommand(commands, Kind::FillRect, [](const PaintCommand& c) {
        return c.rect == RECT{0, 0, 400, 300} && c.color == 0xFFFFFFFFu;
    }));
    const PaintCommand* title = FindCommand(
        commands, Kind::DrawText, [](const PaintCommand& c) { return c.text == L"Tips"; });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontSize, 14);
    // The predicate accepts any image, so this is the first one painted, and the checks below
    // expect it to be the close button's.
    const PaintCommand* image =
        FindCommand(commands, Kind::DrawImage, [](const PaintCommand&) { return true; });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->rect, Find(L"closebtn")->GetPos());
    // The source is the left half of an image that is 8 wide and 4 high, so the button shows one
    // of the two 4x4 pictures lying side by side.
    EXPECT_EQ(image->image.source, (RECT{0, 0, 4, 4}));
    // Searches for the file name within the recorded path, so the folder in front of it does not
    // matter.
    EXPECT_NE(image->image.file.find(L"thumb_8x4.png"), std::wstring::npos);
    const TImageInfo* info = window_->GetPaintManager().GetImageEx(L"common/thumb_8x4.png");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nX, 8);
    EXPECT_EQ(info->nY, 4);
    EXPECT_EQ(window_->GetPaintManager().GetImageEx(L"common/missing.png"), nullptr);

    // Hidden pages are not painted.
    EXPECT_FALSE(FindCommand(commands, Kind::DrawText,
                             [](const PaintCommand& c) { return c.text == L"first"; }));
}

// An image's size is read from its own bytes, wherever the file gives it: a PNG at once, a JPEG
// after however much metadata comes before its frame.
TEST_F(PaintAndWindowHooksTest, AnImagesSizeIsReadWhereverItsFileGivesIt) {
    // Writes just the start of a PNG. Width and height follow the IHDR tag as four bytes each,
    // highest byte first, so a width of 8 becomes 0, 0, 0, 8. The rest is zero filling without
    // checksum or image data, so a reader that wants a complete file would fail these cases.
    auto png = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                   'I', 'H', 'D', 'R'};
        for (uint32_t value : {width, height}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes.push_back(static_cast<uint8_t>(value >> shift));
            }
        }
        bytes.resize(64, 0);
        return bytes;
    };
    // A JPEG whose frame header follows metadataBytes of application segments.
    auto jpeg = [](size_t metadataBytes, uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes{0xFF, 0xD8};
        // A segment's length field has 16 bits, so longer metadata is split into pieces of at most
        // 60000 bytes: 300000 gives five segments. For 20000 the stored length is 20002, written
        // as 0x4E and 0x22.
        while (metadataBytes > 0) {
            const size_t payload = std::min<size_t>(metadataBytes, 60000);
            metadataBytes -= payload;
            const size_t length = payload + 2;  // a segment's length counts its own two bytes
            bytes.insert(bytes.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8),
                                       static_cast<uint8_t>(length)});
            bytes.resize(bytes.size() + payload, 0x20);
        }
        // Height comes before width in this header, the reverse of the PNG order. The JPEG cases
        // use unequal sides where a size is expected, so a reader that swaps the two is noticed.
        const uint8_t frame[] = {0xFF, 0xC0, 0, 17, 8, static_cast<uint8_t>(height >> 8),
                                 static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(width), 3};
        bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
        bytes.resize(bytes.size() + 64, 0);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height;  // 0: no image
    };
    // Between 20000 and 300000 bytes of metadata lies a limit past which the reader gives up and
    // reports no image. The last case has an image's extension but plain text inside, so the name
    // alone must not be enough.
    const Case cases[] = {
        {"small.png", png(8, 4), 8, 4},
        {"plain.jpg", jpeg(16, 640, 480), 640, 480},
        {"metadata.jpg", jpeg(20000, 1500, 960), 1500, 960},
        {"metadata_past_the_limit.jpg", jpeg(300000, 10, 10), 0, 0},
        {"text.png", std::vector<uint8_t>(5000, 'x'), 0, 0},
    };
    TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.Path() / c.name;
        // Binary mode keeps the 0x0A bytes from being expanded on Windows. The stream is a
        // temporary, so it is flushed and closed at the end of the statement, before the manager
        // opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        CPaintManagerUI manager;  // an image cache of its own
        const TImageInfo* info = manager.GetImageEx(file.wstring());
        if (c.width == 0) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->nX, c.width);
        EXPECT_EQ(info->nY, c.height);
    }
}

// A window that its initialisation hides (the main window stays hidden until the devices are
// listed) draws no frame for nobody; shown, it paints its whole area.
class HiddenAtInitWindow : public TestWindow {
public:
    // windowinit comes with the first paint, so the window is hidden while that paint is under
    // way. The base class is called afterwards so that the note is still recorded.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == DUI_MSGTYPE_WINDOWINIT) {
            ShowWindow(false);
        }
        TestWindow::Notify(msg);
    }
};

TEST_F(PaintAndWindowHooksTest, AWindowHiddenByItsInitialisationPaintsOnceShown) {
    HiddenAtInitWindow window;
    // WS_VISIBLE is needed here: without it the window would never reach the first paint that
    // sends windowinit, and nothing would hide it.
    ASSERT_NE(window.Create(nullptr, L"hidden at init", WS_POPUP | WS_VISIBLE, 0), nullptr);
    driver_.Pump();
    CPaintManagerUI& pm = window.GetPaintManager();
    auto* painter = static_cast<CRecordingPainter*>(pm.GetPainter());
    // Asserted first, because a frame count of 0 would also be seen if the window had not been
    // initialised at all.
    ASSERT_TRUE(pm.IsWindowInitSent());
    EXPECT_EQ(painter->FrameCount(), 0);
    window.ShowWindow(true);
    driver_.Pump();
    EXPECT_EQ(painter->FrameCount(), 1);
    EXPECT_TRUE(FindCommand(painter->Commands(), Kind::FillRect, [](const PaintCommand& c) {
        return c.rect == RECT{0, 0, 400, 300};
    })) << "the whole window";
}

class MappedWindow : public TestWindow {
public:
    // An empty name in a map entry matches any sender, while a name limits the entry to that
    // control. The address of rowPage can be registered here although the member is declared
    // further down, since members are constructed before the constructor's body runs.
    MappedWindow() {
        AddMessageMap({{DUI_MSGTYPE_CLICK, L"ok_btn", [this](TNotifyUI&) { okClicks++; }},
                       {DUI_MSGTYPE_SELECTCHANGED, L"", [this](TNotifyUI&) { selections++; }}});
        AddVirtualWnd(L"rowpage", &rowPage);
    }
    // Becomes true when the call happens and windowinit has not been sent yet, so one flag checks
    // both that it ran and when.
    void InitWindow() override { initWindowRan = !GetPaintManager().IsWindowInitSent(); }

    // Receives the notifications of the controls that belong to the virtual window and keeps the
    // senders' names. Its empty name entry takes a click from any of them.
    struct RowPage : CNotifyPump {
        RowPage() {
            AddMessageMap({{DUI_MSGTYPE_CLICK, L"",
                            [this](TNotifyUI& msg) { clicks.push_back(msg.pSender->GetName()); }}});
        }
        std::vector<std::wstring> clicks;
    } rowPage;
    int okClicks = 0;
    int selections = 0;
    bool initWindowRan = false;
};

TEST_F(PaintAndWindowHooksTest, MessageMapsAndVirtualWindowsRouteNotifications) {
    MappedWindow window;
    ASSERT_NE(window.Create(nullptr, L"mapped", WS_POPUP | WS_VISIBLE, 0), nullptr);
    driver_.Pump();
    EXPECT_TRUE(window.initWindowRan) << "InitWindow runs inside Create, before windowinit";
    CPaintManagerUI& pm = window.GetPaintManager();
    driver_.Click(pm.FindControl(L"ok_btn"));
    driver_.Click(pm.FindControl(L"tab_b"));
    EXPECT_EQ(window.okClicks, 1);
    EXPECT_EQ(window.selections, 2) << "the cleared and the selected option";
    // A click inside the virtual window goes to its pump, not the window's map.
    static_cast<CTabLayoutUI*>(pm.FindControl(L"pages")->GetInterface(DUI_CTR_TABLAYOUT))
        ->SelectItem(1);
    // Lets the window settle on the new page, so that the button has its place before the driver
    // aims at it.
    driver_.Pump();
    driver_.Click(pm.FindControl(L"macro_2_btn"));
    EXPECT_EQ(window.rowPage.clicks, (std::vector<std::wstring>{L"macro_2_btn"}));
    EXPECT_EQ(window.okClicks, 1);
}

TEST_F(PaintAndWindowHooksTest, HandledFlagStopsTheDefaultAndSystemCommandsWork) {
    OpenWindow();
    // The handle is copied because the test goes on asking about it after the window has been
    // closed.
    const HWND hwnd = *window_;
    bool keepOpen = true;
    // Setting handled keeps WM_CLOSE from reaching the default, which would destroy the window.
    // keepOpen is captured by reference, so changing it later alters what this same handler does.
    window_->onCustomMessage = [&](UINT msg, WPARAM, LPARAM, BOOL& handled) -> LRESULT {
        if (msg == WM_CLOSE && keepOpen) {
            handled = TRUE;  // as a main window that hides to the tray instead
            ShowWindow(*window_, SW_HIDE);
        }
        return 0;
    };
    // Pump runs before the checks so that a close waiting in the queue has been dealt with.
    window_->Close(0);
    driver_.Pump();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));

    // The handler has just hidden the window, so it is shown again before its size states are
    // tested. Each command starts from the state left by the one before, and the restore therefore
    // goes from maximised to normal.
    ShowWindow(hwnd, SW_SHOW);
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(hwnd));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(hwnd) || IsIconic(hwnd));

    // With the flag off the handler leaves WM_CLOSE alone, and the close command ends in the
    // window being destroyed.
    keepOpen = false;
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PaintAndWindowHooksTest, SubControlsAreFoundInsideTheirContainerOnly) {
    OpenWindow();
    CPaintManagerUI& pm = window_->GetPaintManager();
    CControlUI* pageB = Find(L"page_b");
    CControlUI* pageA = Find(L"page_a");
    // page_b is not the page on show here, yet its controls are found: the search follows the
    // control tree and not what is visible. The same name under page_a gives nullptr.
    EXPECT_EQ(pm.FindSubControlByName(pageB, L"macro_2_label"), Find(L"macro_2_label"));
    EXPECT_EQ(pm.FindSubControlByName(pageA, L"macro_2_label"), nullptr);
    // The index counts from zero among the matches, so 1 is the second row of that class.
    EXPECT_EQ(pm.FindSubControlByClass(pageB, L"ListLabelElementUI", 1), Find(L"macro_1"));
    EXPECT_EQ(pm.FindSubControlsByClass(pageB, L"ListLabelElementUI").size(), 4u);
    EXPECT_EQ(pm.FindControl(L"no_such_control"), nullptr);
    // A control found by point is the topmost one there.
    const RECT ok = Find(L"ok_btn")->GetPos();
    EXPECT_EQ(pm.FindControl(POINT{ok.left + 1, ok.top + 1}), Find(L"ok_btn"));
}

}  // namespace
}  // namespace platform::ui::test
