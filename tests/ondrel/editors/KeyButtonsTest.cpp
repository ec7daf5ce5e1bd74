// The key button and the image buttons, headless: what the key button paints through the
// recording painter for its light and flags, when it repaints, its double click, the hand-image
// buttons' hovering and clicks, and panning a picture larger than its surface.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorPanelFixture.h"
#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CHandImgButtonUI.h"
#include "ondrel/editors/CHandImgSelectButtonUI.h"
#include "ondrel/editors/CRedioMacroButtonUI.h"
#include "platform/ui/CRecordingPainter.h"

namespace editors_test {
namespace {

// The names here are the ones the tests pass to FindControl. The picture and small surfaces are
// both 100x100, but SetUp writes big.png at 300x200 and hand.png at 32x32, so one has room to pan
// and the other has none. No files are written for x.png and r.png; the tests only read those
// names back as attributes.
constexpr const wchar_t* kButtonsWindow =
    L"<Window size=\"400,300\"><VerticalLayout>"
    L"<DeviceKeyButton name=\"key_3\" userdata=\"light_5\" width=\"40\" height=\"40\" "
    L"lightimage=\"file='key_light.png'\" keysetimage=\"file='key_set.png'\" "
    L"keyunsetimage=\"file='key_unset.png'\" gmnametextcolor=\"#FF00FF00\"/>"
    L"<HandImgButton name=\"hand\" width=\"40\" height=\"40\" handimage=\"file='hand.png' "
    L"dest='5,2,40,40'\" deletenormalimage=\"x.png\"/>"
    L"<HandImgSelectButton name=\"picture\" width=\"100\" height=\"100\" cursor=\"SizeAll\" "
    L"handimage=\"big.png\"/>"
    L"<HandImgSelectButton name=\"small\" width=\"100\" height=\"100\" handimage=\"hand.png\"/>"
    L"<RedioMacroButton name=\"record\" width=\"40\" height=\"28\" redioimage=\"r.png\"/>"
    L"</VerticalLayout></Window>";

// A PNG header is all the image cache reads.
void WritePng(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height) {
    // The eight signature bytes, then the length and type of the first chunk. The length of 13
    // covers the two sizes appended next plus the five format bytes after them.
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the high byte first, so a width of 300 (0x0000012C) is written as 00
    // 00 01 2C. The shift has to be signed for the loop to end, since it stops when the shift
    // drops below zero.
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<unsigned char>(v >> shift));
        }
    }
    // Bit depth 8 and colour type 6, three zero method bytes, then four zero bytes where the
    // chunk's checksum belongs. The checksum is not computed and no pixel data follows, so a full
    // decoder could not show these files.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before the window can ask for it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own folder of small pictures and a window opened on the layout above. Tests
// change the key button through its setters, let the driver pump, and read what was painted from
// the recording painter or what was notified from the window's notes.
class KeyButtonsTest : public EditorPanelFixture {
protected:
    // The pictures and the skin folder have to be in place before Open, because the layout names
    // its images by bare file name. A fatal assertion here makes the framework skip the test body,
    // so the tests can use key_ without checking it again.
    void SetUp() override {
        // The test's name is part of the folder name, which keeps two tests of one run from
        // sharing or deleting each other's pictures.
        folder_ = std::filesystem::temp_directory_path() /
                  ("key_buttons_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        for (const char* name : {"key_light.png", "key_set.png", "key_unset.png", "hand.png"}) {
            WritePng(folder_ / name, 32, 32);
        }
        // On a 100x100 surface this leaves 200 pixels to pan across and 100 down.
        WritePng(folder_ / "big.png", 300, 200);
        UiTestDriver::UseSkinFolder(folder_.wstring());
        Open(kButtonsWindow);
        key_ = static_cast<CDeviceKeyButtonUI*>(FindControl(L"key_3"));
        ASSERT_NE(key_, nullptr);
        // The static_cast is not checked at run time and keeps a null pointer null, so the line
        // above catches a missing control and this one a control of another class.
        ASSERT_EQ(key_->GetClass(), L"DeviceKeyButton");
    }

    // The window goes first, so its controls are gone before their pictures are deleted. From here
    // on key_ dangles.
    void TearDown() override {
        window_.reset();
        // With an error_code the removal reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Holds only while the window's paint manager uses a recording painter, since the cast is
    // unchecked.
    CRecordingPainter& Painter() {
        return *static_cast<CRecordingPainter*>(window_->GetPaintManager().GetPainter());
    }

    // The images the key button drew in the last frame, in order.
    std::vector<ImageDrawParams> KeyImages() {
        std::vector<ImageDrawParams> images;
        for (const PaintCommand& c : Painter().Commands()) {
            // The commands cover the whole window. The key button's overlays are told apart by
            // their destination, which is exactly its own rectangle, so an overlay drawn into a
            // smaller part of the button would not be found here.
            if (c.kind == PaintCommand::Kind::DrawImage && c.image.dest == key_->GetPos()) {
                images.push_back(c.image);
            }
        }
        return images;
    }
    static std::wstring FileName(const ImageDrawParams& image) {
        return std::filesystem::path(image.file).filename().wstring();
    }
    // Needed after SetLight, which changes the state without asking for a repaint. The flag
    // setters invalidate on their own, so tests that change a flag only pump.
    void Repaint() {
        window_->GetPaintManager().Invalidate();
        driver_.Pump();
    }

    std::filesystem::path folder_;
    // Borrowed from the window, which has to outlive each use.
    CDeviceKeyButtonUI* key_ = nullptr;
};

TEST_F(KeyButtonsTest, AKeyButtonStartsDark) {
    // For these two flags 1 is the quiet value and 0 is the one that draws the overlay, so a new
    // button with both at 1 paints neither picture. The select flag rests at 0 instead.
    EXPECT_EQ(key_->GetKeySetFlag(), 1);
    EXPECT_EQ(key_->GetKeyUnsetFlag(), 1);
    EXPECT_EQ(key_->GetSelectFlag(), 0);
    EXPECT_FALSE(key_->IsLightOn());
    // The light already has a colour and a level while it is off; they do not show until it is
    // switched on.
    EXPECT_EQ(key_->GetLightColor(), 0xFF0000u);
    EXPECT_EQ(key_->GetLightLevel(), 200);
    EXPECT_TRUE(KeyImages().empty());
}

TEST_F(KeyButtonsTest, TheLightIsPaintedTintedWithItsColourAndLevelWhileOn) {
    // Red 0x33, green 0x66, blue 0x99 packed as the pages pack a frame entry: red, blue, green
    // from the low byte up; the overlay is tinted 0xRRGGBB.
    key_->SetLight(0x00669933, 128, true);
    Repaint();
    auto images = KeyImages();
    // Both flags still have their starting value of 1, so the light is the only overlay.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(FileName(images[0]), L"key_light.png");
    EXPECT_TRUE(images[0].tinted);
    EXPECT_EQ(images[0].tintColor, 0x00336699u);
    EXPECT_EQ(key_->GetLightColor(), 0x00336699u);
    EXPECT_EQ(images[0].tintLevel, 128);

    // Full white at the highest level, but switched off: the on flag alone decides whether the
    // light is drawn.
    key_->SetLight(0xFFFFFF, 255, false);
    Repaint();
    EXPECT_TRUE(KeyImages().empty());
}

TEST_F(KeyButtonsTest, FlagsChooseTheOverlaysInOrder) {
    key_->SetLight(0x0000FF, 200, true);
    // Changing the flags from 1 to 0 also requests the repaint that SetLight did not, which is why
    // pumping is enough here.
    key_->SetKeyUnsetFlag(0);
    key_->SetKeySetFlag(0);
    driver_.Pump();
    auto images = KeyImages();
    ASSERT_EQ(images.size(), 3u);
    // The light lies at the bottom, then the unset picture, then the set picture on top. Only the
    // light is tinted.
    EXPECT_EQ(FileName(images[0]), L"key_light.png");
    EXPECT_EQ(FileName(images[1]), L"key_unset.png");
    EXPECT_EQ(FileName(images[2]), L"key_set.png");
    EXPECT_FALSE(images[1].tinted);
    EXPECT_FALSE(images[2].tinted);

    // Back at 1 the set overlay disappears, and the unset overlay keeps its place right after the
    // light.
    key_->SetKeySetFlag(1);
    driver_.Pump();
    images = KeyImages();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(FileName(images[1]), L"key_unset.png");
}

TEST_F(KeyButtonsTest, RepaintsOnlyWhenAFlagChanges) {
    // Drops what was painted while the window opened, so a command found later can only come from
    // the calls below.
    Painter().Clear();
    // These three calls pass the values the button already has, so they do not invalidate it.
    // SetLight and SetRangeSelected do change state but leave the repaint to the caller, who can
    // then update many keys and repaint once.
    key_->SetKeySetFlag(1);
    key_->SetKeyUnsetFlag(1);
    key_->SetSelectFlag(0);
    key_->SetLight(0x00FF00, 10, true);
    key_->SetRangeSelected(1);
    driver_.Pump();
    EXPECT_TRUE(Painter().Commands().empty()) << "nothing changed that the setters repaint for";
    EXPECT_EQ(key_->IsRangeSelected(), 1);

    // One setter per turn, with the painter cleared first, so that the repaint of one flag cannot
    // stand in for another.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        Painter().Clear();
        if (which == 0) {
            key_->SetKeySetFlag(5);
        } else if (which == 1) {
            key_->SetKeyUnsetFlag(5);
        } else {
            key_->SetSelectFlag(5);
        }
        driver_.Pump();
        EXPECT_FALSE(Painter().Commands().empty());
    }
    // The flag is kept as given and not reduced to 0 or 1.
    EXPECT_EQ(key_->GetSelectFlag(), 5);
}

TEST_F(KeyButtonsTest, ADoubleClickIsReportedWhileEnabled) {
    // Notes are strings of the form event:control name. They are cleared before each half, or the
    // first double click would still be found after the button is disabled.
    window_->notes.clear();
    EXPECT_TRUE(driver_.DoubleClick(key_));
    EXPECT_NE(std::find(window_->notes.begin(), window_->notes.end(), L"dbclick:key_3"),
              window_->notes.end());

    key_->SetEnabled(false);
    window_->notes.clear();
    driver_.DoubleClick(key_);
    EXPECT_EQ(std::find(window_->notes.begin(), window_->notes.end(), L"dbclick:key_3"),
              window_->notes.end());
}

TEST_F(KeyButtonsTest, HandImageButtonReportsHoverAndClicks) {
    auto* hand = static_cast<CHandImgButtonUI*>(FindControl(L"hand"));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetDeleteNormalImage(), L"x.png");
    window_->notes.clear();
    driver_.Hover(hand);
    driver_.Click(hand);
    // Moving the mouse on to the key button is what makes the hand button report that it was left.
    driver_.Hover(key_);
    const auto& notes = window_->notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), L"msenter:hand"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), L"click:hand"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), L"msleave:hand"), notes.end());

    // Its picture is drawn over the button, offset by the image string's destination.
    Repaint();
    bool drawn = false;
    for (const PaintCommand& c : Painter().Commands()) {
        if (c.kind == PaintCommand::Kind::DrawImage &&
            std::filesystem::path(c.image.file).filename() == "hand.png") {
            // The destination '5,2,40,40' counts from the button's top left corner: the left edge
            // moves in by 5 and the top by 2, while 40 is the button's full width, so the right
            // edges meet. One matching command is enough.
            drawn = drawn || (c.image.dest.left == hand->GetPos().left + 5 &&
                              c.image.dest.top == hand->GetPos().top + 2 &&
                              c.image.dest.right == hand->GetPos().right);
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(KeyButtonsTest, APictureLargerThanItsSurfacePansWithTheMouse) {
    auto* picture = static_cast<CHandImgSelectButtonUI*>(FindControl(L"picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetCursor(), HandCursor::SizeAll);
    // Set again now that the control has its size.
    picture->SetHandImage(L"big.png");
    // Panning starts with the picture's top left corner, in a source rectangle as large as the
    // surface rather than the picture.
    EXPECT_EQ(picture->GetSourceRect(), (RECT{0, 0, 100, 100}));

    const RECT pos = picture->GetPos();
    // Hands mouse events straight to the control in coordinates relative to its corner, so the
    // positions below do not depend on where the layout puts it.
    auto event = [&](int type, int x, int y) {
        TEventUI e;
        e.Type = type;
        e.ptMouse = POINT{pos.left + x, pos.top + y};
        picture->DoEvent(e);
    };
    window_->notes.clear();
    event(UIEVENT_BUTTONDOWN, 50, 50);
    // The picture follows the mouse: 30 to the left moves the source rectangle 30 to the right,
    // from 0 to 30.
    event(UIEVENT_MOUSEMOVE, 20, 50);
    EXPECT_EQ(picture->GetSourceRect(), (RECT{30, 0, 130, 100}));
    // The part to draw is passed on as an image string rebuilt from the source rectangle.
    EXPECT_EQ(picture->GetDrawImage(), L"file='big.png' source='30,0,130,100'");
    // Moving from x 20 to x 70 would put the left edge at 30 - 50 = -20, which is held at 0 so
    // that the source never leaves the picture.
    event(UIEVENT_MOUSEMOVE, 70, 50);
    EXPECT_EQ(picture->GetSourceRect(), (RECT{0, 0, 100, 100}));
    // Up by 40 moves the source down by 40, within the 200 - 100 = 100 pixels available.
    event(UIEVENT_MOUSEMOVE, 70, 10);
    EXPECT_EQ(picture->GetSourceRect(), (RECT{0, 40, 100, 140}));
    event(UIEVENT_BUTTONUP, 70, 10);
    EXPECT_FALSE(picture->IsDragging());
    event(UIEVENT_MOUSEMOVE, 0, 0);
    EXPECT_EQ(picture->GetSourceRect(), (RECT{0, 40, 100, 140})) << "no panning after release";
    EXPECT_TRUE(window_->notes.empty()) << "the surface never clicks";
}

TEST_F(KeyButtonsTest, APictureThatFitsIsDrawnWholeAndDoesNotMove) {
    auto* small = static_cast<CHandImgSelectButtonUI*>(FindControl(L"small"));
    ASSERT_NE(small, nullptr);
    small->SetHandImage(L"hand.png");
    // For a picture that fits, the image string stays the plain name, with no source part.
    EXPECT_EQ(small->GetDrawImage(), L"hand.png");
    TEventUI e;
    e.Type = UIEVENT_BUTTONDOWN;
    e.ptMouse = POINT{small->GetPos().left + 50, small->GetPos().top + 50};
    small->DoEvent(e);
    e.Type = UIEVENT_MOUSEMOVE;
    // The same 30 pixel drag that pans the large picture has no effect here.
    e.ptMouse.x -= 30;
    small->DoEvent(e);
    EXPECT_EQ(small->GetSourceRect(), (RECT{0, 0, 100, 100}));
    // A picture that cannot be loaded leaves the surface as it was.
    small->SetHandImage(L"missing.png");
    EXPECT_EQ(small->GetSourceRect(), (RECT{0, 0, 100, 100}));
}

TEST_F(KeyButtonsTest, CursorNamesAndTheMacroButton) {
    EXPECT_EQ(HandCursorFromName(L"HAND"), HandCursor::Hand);
    EXPECT_EQ(HandCursorFromName(L"ibeam"), HandCursor::IBeam);
    EXPECT_EQ(HandCursorFromName(L"pointer"), HandCursor::None);
    auto* picture = static_cast<CHandImgSelectButtonUI*>(FindControl(L"picture"));
    // The name maps to None, and the attribute then leaves the SizeAll from the layout in place
    // instead of clearing it.
    picture->SetAttribute(L"cursor", L"pointer");
    EXPECT_EQ(picture->GetCursor(), HandCursor::SizeAll) << "an unknown name changes nothing";

    auto* record = static_cast<CRedioMacroButtonUI*>(FindControl(L"record"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRedioImage(), L"r.png");
    EXPECT_EQ(record->GetClass(), L"RedioMacroButton");
}

}  // namespace
}  // namespace editors_test
