/*
 * Builds control trees from layout files and from inline markup and checks their names, classes,
 * texts and positions. The tests that open the fixture's window go through its callback for
 * unknown tags; the others use a CDialogBuilder directly and own the root it returns. A tree can
 * be made in one call or as a root first and its children later, and both ways are compared
 * control by control. The last tests cover fonts, language texts and DPI. The DPI set for all
 * managers is process-wide state, so the tests that change it put 96 back.
 */
#include <functional>

#include "UiFixture.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CTabLayoutUI.h"

namespace platform::ui::test {
namespace {

using LayoutBuilderTest = UiFixture;

// Each name is looked up in the open window and the class reported by the control is compared with
// the table, so a tag that built some other control fails here.
TEST_F(LayoutBuilderTest, EveryControlOfTheLayoutIsFoundByNameWithItsClass) {
    OpenWindow();
    struct Case {
        const wchar_t* name;
        const wchar_t* cls;
    };
    const Case cases[] = {
        {L"root", L"VerticalLayoutUI"},
        {L"title_bar", L"HorizontalLayoutUI"},
        {L"title_label", L"LabelUI"},
        {L"ok_btn", L"ButtonUI"},
        {L"hidden_btn", L"ButtonUI"},
        {L"tab_a", L"OptionUI"},
        {L"pages", L"TabLayoutUI"},
        {L"dpi_slider", L"SliderUI"},
        {L"dpi_edit", L"EditUI"},
        {L"mode_combo", L"ComboUI"},
        {L"mode_row_1", L"ListLabelElementUI"},
        {L"fancy", L"FancyButton"},
        {L"gauge", L"Gauge"},
        {L"sub_panel_placeholder", L"HorizontalLayoutUI"},
        {L"sub_gauge", L"Gauge"},
        {L"sub_label", L"LabelUI"},
        {L"macro_list", L"ListUI"},
        {L"macro_2", L"ListContainerElementUI"},
        {L"macro_2_btn", L"ButtonUI"},
        {L"palette", L"ColorPaletteUI"},
        {L"log", L"RichEditUI"},
        {L"progress", L"ProgressUI"},
        {L"dpi_combo_edit", L"ComboExUI"},
    };
    for (const Case& c : cases) {
        CControlUI* control = Find(c.name);
        // The name is narrowed character by character for the failure text, which works because
        // the names in the table are plain ASCII. The assertion also keeps the next line from
        // using a null control.
        ASSERT_NE(control, nullptr) << std::string(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(control->GetClass(), c.cls);
    }
}

TEST_F(LayoutBuilderTest, TagsGoToTheCallbackOnlyWhenNoBuiltinKnowsThemAndSubLayoutsHaveNone) {
    // The capture has to exist before the window opens, because the report of the unknown tag is
    // written while the layout is being built.
    ScopedDebugCapture capture;
    TestWindow& window = OpenWindow();
    // Built-ins never reach the callback; the sub-layout's tags never do either.
    EXPECT_EQ(window.createdTags,
              (std::vector<std::wstring>{L"FancyButton", L"Gauge", L"SubPanel", L"NoSuchTag"}));
    // The tag's own attributes apply to the sub-layout's root.
    EXPECT_EQ(Find(L"sub_panel"), nullptr);
    // Inside the sub-layout the factory still makes "Gauge"; "FancyButton" is unknown there.
    EXPECT_NE(Find(L"sub_gauge"), nullptr);
    EXPECT_EQ(Find(L"sub_fancy"), nullptr);
    EXPECT_EQ(Find(L"unknown_control"), nullptr);
    EXPECT_NE(capture.Joined().find("unknown tag NoSuchTag"), std::string::npos);
}

// A missing file, a broken resource, a window whose one child has an unknown tag and an empty
// string all end in a null root, not in a partial tree.
TEST_F(LayoutBuilderTest, MissingOrBrokenLayoutGivesNull) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"XML\\no_such_file.xml"), nullptr);
    EXPECT_EQ(builder.Create(L"XML_BROKEN"), nullptr);
    EXPECT_EQ(builder.Create(L"<Window><NoSuchTag/></Window>"), nullptr);
    EXPECT_EQ(builder.Create(L""), nullptr);

    // A window whose layout cannot be built reports the failure from Create and leaves no live
    // window handle behind.
    TestWindow missing(L"XML\\no_such_file.xml");
    EXPECT_EQ(missing.Create(nullptr, L"w", WS_POPUP, 0), nullptr);
    EXPECT_FALSE(IsWindow(missing.GetHWND()));
}

TEST_F(LayoutBuilderTest, BothSeparatorsAndInlineTextBuild) {
    CDialogBuilder a;
    // The path uses forward slashes here and backslashes in other tests; both have to reach the
    // file. The root has no parent or window to free it, so the test holds it in a unique_ptr.
    std::unique_ptr<CControlUI> sub(a.Create(L"XML/Custom/sub_panel.xml"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetName(), L"sub_panel");
    CDialogBuilder b;
    std::unique_ptr<CControlUI> inline_(b.Create(L"<Label name=\"x\" text=\"y\"/>"));
    ASSERT_NE(inline_, nullptr);
    EXPECT_EQ(inline_->GetText(), L"y");
    // A builder builds its layout again, as list rows are made.
    std::unique_ptr<CControlUI> again(b.Create());
    // The second Create takes no argument and repeats the layout the builder already holds. It
    // must give a new tree, since both pointers own what they point to.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again.get(), inline_.get());
}

// A tree built in two steps (its root now, the rest later) is the tree Create builds: the root
// with its own attributes, the children with theirs, a sub-layout's included in place.
TEST_F(LayoutBuilderTest, ARootBuiltFirstAndItsChildrenLaterMakeTheSameTreeAsCreate) {
    const wchar_t* layout =
        L"<VerticalLayout name=\"page\" width=\"120\"><Label name=\"a\" text=\"one\"/>"
        L"<HorizontalLayout name=\"row\"><Button name=\"b\" text=\"two\"/></HorizontalLayout>"
        L"<Include source=\"XML/Custom/sub_panel.xml\"/></VerticalLayout>";
    // Two separate builders are used, so nothing that the first one keeps from its layout can help
    // the staged build.
    CDialogBuilder whole;
    std::unique_ptr<CControlUI> once(whole.Create(layout));
    ASSERT_NE(once, nullptr);

    CDialogBuilder staged;
    std::unique_ptr<CControlUI> root(staged.CreateRoot(layout));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"page");
    EXPECT_EQ(root->GetFixedWidth(), 120);
    auto* container = static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetCount(), 0) << "only the root is made first";
    // The same builder has to be used for both steps, as it holds the parsed layout between them;
    // the children go into the root passed in.
    ASSERT_TRUE(staged.BuildChildren(root.get()));

    // The same controls, in the same order, with the same texts.
    std::function<void(CControlUI*, CControlUI*)> same = [&](CControlUI* want, CControlUI* got) {
        // A failed assertion in here leaves just the current call of the lambda; the callers above
        // it go on with their next child.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->GetClass(), want->GetClass());
        EXPECT_EQ(got->GetName(), want->GetName());
        EXPECT_EQ(got->GetText(), want->GetText());
        auto* w = static_cast<CContainerUI*>(want->GetInterface(DUI_CTR_CONTAINER));
        auto* g = static_cast<CContainerUI*>(got->GetInterface(DUI_CTR_CONTAINER));
        // Either both controls are containers or neither is, so testing w alone is enough before
        // both are used.
        ASSERT_EQ(w == nullptr, g == nullptr);
        if (w) {
            // The counts must agree before the loop, which uses one index for both containers.
            ASSERT_EQ(g->GetCount(), w->GetCount()) << "under " << std::string(want->GetName().begin(), want->GetName().end());
            for (int i = 0; i < w->GetCount(); ++i) {
                same(w->GetItemAt(i), g->GetItemAt(i));
            }
        }
    };
    same(once.get(), root.get());
    // The label and the row make two children, so a third can come only from the Include.
    EXPECT_GT(container->GetCount(), 2) << "the sub-layout is in place";
}

// Covers the refusals of the two-step build: a Window root and a missing file give no root, and
// BuildChildren returns false for a null root or for one that is no container.
TEST_F(LayoutBuilderTest, OnlyAControlLayoutIsBuiltInTwoStepsAndOnlyIntoAContainer) {
    CDialogBuilder window;
    EXPECT_EQ(window.CreateRoot(L"<Window><Label name=\"x\"/></Window>"), nullptr);
    CDialogBuilder missing;
    EXPECT_EQ(missing.CreateRoot(L"XML\\no_such_file.xml"), nullptr);
    EXPECT_FALSE(missing.BuildChildren(nullptr));
    CDialogBuilder label;
    std::unique_ptr<CControlUI> root(label.CreateRoot(L"<Label name=\"x\"><Label name=\"y\"/></Label>"));
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(label.BuildChildren(root.get())) << "a label holds no children";
}

// Pins the arithmetic of the layout in window pixels. The title bar is 400 wide and its fixed
// children take 60 and 30, so the label gets 310 and the OK button runs from 310 to 370.
TEST_F(LayoutBuilderTest, LayoutComputesPositions) {
    OpenWindow();
    RECT rc;
    ASSERT_TRUE(GetWindowRect(window_->GetHWND(), &rc));
    EXPECT_EQ(rc.Width(), 400);
    EXPECT_EQ(rc.Height(), 300);
    EXPECT_EQ(Find(L"root")->GetPos(), (RECT{0, 0, 400, 300}));
    EXPECT_EQ(Find(L"title_bar")->GetPos(), (RECT{0, 0, 400, 30}));
    // Fixed widths 60 + 30 (the hidden button takes no room); the label takes the rest.
    EXPECT_EQ(Find(L"title_label")->GetPos(), (RECT{0, 0, 310, 30}));
    EXPECT_EQ(Find(L"ok_btn")->GetPos(), (RECT{310, 0, 370, 20}));
    // The page area is 200 high and starts at 54; the slider sits at its top and has the same
    // left, right and top edges.
    EXPECT_EQ(Find(L"pages")->GetPos(), (RECT{0, 54, 400, 254}));
    EXPECT_EQ(Find(L"dpi_slider")->GetPos(), (RECT{0, 54, 400, 74}));
}

TEST_F(LayoutBuilderTest, DefaultsFontsAndResourceTexts) {
    OpenWindow();
    auto* ok = Find<CLabelUI>(L"ok_btn", DUI_CTR_LABEL);
    EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);
    CPaintManagerUI& pm = window_->GetPaintManager();
    EXPECT_EQ(pm.GetFontInfo(50)->iSize, 14);
    EXPECT_TRUE(pm.GetFontInfo(50)->bBold);
    EXPECT_EQ(pm.GetFontInfo(0)->iSize, 15);
    // Font 0 has size 15 and the fallback has 13, so the default font is not the one with id 0.
    EXPECT_EQ(pm.GetFontInfo(7)->iSize, 13) << "an unknown id gives the default font";

    CControlUI* title = Find(L"title_label");
    EXPECT_EQ(title->GetText(), L"Tips");
    // Loading a language does not by itself stand for a refresh of the controls: the existing
    // label is read again after ReloadText, without being set anew.
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(L"lan_cn.xml"));
    CResourceManager::GetInstance().ReloadText();
    EXPECT_EQ(title->GetText(), L"提示");
    // With the resource lookup off, the label shows its raw text, which is the key "tips_text".
    title->SetResourceText(false);
    EXPECT_EQ(title->GetText(), L"tips_text");
}

// 144 is one and a half times 96: the window grows from 400 by 300 to 600 by 450, the title bar
// from 30 to 45 and font 50 from 14 to 21.
TEST_F(LayoutBuilderTest, DpiScalesWindowAndLayoutAndRefusesOtherValues) {
    OpenWindow();
    CPaintManagerUI& pm = window_->GetPaintManager();
    EXPECT_FALSE(pm.SetDPI(100));
    EXPECT_EQ(pm.GetDPI(), 96);
    CPaintManagerUI::SetAllDPI(144);
    driver_.Pump();
    RECT rc;
    ASSERT_TRUE(GetWindowRect(window_->GetHWND(), &rc));
    EXPECT_EQ(rc.Width(), 600);
    EXPECT_EQ(rc.Height(), 450);
    EXPECT_EQ(Find(L"title_bar")->GetPos().Height(), 45);
    EXPECT_EQ(pm.GetFontInfo(50)->iScaledSize, 21);
    // Managers made later start with the process-wide DPI, so leaving 144 here would change the
    // sizes in the following tests.
    CPaintManagerUI::SetAllDPI(96);
}

TEST_F(LayoutBuilderTest, OnlyTheDpiValuesTheSystemAcceptsAreTaken) {
    OpenWindow();
    CPaintManagerUI& pm = window_->GetPaintManager();
    struct Case {
        int dpi;
        int scaled100;  // 100 layout pixels at that DPI
    };
    // The accepted values are the multiples of 24 from 48 to 192. Scaling is by dpi / 96, so 100
    // layout pixels at 168 become 175.
    const Case accepted[] = {{48, 50},   {72, 75},   {96, 100}, {120, 125},
                             {144, 150}, {168, 175}, {192, 200}};
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.dpi);
        EXPECT_TRUE(pm.SetDPI(c.dpi));
        EXPECT_EQ(pm.GetDPI(), c.dpi);
        EXPECT_EQ(pm.ScaleValue(100), c.scaled100);
    }
    // The starting point is 120 and not 96, so a refusal that fell back to the default would be
    // noticed.
    ASSERT_TRUE(pm.SetDPI(120));
    // The list has values next to the limits, values in range that are no multiple of 24, such as
    // 100 and 110, and 240, which is a multiple but too large.
    for (int refused : {0, -96, 47, 95, 97, 100, 110, 193, 240, 96 * 1000}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(pm.SetDPI(refused));
        CPaintManagerUI::SetAllDPI(refused);
        EXPECT_EQ(pm.GetDPI(), 120) << "a refused value leaves the DPI as it was";
    }
    // A window made after SetAllDPI takes the process-wide value; a refused one leaves it.
    CPaintManagerUI::SetAllDPI(168);
    CPaintManagerUI::SetAllDPI(100);
    CPaintManagerUI later;
    EXPECT_EQ(later.GetDPI(), 168);
    CPaintManagerUI::SetAllDPI(96);
    // This manager has no window, yet SetAllDPI reaches it too.
    EXPECT_EQ(later.GetDPI(), 96);
}

}  // namespace
}  // namespace platform::ui::test
