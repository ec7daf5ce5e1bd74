/*
 * Runs the layout checker in two settings. The first test checks the staged skin as it ships and
 * turns each finding into a failure. The fixture tests write a small skin into a scratch folder,
 * check one layout of it and compare the formatted findings with expected text. Most of them go
 * through CheckBody, which wraps a body in a 200 x 100 window; those that need panels, hidden
 * groups or a layout without a window set up a checker themselves. Expected findings depend on the
 * pixel sizes in the XML, so a changed size can change what a test proves.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/base/TestFolder.h"
#include "tools/layout_check/LayoutCheck.h"
#include "tools/layout_check/ProgramPanels.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The build supplies this path; the Font and skin folders are expected directly below it.
const fs::path kStage = ONDREL_STAGE_DIR;

// Every shipped layout passes, at 96 and 144 DPI in every language: new layouts are covered
// as soon as they are in data/skin.
// The program's panels are built into their tags, and the device pages' hidden groups are
// checked shown.
TEST(ShippedLayouts, PassTheLayoutCheck) {
    LayoutChecker checker(kStage);
    // The panel map and the list of pages with hidden groups are handed over before the first
    // Check, since they change what it looks at.
    checker.SetPanelLayouts(ProgramPanelLayouts());
    checker.SetShowHiddenIn(ProgramShowHiddenIn());
    // With no fonts loaded the text measurements would prove nothing, so this is checked ahead of
    // the findings.
    EXPECT_GT(checker.LoadedFonts(), 0);
    const std::vector<std::string> layouts = checker.ShippedLayouts();
    // A panel file that is absent from the shipped list would not get a check of its own in the
    // loop below.
    for (const auto& [tag, file] : ProgramPanelLayouts()) {
        EXPECT_THAT(layouts, ::testing::Contains(file)) << "the panel of " << tag;
    }
    // Two known names guard against an empty or partial list, with which the loop below would pass
    // without checking much.
    EXPECT_THAT(layouts, ::testing::Contains("XML/gallery.xml"));
    EXPECT_THAT(layouts, ::testing::Contains("theme.xml"));
    // The match is exact and in order, so adding a language means adding its file here.
    EXPECT_THAT(checker.Languages(), ::testing::ElementsAre("lan_cn.xml", "lan_en.xml"));
    for (const std::string& layout : layouts) {
        for (const LayoutFinding& finding : checker.Check(layout)) {
            // ADD_FAILURE does not end the test, so one run reports the findings of all layouts.
            ADD_FAILURE() << FormatFinding(finding);
        }
    }
}

// A small skin of its own with the shipped fonts and one real image.
class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = scratch_.Path();
        // A fatal failure in SetUp keeps the test body from running, so nothing is written to a
        // path built from an empty folder name.
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "skin" / "common");
        // The fonts are linked and not copied, so texts are measured with the same faces as in the
        // shipped skin.
        fs::create_directory_symlink(kStage / "Font", folder_ / "Font");
        fs::copy_file(kStage / "skin/common/panel.png", folder_ / "skin/common/panel.png");
        fs::copy_file(kStage / "skin/common/panel@2x.png", folder_ / "skin/common/panel@2x.png");
        // single.png deliberately gets no @2x partner; the case of the missing 2x image depends on
        // that.
        fs::copy_file(kStage / "skin/common/panel.png", folder_ / "skin/common/single.png");
        Write("res.xml", "<Resources/>");
        // t_long is a whole sentence in English and a single character in Chinese, so one narrow
        // box can overflow in one language and fit in the other.
        Write("lan_en.xml",
              "<Language><Text id=\"t_ok\" value=\"OK\"/>"
              "<Text id=\"t_long\" value=\"A much longer text than the box\"/></Language>");
        Write("lan_cn.xml", "<Language><Text id=\"t_ok\" value=\"确定\"/>"
                            "<Text id=\"t_long\" value=\"短\"/></Language>");
        // Font 8 is the one font this skin defines, and the Button default refers to it. Tests
        // that use font 77 or 9 rely on those ids being absent.
        Write("theme.xml",
              "<Window><Font id=\"8\" name=\"Noto Sans\" size=\"12\" shared=\"true\"/>"
              "<Default name=\"Button\" value=\"font=&quot;8&quot;\"/></Window>");
    }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a checker reads it. Writing the same name again replaces the old text.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / "skin" / name) << text;
    }
    // A window of 200 x 100 with the theme and the given body.
    std::vector<std::string> CheckBody(const std::string& body,
                                       const std::string& settings = "") {
        // The settings stand before the theme's include, so a Default given there is overridden by
        // the theme's; one of the cases below expects exactly that finding. The file stays on
        // disk, and some tests check it again with their own checker.
        Write("case.xml", "<Window size=\"200,100\">" + settings +
                              "<Include source=\"theme.xml\"/>" + body + "</Window>");
        // A new checker for each body keeps panel maps and other settings from carrying over
        // between cases.
        LayoutChecker checker(folder_);
        std::vector<std::string> lines;
        for (const LayoutFinding& finding : checker.Check("case.xml")) {
            lines.push_back(FormatFinding(finding));
        }
        return lines;
    }

    // A folder of its own per run, so parallel runs of the suite never share one.
    TestFolder scratch_;
    fs::path folder_;
};

// Covers arrangements that could be mistaken for faults: tab pages that share one box, and a list
// whose two rows of 16 px need 32 px in a height of 20 but can scroll.
TEST_F(LayoutCheckTest, AGoodLayoutHasNoFindings) {
    EXPECT_THAT(CheckBody("<VerticalLayout bkimage=\"file='common/panel.png' corner='6,6,6,6'\">"
                          "<Button name=\"ok\" text=\"t_ok\" resourcetext=\"true\" height=\"28\"/>"
                          "<TabLayout><Label text=\"a\"/><Label text=\"b\"/></TabLayout>"
                          "<Container><Label text=\"c\"/><Label text=\"d\"/></Container>"
                          "<List vscrollbar=\"true\" height=\"20\">"
                          "<ListLabelElement text=\"1\" height=\"16\"/>"
                          "<ListLabelElement text=\"2\" height=\"16\"/></List>"
                          "</VerticalLayout>"),
                ::testing::IsEmpty());
}

TEST_F(LayoutCheckTest, EachProblemIsNamedWithItsControl) {
    // The settings go ahead of the theme's include and the body after it. The expected text is
    // only a part of a finding, so measured sizes, DPI and language can be left out where they
    // don't matter.
    struct Case {
        const char* what;
        std::string body;
        std::string settings;
        const char* expected;
    };
    // Most cases break one thing in an otherwise valid window. In the overlap case left takes 0 to
    // 80 and the padding of -20 makes right start at 60, so they share 20 px, while right still
    // ends at 140, inside the 200 px window. A control without a name is identified through its
    // parent, as in col/Control[0].
    const Case cases[] = {
        {"missing image", "<Control name=\"pic\" bkimage=\"common/nope.png\"/>", "",
         "case.xml: pic: bkimage: no image common/nope.png"},
        {"missing 2x image", "<Button name=\"b\" normalimage=\"file='common/single.png'\"/>", "",
         "case.xml: b: normalimage: no 2x image single@2x.png"},
        {"missing image in a default", "<Control/>",
         "<Default name=\"Edit\" value=\"bkimage=&quot;common/gone.png&quot;\"/>",
         "case.xml: <Default Edit>: bkimage: no image common/gone.png"},
        {"undefined font", "<Label name=\"l\" font=\"77\" text=\"x\"/>", "",
         "case.xml: <file>: font 77 is not defined"},
        {"face not shipped", "<Control/>", "<Font id=\"3\" name=\"No Such Face\" size=\"12\"/>",
         "case.xml: <Font 3>: font face \"No Such Face\" is not among the shipped fonts"},
        {"overlapping siblings",
         "<HorizontalLayout name=\"row\"><Button name=\"left\" width=\"80\"/>"
         "<Button name=\"right\" width=\"80\" padding=\"-20,0,0,0\"/></HorizontalLayout>",
         "", "case.xml: right: overlaps left"},
        {"outside the parent",
         "<HorizontalLayout><VerticalLayout name=\"narrow\" width=\"100\">"
         "<Button name=\"wide\" width=\"150\"/></VerticalLayout></HorizontalLayout>",
         "", "case.xml: wide: lies outside its parent"},
        {"unnamed control outside the parent",
         "<VerticalLayout name=\"col\" width=\"100\"><Control height=\"150\"/></VerticalLayout>", "",
         "case.xml: col/Control[0]: lies outside its parent"},
        {"text too tall",
         "<VerticalLayout><Label name=\"flat\" text=\"Tall\" height=\"6\"/></VerticalLayout>", "",
         "case.xml: flat: text \"Tall\" needs"},
        {"text id missing from a language",
         "<VerticalLayout><Label name=\"lab\" text=\"t_none\" resourcetext=\"true\"/></VerticalLayout>",
         "", "case.xml: lab: text id t_none is missing from the language file (at 96 DPI, lan_cn.xml)"},
        {"default replaced by the theme", "<Control/>",
         "<Default name=\"Button\" value=\"height=&quot;30&quot;\"/>",
         "case.xml: <Default Button>: replaced by the one of theme.xml"},
        {"every tab page is checked, not only the shown one",
         "<TabLayout selectedid=\"0\"><Label text=\"a\"/>"
         "<VerticalLayout><Label name=\"hidden_page_label\" text=\"t_none\" resourcetext=\"true\"/>"
         "</VerticalLayout></TabLayout>",
         "", "case.xml: hidden_page_label: text id t_none is missing"},
        {"a hidden control's text id is checked too",
         "<VerticalLayout><HorizontalLayout visible=\"false\">"
         "<Label name=\"later\" text=\"t_gone\" resourcetext=\"true\"/></HorizontalLayout>"
         "</VerticalLayout>",
         "", "case.xml: later: text id t_gone is missing"},
        {"missing include", "<Include source=\"nothing.xml\"/><Control/>", "",
         "case.xml: <Include>: includes nothing.xml, which is missing"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = CheckBody(c.body, c.settings);
        // Contains allows further findings, as the same fault may be reported again for another
        // DPI or language.
        EXPECT_THAT(lines, ::testing::Contains(HasSubstr(c.expected))) << c.what;
    }
}

TEST_F(LayoutCheckTest, ProgramPanelsAreCheckedInsideTheBoxTheirPageGivesThem) {
    // The panel's rows need 3 x 40 px; its page gives it 100.
    Write("rows.xml", "<VerticalLayout name=\"rows_root\">"
                      "<Button name=\"r1\" height=\"40\"/><Button name=\"r2\" height=\"40\"/>"
                      "<Button name=\"r3\" height=\"40\"/></VerticalLayout>");
    const std::string page = "<VerticalLayout><RowPanel name=\"panel\"/></VerticalLayout>";
    EXPECT_THAT(CheckBody(page), ::testing::IsEmpty()) << "an unknown tag is a placeholder";
    Write("case.xml", "<Window size=\"200,100\"><Include source=\"theme.xml\"/>" + page + "</Window>");
    LayoutChecker checker(folder_);
    // The tag is registered in lower case although the page writes RowPanel.
    checker.SetPanelLayouts({{"rowpanel", "rows.xml"}});
    std::vector<std::string> lines;
    for (const LayoutFinding& finding : checker.Check("case.xml")) {
        lines.push_back(FormatFinding(finding));
    }
    // The rows take 0 to 40, 40 to 80 and 80 to 120, so in a box of 100 px just r3 crosses the
    // edge, by 20 px.
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("case.xml: r3: lies outside its parent")));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("r1:"))));
    // In a box that scrolls, the panel's height is its own.
    Write("case.xml", "<Window size=\"200,100\"><Include source=\"theme.xml\"/><VerticalLayout "
                      "vscrollbar=\"true\"><RowPanel height=\"136\"/></VerticalLayout></Window>");
    // The same checker reads the rewritten file afresh. The three rows need 120 px and the panel
    // now has 136; that is more than the window's 100, which the scroll bar makes acceptable.
    EXPECT_THAT(checker.Check("case.xml"), ::testing::IsEmpty());
}

TEST_F(LayoutCheckTest, HiddenGroupsAreCheckedShownOneAtATimeWhereAsked) {
    // Each hidden row fits when shown on its own; a tall one pushes the last row out.
    const std::string body =
        "<VerticalLayout name=\"col\"><Button name=\"top\" height=\"30\"/>"
        "<HorizontalLayout name=\"small_hint\" height=\"20\" visible=\"false\"/>"
        "<HorizontalLayout name=\"tall_hint\" height=\"50\" visible=\"false\"/>"
        "<Button name=\"style_template\" height=\"80\" visible=\"false\"/>"
        "<Button name=\"last\" height=\"30\"/></VerticalLayout>";
    // This call also leaves the body in case.xml, which the checker below reads, so it has to come
    // first.
    EXPECT_THAT(CheckBody(body), ::testing::IsEmpty()) << "only where asked";
    LayoutChecker checker(folder_);
    // The entry is just the beginning of the name case.xml, so a short prefix is enough to choose
    // a layout.
    checker.SetShowHiddenIn({"ca"});
    std::vector<std::string> lines;
    for (const LayoutFinding& finding : checker.Check("case.xml")) {
        lines.push_back(FormatFinding(finding));
    }
    // The two visible buttons take 60 px. With small_hint the column needs 80 and fits in 100;
    // with tall_hint it needs 110, so last ends 10 px below the edge.
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("case.xml: last: lies outside its parent")));
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("with tall_hint shown")));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("with small_hint shown"))));
    // At 80 px the hidden button would overflow the column too if it were shown, so its absence
    // proves that it is not treated as a hidden group.
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("style_template"))));
    // A hidden text that does not fit is found though nothing shows it at first.
    Write("case.xml", "<Window size=\"200,100\"><Include source=\"theme.xml\"/><VerticalLayout>"
                      "<HorizontalLayout height=\"20\" visible=\"false\"><Label name=\"later\" "
                      "text=\"t_long\" resourcetext=\"true\" width=\"30\"/></HorizontalLayout>"
                      "</VerticalLayout></Window>");
    // Without this the findings of the previous layout would stay in the list and could satisfy
    // the next check.
    lines.clear();
    for (const LayoutFinding& finding : checker.Check("case.xml")) {
        lines.push_back(FormatFinding(finding));
    }
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("case.xml: later: text \"A much longer text")));
    // A tab layout's other pages are its hidden children: checked as pages, not shown together.
    Write("case.xml", "<Window size=\"200,100\"><Include source=\"theme.xml\"/><TabLayout>"
                      "<VerticalLayout height=\"90\"/><VerticalLayout height=\"90\"/></TabLayout>"
                      "</Window>");
    // Shown together the pages would need 180 px in a window of 100; each alone needs 90 and fits.
    EXPECT_THAT(checker.Check("case.xml"), ::testing::IsEmpty());
}

// With no Window element around it, the root's minwidth and minheight serve as the box: 120 x 50.
// The button is 60 px high and so ends 10 px below it.
TEST_F(LayoutCheckTest, ASubLayoutIsCheckedInTheSmallestBoxItDeclares) {
    Write("page.xml", "<VerticalLayout minwidth=\"120\" minheight=\"50\">"
                      "<Button name=\"b\" height=\"60\"/></VerticalLayout>");
    LayoutChecker checker(folder_);
    const std::vector<LayoutFinding> findings = checker.Check("page.xml");
    // The assertion stops the test before findings[0] is read from an empty list.
    ASSERT_FALSE(findings.empty());
    EXPECT_THAT(FormatFinding(findings[0]), HasSubstr("page.xml: b: lies outside its parent (0,0,120,60 in 0,0,120,50)"));
}

TEST_F(LayoutCheckTest, TextsAreMeasuredPerLanguageAndDpi) {
    // The English text overflows at both DPIs; the Chinese one fits.
    const std::vector<std::string> lines =
        CheckBody("<VerticalLayout><Button name=\"small\" text=\"t_long\" resourcetext=\"true\" "
                  "width=\"60\" height=\"28\"/></VerticalLayout>");
    // The box and the text both grow with the DPI: 60 x 28 at 96 DPI becomes 90 x 42 at 144, which
    // is still too narrow for the sentence.
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("(at 96 DPI, lan_en.xml)")));
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("(at 144 DPI, lan_en.xml)")));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("lan_cn.xml"))));
    // A box that grows with the DPI keeps fitting its text.
    EXPECT_THAT(CheckBody("<VerticalLayout><Label text=\"t_ok\" resourcetext=\"true\" width=\"40\" "
                          "height=\"20\"/></VerticalLayout>"),
                ::testing::IsEmpty());
}

TEST_F(LayoutCheckTest, SubLayoutsHaveTheThemeOfTheirWindow) {
    Write("panel.xml", "<VerticalLayout width=\"120\" height=\"60\">"
                       "<Button name=\"b\" font=\"8\" height=\"28\"/></VerticalLayout>");
    LayoutChecker checker(folder_);
    // The panel includes no theme itself, yet font 8 is found, so the checker must have brought in
    // theme.xml.
    EXPECT_THAT(checker.Check("panel.xml"), ::testing::IsEmpty());
    // Font 9 is not in the theme either, which shows that the borrowed theme does not switch the
    // font check off.
    Write("panel.xml", "<VerticalLayout><Button name=\"b\" font=\"9\"/></VerticalLayout>");
    const std::vector<LayoutFinding> findings = checker.Check("panel.xml");
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(FormatFinding(findings[0]), "panel.xml: <file>: font 9 is not defined");
}

TEST_F(LayoutCheckTest, ProgramControlsArePlaceholdersAndThemesNeedNoControl) {
    // An unknown tag is checked for its place; its children stack like a container's.
    EXPECT_THAT(CheckBody("<VerticalLayout><DeviceWidget name=\"w\" height=\"40\">"
                          "<Label text=\"a\"/><Label text=\"b\"/></DeviceWidget></VerticalLayout>"),
                ::testing::IsEmpty());
    LayoutChecker checker(folder_);
    // A layout that holds just fonts and defaults is valid, with no control to place.
    EXPECT_THAT(checker.Check("theme.xml"), ::testing::IsEmpty());
    // The resource index and the language files are no layouts.
    EXPECT_THAT(checker.ShippedLayouts(), ::testing::ElementsAre("case.xml", "theme.xml"));
    const std::vector<LayoutFinding> none = checker.Check("no-such.xml");
    // A file that cannot be loaded gives a single finding, not one for each DPI and language.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(FormatFinding(none[0]), "no-such.xml: <file>: missing or not well-formed XML");
}

}  // namespace
}  // namespace platform::ui

// The font and text libraries keep process-wide caches until the process ends; the leak
// checker of sanitizer builds would report them.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its exact name, hence the C linkage; in other builds
    // nothing calls it. Each leak: entry hides the leaks whose call stack matches that library
    // name, so leaks from the program's own code are still reported unless they pass through one
    // of these.
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\n"
           "leak:libcairo\nleak:libfreetype\n";
}
// Turns off the summary of matched suppressions that would otherwise be printed at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
