// The colour palette window: the palette file's first copy and exact text after a change, the
// edits' limits, the collect slots, a damaged file, and the colour OK returns.

#include <json/reader.h>
#include <json/writer.h>

#include <sstream>

#include "ShellWindowsFixture.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CEditUI.h"

namespace shell_test {
namespace {

#include "PaletteFileText.inc"

// A failed parse is not reported here, so callers check the shape of the value where that matters.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    reader.parse(text, value);
    return value;
}

class ColorSelectWndTest : public ShellWindowsFixture {
protected:
    // Done in the constructor so that it precedes each test body, including the tests that create
    // their own window or none.
    ColorSelectWndTest() { ShipDefault("color_option_info.config"); }

    // Opened as the main window opens it, then initialised.
    CColorSelectWnd& Open(uint32_t colour) {
        window_.Create(nullptr, L"PalletDialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 572);
        window_.SetDpi(96);
        window_.SetColour(colour);
        window_.Enable7Color(false);
        driver_.Pump();
        return window_;
    }

    CPaintManagerUI& Pm() { return window_.GetPaintManager(); }

    // Clears the edit, types, then takes the focus away; the tests check the colour after that
    // last step. With an empty text the edit is simply left cleared. A failed ASSERT returns from
    // this helper but does not stop the calling test.
    void SetEdit(const wchar_t* name, const wchar_t* text) {
        CControlUI* edit = Find(Pm(), name);
        ASSERT_NE(edit, nullptr);
        edit->SetText(L"");
        ASSERT_TRUE(driver_.Type(edit, text));
        driver_.LeaveFocus(Pm());
    }

    std::string PaletteFile() const { return ReadBytes(UserData("color_option_info.config")); }

    CColorSelectWnd window_;
};

TEST_F(ColorSelectWndTest, FirstOpeningCopiesTheDefaultsAndShowsThem) {
    Open(0xFF112233);
    const Json::Value stored = Parse(PaletteFile());
    const Json::Value shipped =
        Parse(ReadBytes(std::filesystem::path(ONDREL_DEFAULT_DATA_DIR) / "color_option_info.config"));
    // Without this check two texts that both failed to parse could compare equal below.
    ASSERT_TRUE(shipped.isObject());
    EXPECT_EQ(stored, shipped);
    EXPECT_EQ(Find(Pm(), L"color_option_0")->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Find(Pm(), L"color_option_19")->GetBkColor(), 0xFFB060FFu);
    EXPECT_EQ(window_.GetCollectIndex(), -1);
    EXPECT_EQ(window_.GetOptionIndex(), 4);
    // The edits show the components in decimal: in 0xFF112233 red is 0x11, or 17, and blue is
    // 0x33, or 51.
    EXPECT_EQ(Find(Pm(), L"color_edit_r")->GetText(), L"17");
    EXPECT_EQ(Find(Pm(), L"color_edit_b")->GetText(), L"51");
}

TEST_F(ColorSelectWndTest, AnEmptySlotTakesTheTypedColourAndTheFileIsExact) {
    Open(0xFF112233);
    const std::string copied = PaletteFile();
    ASSERT_TRUE(driver_.Click(Find(Pm(), L"collect_color_option_3")));
    EXPECT_EQ(PaletteFile(), copied) << "choosing an empty slot writes nothing";

    // 300 is above a component's range and is cut to 255, which is 0xFF. It replaces the 0x11 of
    // 0xFF112233, giving 0xFFFF2233; green and blue keep their values.
    SetEdit(L"color_edit_r", L"300");
    EXPECT_EQ(Find(Pm(), L"color_edit_r")->GetText(), L"255");
    EXPECT_EQ(window_.GetColour(), 0xFFFF2233u);
    CControlUI* slot = Find(Pm(), L"collect_color_option_3");
    EXPECT_EQ(slot->GetBkColor(), 0xFFFF2233u);
    // The user data "1" marks a collect slot as filled; the file stores the same mark under
    // "UserData".
    EXPECT_EQ(slot->GetUserData(), L"1");
    // Compared as raw text, not as parsed JSON, so key order and white space count too.
    EXPECT_EQ(PaletteFile(), std::string(kPaletteAfterSlot3));
}

TEST_F(ColorSelectWndTest, AnEmptyEditCountsAsZeroForItsComponentOnly) {
    Open(0xFF112233);
    SetEdit(L"color_edit_g", L"");
    EXPECT_EQ(Find(Pm(), L"color_edit_g")->GetText(), L"0");
    // Green 0x22 becomes 0 while red 0x11 and blue 0x33 stay, so 0xFF112233 turns into 0xFF110033.
    EXPECT_EQ(window_.GetColour(), 0xFF110033u);
    EXPECT_EQ(Find(Pm(), L"color_show_btn")->GetBkColor(), 0xFF110033u);
}

TEST_F(ColorSelectWndTest, StoredCollectColoursAreReadBackAndNoSlotIsChosen) {
    // Starting from the shipped document keeps the rest of the palette valid, so the first slot
    // and the stored selection are the changes under test.
    Json::Value document = Parse(ReadBytes(std::filesystem::path(ONDREL_DEFAULT_DATA_DIR) / "color_option_info.config"));
    document["coloroptioninfo"]["palletDialogcollectcoloroption"][0]["color"] = "FF0099FF";
    document["coloroptioninfo"]["palletDialogcollectcoloroption"][0]["UserData"] = "1";
    // A stored selection of slot 0 must not be taken up on opening: the collect index is still
    // expected to be -1.
    document["coloroptioninfo"]["palletDialogcollectcoloroption_selectitem"] = 0;
    WriteUserData("color_option_info.config", Json::StyledWriter().write(document));
    Open(0xFF000000);
    EXPECT_EQ(Find(Pm(), L"collect_color_option_0")->GetBkColor(), 0xFF0099FFu);
    EXPECT_EQ(Find(Pm(), L"collect_color_option_1")->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(window_.GetCollectIndex(), -1);

    // A filled slot shows its colour without changing the colour being edited.
    ASSERT_TRUE(driver_.Click(Find(Pm(), L"collect_color_option_0")));
    EXPECT_EQ(Find(Pm(), L"color_show_btn")->GetBkColor(), 0xFF0099FFu);
    EXPECT_EQ(Find(Pm(), L"color_edit_b")->GetText(), L"255");
    EXPECT_EQ(window_.GetColour(), 0xFF000000u);
}

TEST_F(ColorSelectWndTest, ADamagedFileShowsTheDefaultsAndIsRewrittenOnlyByTheNextChange) {
    // The three texts fail at different depths: not JSON at all, JSON whose section is a number,
    // and a proper section whose colour entries are unusable.
    for (const char* damaged : {"{ not json", "{\"coloroptioninfo\": 7}",
                                "{\"coloroptioninfo\": {\"palletDialogcoloroption\": [{\"color\": \"ZZ\"}, 5]}}"}) {
        SCOPED_TRACE(damaged);
        WriteUserData("color_option_info.config", damaged);
        // A window of its own for each text, created after the file is written, so that no state
        // carries over from the round before.
        CColorSelectWnd window;
        window.Create(nullptr, L"PalletDialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 800, 572);
        driver_.Pump();
        CPaintManagerUI& pm = window.GetPaintManager();
        EXPECT_EQ(Find(pm, L"color_option_1")->GetBkColor(), 0xFFFF8000u);
        // Opening alone must leave the damaged bytes as they were.
        EXPECT_EQ(PaletteFile(), damaged);

        ASSERT_TRUE(driver_.Click(Find(pm, L"color_option_2")));
        const Json::Value stored = Parse(PaletteFile());
        // The click rewrites the file as a readable document: it holds the chosen index and, for
        // that option, the default colour rather than anything from the damaged entries.
        EXPECT_EQ(stored["coloroptioninfo"]["palletDialogcoloroption_selectitem"], 2);
        EXPECT_EQ(stored["coloroptioninfo"]["palletDialogcoloroption"][2]["color"], "FFFFFF00");
        // Closed and pumped before the local window goes out of scope, so the closing messages are
        // handled while it still exists.
        window.Close(0);
        driver_.Pump();
    }
}

TEST_F(ColorSelectWndTest, OkReturnsThePreviewColourAlsoWithTheSevenColourImage) {
    Open(0xFF112233);
    window_.Enable7Color(true);
    window_.Set7Color(true);
    EXPECT_EQ(Find(Pm(), L"color_show_btn")->GetBkImage(), L"common/base1.png");
    // ShowModal does not return until the window is closed, so the click has to be arranged
    // beforehand and is made from inside the modal loop.
    MessageQueue::Instance().SetIdleHandler([this] {
        return driver_.Click(Find(Pm(), L"okbtn"));
    });
    EXPECT_EQ(window_.ShowModal(), 1u);
    EXPECT_EQ(window_.GetColour(), 0xFF112233u);
}

TEST_F(ColorSelectWndTest, ClosingLeavesTheColourAndReturnsZero) {
    Open(0xFF112233);
    MessageQueue::Instance().SetIdleHandler([this] {
        return driver_.Click(Find(Pm(), L"laterbtn"));
    });
    // 0 tells the caller that the window was closed without OK; the OK test expects 1.
    EXPECT_EQ(window_.ShowModal(), 0u);
    EXPECT_EQ(window_.GetColour(), 0xFF112233u);
}

}  // namespace
}  // namespace shell_test

#include "ondrel/shell/SubWindowOpeners.h"

namespace shell_test {
namespace {

TEST_F(ColorSelectWndTest, TheResetDeletesThePaletteFileAndAMissingOneIsFine) {
    WriteUserData("color_option_info.config", "{}");
    // A second file in the same folder shows that the reset removes the palette alone.
    WriteUserData("main.ini", "[SKINIMAGE]\r\n");
    DeleteColorPaletteFile();
    EXPECT_FALSE(std::filesystem::exists(UserData("color_option_info.config")));
    EXPECT_TRUE(std::filesystem::exists(UserData("main.ini")));
    DeleteColorPaletteFile();
    EXPECT_FALSE(std::filesystem::exists(UserData("color_option_info.config")));
}

}  // namespace
}  // namespace shell_test
