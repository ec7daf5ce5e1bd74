/*
 * Checks the display layer on real output: pixels read back from a private X server and from an
 * off-screen cairo surface. The fixture starts the server, then Open() runs ui_showlayout on it
 * and reads the window id and the control boxes from the program's printed lines. Tests then move
 * the pointer and type with xdotool, and watch two things: screen colours at places taken from
 * those boxes, and the notes the program prints. Drawing happens in another process, so a change
 * is waited for before anything is concluded from it. The CairoPainter tests at the end need no
 * server and call the painter directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "XSession.h"
#include "platform/ui/TFontInfo.h"
#include "platform/ui/display/CairoPainter.h"

// Fontconfig, pango, GTK and the bus libraries keep process-lifetime caches that the leak
// checker would report.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its exact name, hence the C linkage. Each "leak:" entry
    // ends with a newline, and a leak is ignored when the text after the colon matches part of a
    // name in its allocation stack.
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libpango\n"
           "leak:libcairo\nleak:libharfbuzz\nleak:libdbus\nleak:libgtk\nleak:libgdk\n"
           "leak:libayatana\nleak:libdbusmenu\n";
}

namespace platform::ui::test {
namespace {

// Used for the wait until the window line is printed; the waits after it use kReactMs.
constexpr int kStartMs = 60000;  // a loaded machine may take long to start a GTK program
constexpr int kReactMs = 20000;

// Compares the three low bytes one by one and ignores bits 24 to 31, so an alpha byte makes no
// difference. With the default tolerance 0x2060A0 matches 0x2566A0 (differences 5, 6 and 0), while
// a difference of 7 in one channel is enough to fail.
bool Near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int shift = 0; shift < 24; shift += 8) {
        // Both bytes become int before the subtraction; as unsigned values a negative difference
        // would wrap to a huge number.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

// A control's edges in pixels from the window's top left corner. The loops in the tests treat
// right and bottom as the first column and row outside the box.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

// The gallery layout in ui_showlayout on a private X server, with the window's place and the
// place of every named control as the program reports them.
class RealWindowTest : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the tests can use x_
    // without checking it.
    void SetUp() override {
        if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty()) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup installs them)";
        }
        x_ = std::make_unique<XSession>();
        ASSERT_TRUE(x_->IsRunning()) << "Xvfb did not start";
    }

    // Has to come first in a test: it fills windowId_, the window's place and size, and controls_,
    // on which the helpers below depend. The extra arguments are placed after the fixed ones.
    void Open(std::vector<std::string> extraArgs = {}, const std::string& layout = "gallery.xml") {
        std::vector<std::string> args{ONDREL_TEST_DATA_DIR "/ui/display", layout,
                                      "--print-notes", "--print-layout"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        // DISPLAY sends the program to the private server instead of the user's screen. The
        // ASAN_OPTIONS value turns leak detection off in the child when it is built with
        // AddressSanitizer.
        program_ = std::make_unique<ChildProcess>(
            UI_SHOWLAYOUT_PATH, args,
            std::map<std::string, std::string>{{"DISPLAY", x_->DisplayName()},
                                               {"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_TRUE(program_->IsStarted());
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        const auto window = program_->WaitForLine(
            [](const std::string& line) { return line.rfind("window ", 0) == 0; }, kStartMs);
        ASSERT_TRUE(window) << "no window was shown\n" << program_->Describe();
        // Skips the seven characters of "window "; the id after it is read as hexadecimal.
        std::istringstream in(window->substr(7));
        in >> std::hex >> windowId_;
        // The control lines are read from Lines() below, so the end marker must have arrived first
        // or some boxes could be missing.
        ASSERT_TRUE(program_->WaitForLine([](const std::string& l) { return l == "layout end"; },
                                          kReactMs));
        for (const std::string& line : program_->Lines()) {
            // For example "control btn 10 20 90 44" gives the name btn and the box 10, 20, 90, 44.
            // The name is read up to the next blank, and a repeated name keeps its last box.
            if (line.rfind("control ", 0) == 0) {
                std::istringstream fields(line.substr(8));
                std::string name;
                Box box;
                fields >> name >> box.left >> box.top >> box.right >> box.bottom;
                controls_[name] = box;
            }
        }
        // Taken once: the helpers add this origin to client coordinates, so they rely on the
        // window staying where it is.
        ASSERT_TRUE(x_->Geometry(windowId_, &windowX_, &windowY_, &width_, &height_));
    }

    // Screen pixel at a point of the window's client area.
    uint32_t At(int x, int y) { return x_->Pixel(windowX_ + x, windowY_ + y); }
    // The default point lies three pixels in from the top left corner. An unknown name makes at()
    // throw, which gtest reports as a failure of the test.
    uint32_t AtControl(const std::string& name, int dx = 3, int dy = 3) {
        const Box& box = controls_.at(name);
        return At(box.left + dx, box.top + dy);
    }
    // The pixel is read afresh on every try, as the lambda calls AtControl itself.
    bool WaitForColour(const std::string& name, uint32_t colour) {
        return x_->WaitUntil([&] { return Near(AtControl(name), colour); }, kReactMs);
    }
    // Takes client coordinates; negative values or values past width_ and height_ put the pointer
    // outside the window. With --sync xdotool returns after the pointer has moved, so a button
    // press that follows happens at the new place.
    bool MouseTo(int x, int y) {
        return x_->XDoTool({"mousemove", "--sync", std::to_string(windowX_ + x),
                            std::to_string(windowY_ + y)});
    }
    // The whole line must be equal, including the trailing blank of notes such as "note setfocus
    // edit ".
    bool WaitForNote(const std::string& note) {
        return program_->WaitForLine([&](const std::string& line) { return line == note; },
                                     kReactMs)
            .has_value();
    }

    // Members are destroyed in reverse order, so program_ goes before the server it is connected
    // to. Keep x_ declared first.
    std::unique_ptr<XSession> x_;
    std::unique_ptr<ChildProcess> program_;
    unsigned long windowId_ = 0;
    int windowX_ = 0, windowY_ = 0, width_ = 0, height_ = 0;
    // Nothing is inserted after Open(), so the tests may hold references to its boxes.
    std::map<std::string, Box> controls_;
};

TEST_F(RealWindowTest, EveryControlKindShowsItsColoursWhereTheLayoutPutsIt) {
    Open();
    EXPECT_EQ(width_, 400);
    EXPECT_EQ(height_, 300);
    struct Probe {
        std::string name;
        int dx, dy;
        uint32_t colour;
    };
    // The progress bar is probed twice: the different colours at x offsets 3 and 77 show that it
    // is filled at the left and not yet at the right.
    const Probe probes[] = {
        {"caption", 3, 3, 0x1D2027}, {"btn", 3, 3, 0x2060A0},  {"opt", 3, 3, 0x505050},
        {"lbl", 3, 3, 0x3DDC84},     {"prog", 3, 3, 0xFFB020}, {"prog", 77, 3, 0x363C48},
        {"ctl", 3, 3, 0xFF5A5F},     {"edit", 3, 3, 0x262A33}, {"cmb", 3, 3, 0x5A6170},
        {"row0", 3, 3, 0xFF00FF},    {"scripts", 1, 1, 0x000000}, {"rich", 3, 3, 0x0000A0},
    };
    for (const Probe& probe : probes) {
        // Checked first because AtControl would throw for a name the program did not report.
        ASSERT_TRUE(controls_.count(probe.name)) << probe.name;
        EXPECT_TRUE(x_->WaitUntil([&] { return Near(AtControl(probe.name, probe.dx, probe.dy),
                                                    probe.colour); },
                                  kReactMs))
            << probe.name << " shows " << std::hex << AtControl(probe.name, probe.dx, probe.dy)
            << " instead of " << probe.colour;
    }
}

TEST_F(RealWindowTest, AButtonTurnsHotAndPushedUnderThePointerAndItsClickReachesTheNotifier) {
    Open();
    // Seeing the normal colour first makes sure the button has been drawn, so the changes that
    // follow come from the pointer.
    ASSERT_TRUE(WaitForColour("btn", 0x2060A0));
    const Box& btn = controls_.at("btn");
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    EXPECT_TRUE(WaitForColour("btn", 0x40A0E0)) << "hot";
    ASSERT_TRUE(x_->XDoTool({"mousedown", "1"}));
    EXPECT_TRUE(WaitForColour("btn", 0x103050)) << "pushed";
    ASSERT_TRUE(x_->XDoTool({"mouseup", "1"}));
    EXPECT_TRUE(WaitForNote("note click btn Go"));
    // The pointer still rests on the button after the release, so it goes back to the hot colour
    // and not to the normal one.
    EXPECT_TRUE(WaitForColour("btn", 0x40A0E0)) << "hot again after the click";

    const Box& opt = controls_.at("opt");
    ASSERT_TRUE(MouseTo(opt.CentreX(), opt.CentreY()));
    ASSERT_TRUE(x_->XDoTool({"click", "1"}));
    EXPECT_TRUE(WaitForColour("opt", 0x00B4D8)) << "selected";
}

TEST_F(RealWindowTest, TextTypedIntoAnEditArrivesThroughTheInputMethodAndPasteReplacesASelection) {
    Open();
    const Box& edit = controls_.at("edit");
    ASSERT_TRUE(MouseTo(edit.CentreX(), edit.CentreY()));
    ASSERT_TRUE(x_->XDoTool({"click", "1"}));
    // Keys typed before the edit has the focus could be lost, so the note is waited for.
    ASSERT_TRUE(WaitForNote("note setfocus edit "));
    ASSERT_TRUE(x_->XDoTool({"type", "--delay", "30", "ab1"}));
    EXPECT_TRUE(WaitForNote("note textchanged edit ab1"));
    // Copy all, type two more, select them with Shift and paste over them.
    ASSERT_TRUE(x_->XDoTool({"key", "--delay", "30", "ctrl+a", "ctrl+c", "End", "x", "y",
                             "shift+Left", "shift+Left", "ctrl+v"}));
    // Traced: "ab1" is copied, End drops the selection, x and y make "ab1xy", two shift+Left
    // select "xy", and the paste puts "ab1" in its place.
    EXPECT_TRUE(WaitForNote("note textchanged edit ab1ab1"));
    // The text is drawn in the edit's text colour.
    EXPECT_TRUE(x_->WaitUntil(
        [&] {
            // Looks for one matching pixel in the first 40 columns. The wide tolerance of 40
            // allows for smoothed glyph edges, which mix the text colour with the background.
            for (int x = edit.left; x < edit.left + 40; ++x) {
                for (int y = edit.top; y < edit.bottom; ++y) {
                    if (Near(At(x, y), 0xE7E9EE, 40)) {
                        return true;
                    }
                }
            }
            return false;
        },
        kReactMs));
}

TEST_F(RealWindowTest, AListDrawsNothingOutsideItsBoxBeforeOrAfterScrolling) {
    Open();
    const Box& list = controls_.at("list");
    // Without a row that reaches past the box there would be nothing to clip, and the checks below
    // would pass for no reason.
    ASSERT_GT(controls_.at("row4").bottom, list.bottom) << "rows must reach past the box";
    // Rows are magenta and cyan, the last one yellow.
    auto rowColourBelow = [&] {
        // Starts at list.bottom, the first line outside the box, and samples every fourth column
        // of four lines.
        for (int y = list.bottom; y < list.bottom + 4; ++y) {
            for (int x = list.left; x < list.right; x += 4) {
                const uint32_t pixel = At(x, y);
                if (Near(pixel, 0xFF00FF) || Near(pixel, 0x00FFFF) || Near(pixel, 0xFFFF00)) {
                    return true;
                }
            }
        }
        return false;
    };
    // The rows must be on screen before the check for stray colours; on an undrawn window it would
    // pass without proving anything.
    ASSERT_TRUE(WaitForColour("row0", 0xFF00FF));
    EXPECT_FALSE(rowColourBelow());
    ASSERT_TRUE(MouseTo(list.CentreX(), list.CentreY()));
    // Button 5 is the wheel turned down, here fifteen notches.
    ASSERT_TRUE(x_->XDoTool({"click", "--repeat", "15", "5"}));
    // Scrolled to the end: the last row shows at the bottom of the box.
    EXPECT_TRUE(x_->WaitUntil([&] { return Near(At(list.left + 3, list.bottom - 3), 0xFFFF00); },
                              kReactMs));
    // Read after the last row has appeared, so it looks at the scrolled list and not at the first
    // drawing.
    EXPECT_FALSE(rowColourBelow());
}

TEST_F(RealWindowTest, ThePaletteShowsItsFieldAndBarAndTheListThumbDragsTheRows) {
    Open();
    // Field: cyan halfway across at the top, white at its bottom; bar: black at its left.
    struct Probe {
        int dx, dy;
        uint32_t colour;
    };
    // Offsets from the palette's top left corner. These are compared with a tolerance of 24, as
    // neighbouring pixels of a gradient differ slightly.
    const Probe palette[] = {{40, 2, 0x00FFFF}, {40, 49, 0xFFFFFF}, {2, 55, 0x000000}};
    for (const Probe& probe : palette) {
        EXPECT_TRUE(x_->WaitUntil(
            [&] { return Near(AtControl("pal", probe.dx, probe.dy), probe.colour, 24); },
            kReactMs))
            << probe.dx << "," << probe.dy << " shows " << std::hex
            << AtControl("pal", probe.dx, probe.dy) << " instead of " << probe.colour;
    }

    // The list's bar (no skin image: the plain thumb colour) at its right, over the rows.
    const Box& list = controls_.at("list");
    const uint32_t thumbColour = 0x808890;
    // Proves that the thumb is at the top right before the press below, which must hit it to begin
    // a drag.
    ASSERT_TRUE(x_->WaitUntil([&] { return Near(At(list.right - 4, list.top + 3), thumbColour); },
                              kReactMs))
        << std::hex << At(list.right - 4, list.top + 3);
    ASSERT_TRUE(MouseTo(list.right - 4, list.top + 6));
    ASSERT_TRUE(x_->XDoTool({"mousedown", "1"}));
    // The first step stays within the list's top part, the second goes 40 pixels past its bottom,
    // so the scroll position has to stop at the end of the range.
    ASSERT_TRUE(MouseTo(list.right - 4, list.top + 30));
    ASSERT_TRUE(MouseTo(list.right - 4, list.bottom + 40));
    ASSERT_TRUE(x_->XDoTool({"mouseup", "1"}));
    // Dragged to the end: the last row shows at the bottom of the box, the thumb with it.
    EXPECT_TRUE(x_->WaitUntil([&] { return Near(At(list.left + 3, list.bottom - 3), 0xFFFF00); },
                              kReactMs));
    EXPECT_TRUE(Near(At(list.right - 4, list.bottom - 3), thumbColour));
}

TEST_F(RealWindowTest, At144DpiTheWindowIsOneAndAHalfTimesAsLargeWithTheTwoTimesImages) {
    // 144 / 96 is 1.5, so 400 x 300 becomes 600 x 450. The 3 pixel probe offset is not scaled; the
    // reported boxes are used as device pixels.
    Open({"--dpi", "144"});
    EXPECT_EQ(width_, 600);
    EXPECT_EQ(height_, 450);
    // This colour differs from the 0x2060A0 seen at the default scale, which is how the test tells
    // the two image files apart.
    EXPECT_TRUE(WaitForColour("btn", 0xC06020)) << "the @2x file of the button";
    EXPECT_TRUE(WaitForColour("lbl", 0x3DDC84));
}

TEST_F(RealWindowTest, ChineseAndThaiTextIsDrawnWithInstalledGlyphs) {
    Open();
    const Box& label = controls_.at("scripts");
    int lit = 0;
    ASSERT_TRUE(x_->WaitUntil(
        [&] {
            // Reset on each try; otherwise a few stray pixels would add up over repeated tries
            // until they passed the limit of 20.
            lit = 0;
            for (int y = label.top; y < label.bottom; y += 1) {
                for (int x = label.left; x < label.right; x += 2) {
                    lit += Near(At(x, y), 0xFFFFFF, 60) ? 1 : 0;
                }
            }
            return lit > 20;
        },
        kReactMs))
        << "no text drawn";
}

// A drag holds the pointer for the control it began on: moves and the button-up outside the
// window still reach it.
TEST_F(RealWindowTest, ADragOutOfTheWindowKeepsReachingTheSliderUntilItsButtonUp) {
    Open({}, "pointer.xml");
    const Box& slider = controls_.at("sld");
    const int y = slider.CentreY();
    struct Drag {
        int outsideX;
        std::string value;
    };
    // One drag ends right of the window and must give 100, the other left of it and must give 0.
    // Both start at the slider's centre.
    const Drag drags[] = {{width_ + 60, "value sld 100"}, {-60, "value sld 0"}};
    for (const Drag& drag : drags) {
        ASSERT_TRUE(MouseTo(slider.CentreX(), y));
        ASSERT_TRUE(x_->XDoTool({"mousedown", "1"}));
        ASSERT_TRUE(MouseTo(drag.outsideX, y));
        ASSERT_TRUE(WaitForNote("note movevaluechanged sld ")) << drag.value;
        ASSERT_TRUE(WaitForNote(drag.value)) << "the moves outside the window";
        ASSERT_TRUE(x_->XDoTool({"mouseup", "1"}));
        // Awaited before the next drag, so that its press does not overlap with this release.
        ASSERT_TRUE(WaitForNote("note valuechanged sld ")) << "the button-up outside the window";
        EXPECT_TRUE(WaitForNote(drag.value));
    }
}

TEST_F(RealWindowTest, AButtonPressedAndReleasedOutsideTheWindowIsNoClickAndIsNotLeftPushed) {
    Open({}, "pointer.xml");
    const Box& btn = controls_.at("btn");
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    ASSERT_TRUE(x_->XDoTool({"mousedown", "1"}));
    ASSERT_TRUE(WaitForColour("btn", 0x103050)) << "pushed";
    // Below the window's bottom edge, with the button still held down.
    ASSERT_TRUE(MouseTo(btn.CentreX(), height_ + 40));
    EXPECT_TRUE(WaitForColour("btn", 0x2060A0)) << "not pushed while the pointer is outside";
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    EXPECT_TRUE(WaitForColour("btn", 0x103050)) << "pushed again back over it";
    ASSERT_TRUE(MouseTo(btn.CentreX(), height_ + 40));
    // Waits until the program has seen the pointer leave, so the release below happens in the
    // not-pushed state.
    ASSERT_TRUE(WaitForColour("btn", 0x2060A0));
    ASSERT_TRUE(x_->XDoTool({"mouseup", "1"}));
    // A click inside afterwards is the first click the program reports.
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    ASSERT_TRUE(x_->XDoTool({"click", "1"}));
    ASSERT_TRUE(WaitForNote("note click btn Go"));
    // A click that must not happen cannot be waited for. The later real click serves as a marker:
    // once its note is there, a count of 1 shows that the outside release added none.
    int clicks = 0;
    for (const std::string& line : program_->Lines()) {
        clicks += line == "note click btn Go" ? 1 : 0;
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(RealWindowTest, ATooltipShowsBelowTheRestingPointerAndGoesOnAClickAndOnLeavingTheWindow) {
    Open({}, "pointer.xml");
    const Box& btn = controls_.at("btn");
    // Takes a screen coordinate, as popup places are screen coordinates too; callers add windowY_.
    // A popup counts when it begins below the pointer, is wider than 20 pixels and has the tip's
    // background near its corner.
    auto tipBelow = [&](int pointerY) {
        for (const XSession::Place& popup : x_->MappedPopups()) {
            if (popup.y > pointerY && popup.width > 20 &&
                Near(x_->Pixel(popup.x + 2, popup.y + 2), 0x262A33)) {
                return true;
            }
        }
        return false;
    };
    auto noTip = [&] { return x_->MappedPopups().empty(); };
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    ASSERT_TRUE(x_->WaitUntil([&] { return tipBelow(windowY_ + btn.CentreY()); }, kReactMs));
    // The text is drawn in the theme's text colour.
    const XSession::Place tip = x_->MappedPopups().front();
    int lit = 0;
    for (int y = tip.y; y < tip.y + tip.height; ++y) {
        for (int x = tip.x; x < tip.x + tip.width; ++x) {
            lit += Near(x_->Pixel(x, y), 0xE7E9EE, 60) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 10);
    ASSERT_TRUE(x_->XDoTool({"click", "1"}));
    EXPECT_TRUE(x_->WaitUntil(noTip, kReactMs)) << "a click hides it";
    // Over a control without a tip and back: it shows again, and leaving the window hides it.
    const Box& plain = controls_.at("plain");
    ASSERT_TRUE(MouseTo(plain.CentreX(), plain.CentreY()));
    ASSERT_TRUE(MouseTo(btn.CentreX(), btn.CentreY()));
    ASSERT_TRUE(x_->WaitUntil([&] { return tipBelow(windowY_ + btn.CentreY()); }, kReactMs));
    // Left of and above the window, so no control is under the pointer.
    ASSERT_TRUE(MouseTo(-30, -30));
    EXPECT_TRUE(x_->WaitUntil(noTip, kReactMs)) << "leaving the window hides it";
}

TEST(CairoPainterGlyphTest, ChineseAndThaiHaveGlyphsInTheInstalledFonts) {
    CairoPainter painter;
    TFontInfo font;
    font.sFontName = L"Noto Sans";
    font.iSize = font.iScaledSize = 14;
    // Zero means that a glyph was found for each character of the three scripts, although the font
    // asked for is plain Noto Sans.
    EXPECT_EQ(painter.CountMissingGlyphs(L"中文字体 ภาษาไทย Latin", &font), 0);
    // A private-use character no font has: the count sees missing glyphs.
    EXPECT_GT(painter.CountMissingGlyphs(L"\U0010FFFD", &font), 0);
}

// Lays the text out in the box of a 120 x 40 surface and returns its pixels.
std::vector<uint32_t> DrawnPixels(CairoPainter& painter, cairo_surface_t* surface,
                                  std::wstring_view text, const TFontInfo& font, RECT box,
                                  UINT style) {
    painter.SetTarget(surface);
    painter.BeginFrame(RECT{0, 0, 120, 40}, 96);
    // Opaque black wipes the previous frame, so a nonzero pixel in the result was drawn by this
    // call's text.
    painter.FillRect(RECT{0, 0, 120, 40}, 0xFF000000);
    painter.DrawText(box, text, 0xFFFFFFFF, &font, style);
    painter.EndFrame();
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    // The stride is in bytes and may include padding, so rows are stepped by stride / 4 pixels and
    // not by the width.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            // The top byte of an RGB24 pixel is unused and is masked off, so that comparisons see
            // the colour alone.
            pixels.push_back(data[y * stride + x] & 0xFFFFFFu);
        }
    }
    return pixels;
}

TEST(CairoPainterTextCacheTest, ATextIsLaidOutOnceAndTheCacheStaysBounded) {
    CairoPainter painter;
    TFontInfo font;
    font.sFontName = L"Noto Sans";
    font.iSize = font.iScaledSize = 14;
    const SIZE first = painter.MeasureText(L"Profile 1", &font, DT_SINGLELINE, 0);
    EXPECT_GT(first.cx, 0);
    EXPECT_EQ(painter.MeasureText(L"Profile 1", &font, DT_SINGLELINE, 0).cx, first.cx);
    // The second call had the same text, font, style and width, so it must have found the first
    // layout.
    EXPECT_EQ(painter.CachedLayouts(), 1u);
    TFontInfo bigger = font;
    // The scaled size alone is changed, so it has to be part of what identifies a layout; iSize
    // stays 14.
    bigger.iScaledSize = 21;
    EXPECT_GT(painter.MeasureText(L"Profile 1", &bigger, DT_SINGLELINE, 0).cx, first.cx);
    EXPECT_EQ(painter.CachedLayouts(), 2u);
    // With the two layouts above this asks for twelve more than the cache holds, so old ones must
    // be dropped.
    for (size_t i = 0; i < CairoPainter::kLayoutCacheSize + 10; ++i) {
        painter.MeasureText(L"text " + std::to_wstring(i), &font, DT_SINGLELINE, 0);
    }
    EXPECT_EQ(painter.CachedLayouts(), CairoPainter::kLayoutCacheSize);
    // Laid out again after it left the cache, with the same size.
    EXPECT_EQ(painter.MeasureText(L"Profile 1", &font, DT_SINGLELINE, 0).cx, first.cx);
}

TEST(CairoPainterTextCacheTest, ACachedTextDrawsTheSamePixelsAndStaysInsideItsBox) {
    CairoPainter painter;
    TFontInfo font;
    font.sFontName = L"Noto Sans";
    font.iSize = font.iScaledSize = 14;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 40);
    const RECT box{10, 5, 110, 35};
    const auto firstFrame = DrawnPixels(painter, surface, L"中文 Text", font, box,
                                        DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The first frame draws from the layout, the later ones from the glyph mask.
    for (int frame = 2; frame <= 3; ++frame) {
        EXPECT_EQ(DrawnPixels(painter, surface, L"中文 Text", font, box,
                              DT_SINGLELINE | DT_VCENTER | DT_CENTER),
                  firstFrame)
            << "frame " << frame;
    }
    // Guards the comparison above: three empty frames would be equal as well.
    EXPECT_GT(std::count_if(firstFrame.begin(), firstFrame.end(),
                            [](uint32_t p) { return p != 0; }),
              20);
    // A box narrower than the text: nothing is drawn outside it, on either frame.
    const RECT narrow{10, 5, 30, 35};
    // Repeated so that clipping is checked both when drawing from the layout and when drawing from
    // the mask.
    for (int frame = 0; frame < 3; ++frame) {
        const auto pixels = DrawnPixels(painter, surface, L"A long line of text", font, narrow,
                                        DT_SINGLELINE | DT_VCENTER);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (!narrow.Contains(POINT{x, y})) {
                    ASSERT_EQ(pixels[y * 120 + x], 0u) << x << "," << y << " frame " << frame;
                }
            }
        }
    }
    // Large texts: their masks together stay within the cache's budget.
    TFontInfo huge = font;
    huge.iScaledSize = 150;
    for (int i = 0; i < 400; ++i) {
        // The digit is i % 10 and the letter comes from i / 10, so the 400 texts differ: 0 gives
        // "W0A" and 25 gives "W5C".
        const std::wstring text = L"W" + std::to_wstring(i % 10) + std::wstring(1, L'A' + i / 10);
        // Drawn twice, as the mask comes into use from the second drawing on.
        DrawnPixels(painter, surface, text, huge, box, DT_SINGLELINE);
        DrawnPixels(painter, surface, text, huge, box, DT_SINGLELINE);
    }
    EXPECT_LE(painter.CachedMaskBytes(), CairoPainter::kTextMaskBytes);
    // The lower limit shows that masks are really kept; a cache that stored nothing would meet the
    // upper one.
    EXPECT_GT(painter.CachedMaskBytes(), CairoPainter::kTextMaskBytes / 2);
    // The painter outlives the surface, so it must let go of it before the surface is destroyed.
    painter.SetTarget(nullptr);
    cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace platform::ui::test
