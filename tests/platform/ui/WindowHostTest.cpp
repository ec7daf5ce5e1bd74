/*
 * Checks what the toolkit reports to an installed window host and in which order. The fixture
 * installs a host that turns nearly every call into a word, and the tests act on a window and
 * compare the words. Clearing the list between steps keeps the reports of one step out of the
 * next. The host has to be in place before the window is created and has to outlive it.
 */
#include "UiFixture.h"
#include "platform/ui/IWindowHost.h"
#include "platform/ui/WindowTable.h"

namespace platform::ui::test {
namespace {

// Records what the toolkit tells its host, one word per call.
class RecordingHost final : public IWindowHost {
public:
    std::vector<std::string> calls;
    bool refuseCreate = false;
    int invalidations = 0;

    bool OnCreate(HWND, const WindowState&) override {
        calls.push_back("create");
        return !refuseCreate;
    }
    void OnDestroy(HWND) override { calls.push_back("destroy"); }
    void OnShow(HWND, int, bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void OnPlace(HWND, const RECT&, bool moved, bool sized) override {
        // A change of both place and size gives the single word "movesize", and a call with
        // neither flag gives an empty word.
        calls.push_back(std::string(moved ? "move" : "") + (sized ? "size" : ""));
    }
    void OnTitle(HWND, std::wstring_view) override { calls.push_back("title"); }
    void OnOwner(HWND, HWND) override { calls.push_back("owner"); }
    void OnTopMost(HWND, bool topmost) override {
        calls.push_back(topmost ? "topmost" : "nottopmost");
    }
    void OnEnable(HWND, bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    // Counted apart: the paint manager invalidates as it sees fit.
    void OnInvalidate(HWND, const RECT&) override { ++invalidations; }
    void OnCapture(HWND, bool captured) override {
        calls.push_back(captured ? "capture" : "release");
    }
    void OnCursor(HWND, std::string_view name) override { calls.push_back(std::string(name)); }
    IPainter* PainterFor(HWND) override { return nullptr; }

    bool Saw(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class WindowHostTest : public UiFixture {
protected:
    WindowHostTest() { SetWindowHost(&host_); }
    ~WindowHostTest() override {
        // The base destructor also resets window_, but host_ is a member of this class and is gone
        // by then. The window therefore has to be destroyed here, while its host can still be
        // called.
        window_.reset();
        SetWindowHost(nullptr);
    }
    RecordingHost host_;
};

TEST_F(WindowHostTest, TheHostHearsOfEveryChangeToAWindow) {
    OpenWindow();
    const HWND hwnd = *window_;
    EXPECT_EQ(host_.calls.front(), "create");
    EXPECT_TRUE(host_.Saw("show"));

    host_.calls.clear();
    // This one call yields two words, "move" and then "topmost"; SWP_NOSIZE makes the zero width
    // and height meaningless.
    SetWindowPos(hwnd, HWND_TOPMOST, 5, 6, 0, 0, SWP_NOSIZE);
    // With SWP_NOMOVE and SWP_NOZORDER the zero position and the null handle are ignored, so
    // "size" is the one word expected.
    SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(hwnd, L"renamed");
    EnableWindow(hwnd, false);
    EnableWindow(hwnd, true);
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_SHOW);
    SetCursorName(hwnd, "pointer");
    // The whole list is compared, so an extra, missing or reordered report fails the test.
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{"move", "topmost", "size", "title", "disable", "enable",
                                        "hide", "show", "pointer"}));
    EXPECT_GT(host_.invalidations, 0);

    host_.calls.clear();
    ASSERT_TRUE(driver_.Click(Find(L"ok_btn")));
    // Saw ignores order and other reports, so whatever else the click causes does not matter here.
    EXPECT_TRUE(host_.Saw("capture"));
    EXPECT_TRUE(host_.Saw("release"));
    EXPECT_EQ(GetCapture(), nullptr);

    host_.calls.clear();
    DestroyWindow(hwnd);
    // Destroying a visible window is expected to give no "hide" beforehand.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"destroy"}));
}

TEST_F(WindowHostTest, AWindowTheHostCannotMakeFailsToCreate) {
    host_.refuseCreate = true;
    // A local window is used because OpenWindow discards the result of Create, which is what this
    // test needs. It is the sole window here, so the table of top-level windows must end up empty.
    TestWindow window;
    EXPECT_EQ(window.Create(nullptr, L"test window", WS_POPUP | WS_VISIBLE, 0), nullptr);
    EXPECT_EQ(window.GetHWND(), nullptr);
    EXPECT_TRUE(WindowTable::Instance().TopLevelWindows().empty());
    EXPECT_FALSE(host_.Saw("destroy")) << "nothing was made, so nothing is destroyed";
}

}  // namespace
}  // namespace platform::ui::test
