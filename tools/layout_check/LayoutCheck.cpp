/*
 * Checks skin layouts and returns what is wrong with them as findings. A check first walks the
 * XML, following includes, for images, fonts and overridden defaults; then, for each DPI and
 * language, it builds the layout, places it and walks the control tree for bad positions and
 * texts. A live tree goes through the same tree walk without being built, and can also be painted
 * to a PNG. The resource path, shared fonts, DPI and language are process-wide, so checks must not
 * run side by side, and the last DPI and language stay set afterwards.
 */
#include "tools/layout_check/LayoutCheck.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/IPainter.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/UiInterfaces.h"
#include "platform/ui/UiText.h"
#include "platform/ui/XmlDocument.h"
#include "platform/ui/displayfonts/PrivateFonts.h"
#include "platform/ui/display/CairoPainter.h"
#include "platform/ui/displayfonts/TextMeasure.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {

// The theme every window includes (data/skin/README.md).
constexpr const char* kTheme = "theme.xml";

// Includes nest only a few levels; this bounds a file that includes itself.
constexpr int kMaxIncludeDepth = 16;

std::string Narrow(std::wstring_view text) { return Utf8FromWide(text); }

// The size test comes first because the subtraction would wrap around for a text shorter than the
// tail. "normalimage" ends with "image"; "age" does not.
bool EndsWithNoCase(std::wstring_view text, std::wstring_view tail) {
    return text.size() >= tail.size() && IEquals(text.substr(text.size() - tail.size()), tail);
}

// name="value" pairs of a <Default> value, as the control applies them.
std::vector<std::pair<std::wstring, std::wstring>> ParseAttributeList(std::wstring_view list) {
    // For font="3" bkimage="a.png" this gives (font, 3) and (bkimage, a.png). A malformed tail
    // ends the parse, and the pairs read before it are kept.
    std::vector<std::pair<std::wstring, std::wstring>> result;
    size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && std::iswspace(list[at])) {
            ++at;
        }
        const size_t eq = list.find(L'=', at);
        if (eq == std::wstring_view::npos) {
            break;
        }
        std::wstring name(list.substr(at, eq - at));
        // Drops blanks between the name and its equals sign, so that later name comparisons match.
        while (!name.empty() && std::iswspace(name.back())) {
            name.pop_back();
        }
        const size_t open = list.find(L'"', eq);
        if (open == std::wstring_view::npos) {
            break;
        }
        const size_t close = list.find(L'"', open + 1);
        if (close == std::wstring_view::npos) {
            break;
        }
        result.emplace_back(std::move(name), std::wstring(list.substr(open + 1, close - open - 1)));
        // Going on after the closing quote lets a value hold blanks and equals signs of its own,
        // as image strings do.
        at = close + 1;
    }
    return result;
}

// The file an image string names: the string itself, or its file='' or res='' key.
std::wstring ImageFileOf(std::wstring_view image) {
    // Without an equals sign the whole string is the file name. Otherwise file='a.png'
    // corner='2,2,2,2' gives a.png.
    if (image.find(L'=') == std::wstring_view::npos) {
        return std::wstring(image);
    }
    // The file key wins when both are present; res is tried when file is absent or its quote is
    // not closed.
    for (const wchar_t* key : {L"file='", L"res='"}) {
        const size_t at = image.find(key);
        if (at == std::wstring_view::npos) {
            continue;
        }
        const size_t start = at + wcslen(key);
        const size_t end = image.find(L'\'', start);
        if (end != std::wstring_view::npos) {
            return std::wstring(image.substr(start, end - start));
        }
    }
    // A string with keys but neither of these names no file, and CheckImage passes over it.
    return {};
}

// Such files share the skin folder and the .xml extension with the layouts, so ShippedLayouts
// tells them apart by their root tag.
bool IsNonLayoutRoot(const XmlNode& root) {
    return IEquals(root.name, L"Resources") || IEquals(root.name, L"Language");
}

// Include is not among these; Check accepts it separately when it decides whether a window holds
// nothing but settings.
bool IsWindowSetting(const XmlNode& node) {
    return IEquals(node.name, L"Font") || IEquals(node.name, L"Default") ||
           IEquals(node.name, L"Image");
}

// Makes the short class name used in control paths: "LabelUI" becomes "Label". A class called just
// "UI" keeps its name, so the label does not become empty.
std::string ClassLabel(const CControlUI& control) {
    std::string cls = Narrow(control.GetClass());
    if (cls.size() > 2 && cls.compare(cls.size() - 2, 2, "UI") == 0) {
        cls.resize(cls.size() - 2);
    }
    return cls;
}

// Edges that merely touch do not count: with a.right and b.left both 100, the test is 100 < 100
// and fails. Neighbours in a row are therefore not reported.
bool Intersects(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The order is left, top, right, bottom, so the last two numbers are edges and not a width and
// height.
std::string RectText(const RECT& rc) {
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom);
}

// Tags of the program's own controls become plain containers: checked for their place, and
// filled from their panel layout when the program fills them from one.
class PlaceholderCallback : public IDialogBuilderCallback {
public:
    // Both arguments are kept by reference, so the panel map and the manager must outlive the
    // callback.
    PlaceholderCallback(const std::map<std::wstring, std::wstring>& panels, CPaintManagerUI& manager)
        : panels_(panels), manager_(manager) {}

    // A tag the factory knows gives the real control; any other tag gets a placeholder, so an
    // unknown tag never makes the build fail here.
    CControlUI* CreateControl(const wchar_t* tag) override {
        if (CControlUI* control = CControlFactory::GetInstance().CreateControl(tag)) {
            return control;
        }
        auto* placeholder = new CContainerUI();
        placeholders.insert(placeholder);
        const auto panel = panels_.find(ToLower(tag));
        // The keys are lower case (see SetPanelLayouts), hence the lowered tag. The depth limit
        // stops a panel whose layout contains its own tag: at the limit the placeholder simply
        // stays empty.
        if (panel != panels_.end() && depth_ < kMaxIncludeDepth) {
            // Built as the program builds it: the file's root becomes the panel's child.
            ++depth_;
            CDialogBuilder builder;
            // Passing this callback on lets program tags inside the panel become placeholders too.
            builder.Create(panel->second, {}, this, &manager_, placeholder);
            --depth_;
        }
        return placeholder;
    }
    // Used only to recognise a control by its address when CheckTree asks whether its children may
    // overlap; the set does not own them.
    std::set<const CControlUI*> placeholders;

private:
    const std::map<std::wstring, std::wstring>& panels_;
    CPaintManagerUI& manager_;
    int depth_ = 0;
};

}  // namespace

// Gives one line such as "main.xml: ok_btn: lies outside its parent (...)".
std::string FormatFinding(const LayoutFinding& finding) {
    return finding.file + ": " + finding.control + ": " + finding.problem;
}

// Holds what lasts between checks (fonts, painter, cached language ids, settings) and the flags
// that steer the recursive CheckTree. Whoever sets a flag for one walk must put it back, because
// the next check starts from the same object.
struct LayoutChecker::Impl {
    fs::path folder;
    fs::path skin;
    int fonts = 0;
    // Sizes come from the display's own painter, so the check measures what windows draw;
    // glyph coverage from pango directly.
    std::unique_ptr<CairoPainter> painter;
    std::unique_ptr<TextMeasure> measure;
    std::map<std::string, std::set<std::wstring>> languageIds;
    // Set while the pages of one tab layout are shown in turn.
    bool visitingPages = false;
    // Whether every page of a tab layout is checked, or only the one shown (a live tree).
    bool everyPage = true;
    // Program tags filled from a panel layout: lower-case tag -> file.
    std::map<std::wstring, std::wstring> panels;
    // Beginnings of layout paths relative to the skin folder; Check compares them with the layout
    // it was given.
    std::vector<std::string> showHiddenIn;
    // The control the layout built, laid out again whenever a hidden group is shown; null
    // when hidden groups stay hidden.
    CControlUI* root = nullptr;
    // Containers being checked again with one hidden child shown: their other hidden children
    // stay hidden meanwhile (the program shows them one by one, not all together).
    std::set<const CControlUI*> revealing;

    // One check of one layout.
    struct Run {
        std::string file;
        std::vector<LayoutFinding> findings;
        // Control and problem joined by a separator that keeps the two parts apart, so "a" with
        // "bc" differs from "ab" with "c".
        std::set<std::string> seen;
        // Gathered while walking the XML but tested only after a build, since a font may be
        // defined by the theme and not by the layout itself.
        std::set<int> fontIds;
        bool hasControl = false;

        // Reports each pair of control and problem once per run. Problems from the tree walk end
        // with the DPI and language, so the same fault at two DPIs gives two findings; problems
        // without that ending are merged over all passes.
        void Add(const std::string& control, const std::string& problem) {
            if (seen.insert(control + "\x1f" + problem).second) {
                findings.push_back({file, control, problem});
            }
        }
    };

    // Looks the name up in the resource index first and falls back to the name itself. The path is
    // set even when nothing is returned; a missing file and one that does not parse both give an
    // empty result.
    std::optional<XmlNode> ParseLayout(const std::wstring& name, fs::path* path) const {
        std::wstring file = CResourceManager::GetInstance().GetXmlPath(name);
        *path = ResolveResourceFile(file.empty() ? name : file);
        std::error_code error;
        if (!fs::is_regular_file(*path, error)) {
            return std::nullopt;
        }
        return XmlDocument::ParseFile(*path);
    }

    // Tests that the named file exists and, for a PNG, that its double-size partner does too. A
    // missing base image is reported alone, without a second finding for the partner.
    void CheckImage(Run& run, const std::string& where, const std::wstring& attribute,
                    const std::wstring& value) const {
        const std::wstring file = ImageFileOf(value);
        if (file.empty()) {
            return;
        }
        const std::wstring indexed = CResourceManager::GetInstance().GetImagePath(file);
        const fs::path path = ResolveResourceFile(indexed.empty() ? file : indexed);
        std::error_code error;
        if (!fs::is_regular_file(path, error)) {
            run.Add(where, Narrow(attribute) + ": no image " + Narrow(file));
            return;
        }
        if (path.extension() == ".png") {
            fs::path twice = path;
            twice.replace_filename(path.stem().string() + "@2x.png");
            if (!fs::is_regular_file(twice, error)) {
                run.Add(where, Narrow(attribute) + ": no 2x image " + twice.filename().string());
            }
        }
    }

    // Any attribute whose name ends in "image" is taken as an image string. Font ids are only
    // collected here.
    void CheckAttributes(Run& run, const std::string& where,
                         const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
        for (const auto& [name, value] : attributes) {
            if (EndsWithNoCase(name, L"image")) {
                CheckImage(run, where, name, value);
            } else if (IEquals(name, L"font") || IEquals(name, L"itemfont")) {
                // A value that is not a number falls back to -1, which Check skips because it
                // tests only ids from 0 up.
                run.fontIds.insert(ParseInt(value, -1));
            }
        }
    }

    // Images, fonts and includes named in the XML, following includes.
    void WalkXml(Run& run, const XmlNode& node, int depth) {
        // Controls by name; settings by the name of the tag they style or their font id.
        const bool isFont = IEquals(node.name, L"Font");
        // Chooses the label findings appear under: a control named ok_btn gives "ok_btn", an
        // unnamed Button "<Button>", a Default for Button "<Default Button>" and a Font with id 3
        // "<Font 3>". A Font's name attribute is its face, so its id is used instead.
        const std::wstring* nameAttr = node.Attribute(isFont ? L"id" : L"name");
        const std::string where = nameAttr && !isFont && !IEquals(node.name, L"Default")
                                      ? Narrow(*nameAttr)
                                      : "<" + Narrow(node.name) +
                                            (nameAttr ? " " + Narrow(*nameAttr) : "") + ">";
        if (IEquals(node.name, L"Include")) {
            const std::wstring* source = node.Attribute(L"source");
            fs::path path;
            std::optional<XmlNode> included;
            if (source) {
                included = ParseLayout(*source, &path);
            }
            if (!included) {
                run.Add(where, "includes " + (source ? Narrow(*source) : std::string("nothing")) +
                                   ", which is missing or not well-formed");
            } else if (depth < kMaxIncludeDepth) {
                // Depth grows per include and not per nested tag, so deeply nested controls do not
                // use up the limit. Includes met at depth 0 to 15 are followed; one met at depth
                // 16 is reported.
                WalkXml(run, *included, depth + 1);
            } else {
                run.Add(where, "includes nested too deeply");
            }
            return;
        }
        if (IEquals(node.name, L"Font")) {
            const std::wstring* face = node.Attribute(L"name");
            if (face && !IsShippedFamily(*face)) {
                run.Add(where, "font face \"" + Narrow(*face) + "\" is not among the shipped fonts");
            }
            return;
        }
        if (IEquals(node.name, L"Default")) {
            // The attributes a Default hands out are packed into one string, so they have to be
            // split before their images and fonts can be checked.
            if (const std::wstring* value = node.Attribute(L"value")) {
                CheckAttributes(run, where, ParseAttributeList(*value));
            }
            return;
        }
        CheckAttributes(run, where, node.attributes);
        for (const XmlNode& child : node.children) {
            WalkXml(run, child, depth);
        }
    }

    // A window's own <Default> of a tag that its included theme styles too is replaced by the
    // theme's, because the include is applied after the window's settings.
    void CheckDefaultsAgainstIncludes(Run& run, const XmlNode& window) {
        // Collected in a pass of its own, so a Default written after the Include is found as well.
        // Names are lowered on both sides of the comparison.
        std::set<std::wstring> own;
        for (const XmlNode& child : window.children) {
            if (IEquals(child.name, L"Default")) {
                if (const std::wstring* name = child.Attribute(L"name")) {
                    own.insert(ToLower(*name));
                }
            }
        }
        for (const XmlNode& child : window.children) {
            const std::wstring* source = child.Attribute(L"source");
            if (!IEquals(child.name, L"Include") || !source) {
                continue;
            }
            fs::path path;
            std::optional<XmlNode> included = ParseLayout(*source, &path);
            if (!included) {
                // WalkXml has already reported an include that cannot be read.
                continue;
            }
            // Looks at the direct children of the included file only; settings that file includes
            // in turn are not compared.
            for (const XmlNode& setting : included->children) {
                const std::wstring* name = setting.Attribute(L"name");
                if (IEquals(setting.name, L"Default") && name && own.count(ToLower(*name))) {
                    run.Add("<Default " + Narrow(*name) + ">",
                            "replaced by the one of " + Narrow(*source) +
                                "; set the attributes on the controls instead");
                }
            }
        }
    }

    bool IsShippedFamily(const std::wstring& face) const;

    // Checks one control's text, then the places of its children, then each child in turn. The
    // tree must have been placed with SetPos before, because the rectangles are read as they
    // stand. The context is added to each problem, and a null id set turns the text id checks off.
    void CheckTree(Run& run, CPaintManagerUI& manager, const PlaceholderCallback& callback,
                   CControlUI* control, const std::string& path, const std::string& context,
                   const std::set<std::wstring>* ids) {
        auto* container = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER));
        CheckText(run, manager, control, path, context, ids);
        if (!container || control->GetInterface(DUI_CTR_COMBO)) {
            // A combo's rows live in its drop-down list, not in its box.
            return;
        }
        if (auto* tab = static_cast<CTabLayoutUI*>(control->GetInterface(DUI_CTR_TABLAYOUT));
            tab && !visitingPages && everyPage) {
            // Every page is seen by the user at some time: check each one shown.
            const int shown = tab->GetCurSel();
            // A page is selected, placed again in the tab's own rectangle and then checked, since
            // a page not shown so far may have no valid positions. The same control is passed
            // down, so the nested call works on the tab itself.
            for (int page = 0; page < tab->GetCount(); ++page) {
                tab->SelectItem(page, false);
                tab->SetPos(tab->GetPos(), false);
                visitingPages = true;  // the call below checks this page, not the pages again
                CheckTree(run, manager, callback, control, path, context, ids);
            }
            // Puts back the page that was shown, so that the rest of the walk sees the tree as it
            // was built.
            tab->SelectItem(shown, false);
            tab->SetPos(tab->GetPos(), false);
            return;
        }
        // Cleared before the children are visited, so that a tab layout inside this page goes
        // through its own pages as well.
        visitingPages = false;
        const RECT outer = control->GetPos();
        // A scrolling container may hold children above or below its box, but one that sticks out
        // sideways is still reported.
        const bool scrolls = container->IsVScrollEnabled();
        // In these containers children may share the same space, so overlaps are not reported. The
        // class name must match exactly: a derived layout with another class name is still tested.
        const bool stacks = callback.placeholders.count(control) > 0 ||
                            control->GetClass() == L"ContainerUI" ||
                            control->GetInterface(DUI_CTR_TABLAYOUT) != nullptr;
        std::map<std::string, int> counts;
        std::vector<std::pair<CControlUI*, std::string>> placed;
        std::vector<std::pair<CControlUI*, std::string>> hidden;
        for (int i = 0; i < container->GetCount(); ++i) {
            CControlUI* child = container->GetItemAt(i);
            const std::string cls = ClassLabel(*child);
            // Counted per class, with named and hidden children included: in a parent called root,
            // the second Label is "root/Label[1]" if it has no name. Hiding a sibling thus does
            // not rename the others.
            const int index = counts[cls]++;
            const std::string name = Narrow(child->GetName());
            const std::string childPath =
                !name.empty() ? name : path + "/" + cls + "[" + std::to_string(index) + "]";
            if (!child->IsVisible()) {
                // Shown later by the program: its texts must exist even now.
                CheckHiddenTextIds(run, child, childPath, context, ids);
                // Groups of controls are what the program shows and hides (a mode's rows, a
                // menu row); a hidden single control may be a style template never shown.
                if (child->GetInterface(DUI_CTR_CONTAINER) && !child->GetInterface(DUI_CTR_COMBO)) {
                    hidden.emplace_back(child, childPath);
                }
                continue;
            }
            const RECT rc = child->GetPos();
            // Equal edges are allowed. A child at 10,0,210,20 in a parent at 0,0,200,40 is
            // reported, because 210 is beyond 200.
            const bool outsideAcross = rc.left < outer.left || rc.right > outer.right;
            const bool outsideAlong = rc.top < outer.top || rc.bottom > outer.bottom;
            if (outsideAcross || (!scrolls && outsideAlong)) {
                run.Add(childPath, "lies outside its parent (" + RectText(rc) + " in " +
                                       RectText(outer) + ")" + context);
            }
            // Floating and empty children are neither tested nor remembered, so later siblings are
            // not compared with them either. Their own contents are still checked below.
            if (!stacks && !child->IsFloat() && rc.Width() > 0 && rc.Height() > 0) {
                // Comparing only with earlier siblings reports each overlapping pair once, under
                // the later of the two.
                for (const auto& [other, otherPath] : placed) {
                    if (Intersects(rc, other->GetPos())) {
                        run.Add(childPath, "overlaps " + otherPath + " (" + RectText(rc) +
                                               " and " + RectText(other->GetPos()) + ")" +
                                               context);
                    }
                }
                placed.emplace_back(child, childPath);
            }
            CheckTree(run, manager, callback, child, childPath, context, ids);
        }
        // A tab layout's hidden children are its other pages, checked above; a container
        // checked again for one of its hidden children leaves the others hidden.
        if (control->GetInterface(DUI_CTR_TABLAYOUT) || revealing.count(control) || !root) {
            return;
        }
        // Shows one hidden group, checks the whole container again because the group may push its
        // siblings out of place, then hides it. Groups hidden deeper down are shown in turn, so
        // their contexts add up: "with a shown with b shown".
        for (const auto& [child, childPath] : hidden) {
            child->SetVisible(true);
            // The layout is redone from the root and not just from this container, because a newly
            // shown group can change the sizes further up.
            root->SetPos(root->GetPos(), false);
            revealing.insert(control);
            CheckTree(run, manager, callback, control, path, context + " with " + childPath + " shown",
                      ids);
            revealing.erase(control);
            child->SetVisible(false);
            // Without this second layout, the siblings checked next would be judged at the
            // positions they had with the group shown.
            root->SetPos(root->GetPos(), false);
        }
    }

    // Measures a label's fixed text against its box less the padding, and checks that the fonts
    // can draw it. Text ids are checked for every control, edit boxes included.
    void CheckText(Run& run, CPaintManagerUI& manager, CControlUI* control,
                   const std::string& path, const std::string& context,
                   const std::set<std::wstring>* ids) {
        auto* label = static_cast<CLabelUI*>(control->GetInterface(DUI_CTR_LABEL));
        // What a user types scrolls inside the box; only fixed texts must fit.
        CheckTextId(run, control, path, context, ids);
        if (!label || control->GetInterface(DUI_CTR_EDIT)) {
            return;
        }
        const std::wstring text = control->GetText();
        if (text.empty()) {
            return;
        }
        const RECT pad = label->GetTextPadding();
        const RECT rc = control->GetPos();
        // The padding is stored unscaled while the control's rectangle is already in scaled
        // pixels, so only the padding goes through ScaleValue.
        const int width = rc.Width() - manager.ScaleValue(pad.left) - manager.ScaleValue(pad.right);
        const int height =
            rc.Height() - manager.ScaleValue(pad.top) - manager.ScaleValue(pad.bottom);
        const TFontInfo* font = manager.GetFontInfo(label->GetFont());
        // Without a font there is nothing to measure with; Check reports font ids that are not
        // defined.
        if (!font) {
            return;
        }
        const UINT style = label->GetTextStyle();
        // Single-line wins when both flags are set, so such a text must fit its width.
        const bool wraps = (style & DT_WORDBREAK) != 0 && (style & DT_SINGLELINE) == 0;
        // Unwrapped text is measured with width 0. A wrapping text whose box has no room left gets
        // 1 instead, so that it is not measured as if it did not wrap.
        const SIZE need = painter->MeasureText(text, font, style, wraps ? std::max(1, width) : 0);
        const std::string quoted = "text \"" + Narrow(text) + "\"";
        // Wrapped text and text cut with an ellipsis may be wider than the box, but the height
        // test below still applies to them. A text of 120 px in a box of 100 gives "needs 120 px
        // of width, has 100".
        if (!wraps && (style & DT_END_ELLIPSIS) == 0 && need.cx > width) {
            run.Add(path, quoted + " needs " + std::to_string(need.cx) + " px of width, has " +
                              std::to_string(width) + context);
        }
        if (need.cy > height) {
            run.Add(path, quoted + " needs " + std::to_string(need.cy) + " px of height, has " +
                              std::to_string(height) + context);
        }
        if (!measure->HasAllGlyphs(text, *font)) {
            run.Add(path, quoted + " has characters no shipped font draws" + context);
        }
    }

    // A resource text whose id the language lacks shows the bare id.
    void CheckTextId(Run& run, CControlUI* control, const std::string& path,
                     const std::string& context, const std::set<std::wstring>* ids) {
        if (!ids || !control->IsResourceText()) {
            return;
        }
        // With the flag off, GetText gives the id itself and not the looked-up text. The flag must
        // go back on, or the control would show the id from then on.
        control->SetResourceText(false);
        const std::wstring id = control->GetText();
        control->SetResourceText(true);
        if (!id.empty() && ids->count(id) == 0) {
            run.Add(path, "text id " + Narrow(id) + " is missing from the language file" + context);
        }
    }

    // Goes through a hidden subtree for text ids alone, since its positions mean nothing until it
    // is shown. Unnamed controls are numbered here by their place among all children: a Label
    // after a Button is "Label[1]", while CheckTree calls it "Label[0]".
    void CheckHiddenTextIds(Run& run, CControlUI* control, const std::string& path,
                            const std::string& context, const std::set<std::wstring>* ids) {
        CheckTextId(run, control, path, context, ids);
        auto* container = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER));
        for (int i = 0; container && i < container->GetCount(); ++i) {
            CControlUI* child = container->GetItemAt(i);
            const std::string name = Narrow(child->GetName());
            CheckHiddenTextIds(run, child,
                               name.empty() ? path + "/" + ClassLabel(*child) + "[" +
                                                  std::to_string(i) + "]"
                                            : name,
                               context, ids);
        }
    }

    // Returns null for no language, which switches the id checks off. A language file that cannot
    // be read gives an empty set, so every resource text id is then reported as missing.
    const std::set<std::wstring>* LanguageIds(const std::string& language) {
        if (language.empty()) {
            return nullptr;
        }
        auto it = languageIds.find(language);
        if (it == languageIds.end()) {
            std::set<std::wstring> ids;
            if (std::optional<XmlNode> root = XmlDocument::ParseFile(skin / language)) {
                for (const XmlNode& text : root->children) {
                    if (const std::wstring* id = text.Attribute(L"id")) {
                        ids.insert(*id);
                    }
                }
            }
            // Each file is read once and its ids kept. Adding to a std::map does not move its
            // other entries, so pointers returned earlier stay valid.
            it = languageIds.emplace(language, std::move(ids)).first;
        }
        return &it->second;
    }
};

bool LayoutChecker::Impl::IsShippedFamily(const std::wstring& face) const {
    return IsPrivateFontFamily(Narrow(face));
}

// Expects the program folder, with the skin below it, and makes that skin the process-wide
// resource path. A second checker for another folder would therefore redirect the first one too.
LayoutChecker::LayoutChecker(fs::path programFolder) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(programFolder);
    impl_->skin = impl_->folder / "skin";
    impl_->fonts = LoadPrivateFonts(impl_->folder);
    impl_->painter = std::make_unique<CairoPainter>();
    impl_->measure = std::make_unique<TextMeasure>();
    std::wstring resourcePath = WideFromPath(impl_->skin);
    resourcePath += L'/';
    // Set before res.xml is loaded, because that file is named relative to this path.
    CPaintManagerUI::SetResourcePath(resourcePath);
    CResourceManager::GetInstance().LoadResource(L"res.xml");
}

// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
LayoutChecker::~LayoutChecker() = default;

// Replaces the earlier list. An empty prefix matches every layout.
void LayoutChecker::SetShowHiddenIn(std::vector<std::string> prefixes) {
    impl_->showHiddenIn = std::move(prefixes);
}

// Replaces the earlier map. Of two tags that differ only in case, the first in the map's order is
// kept, since emplace does not overwrite.
void LayoutChecker::SetPanelLayouts(std::map<std::string, std::string> tagToLayout) {
    impl_->panels.clear();
    for (const auto& [tag, file] : tagToLayout) {
        impl_->panels.emplace(ToLower(WideFromUtf8(tag)), WideFromUtf8(file));
    }
}

int LayoutChecker::LoadedFonts() const { return impl_->fonts; }

// Lists the layouts as sorted paths relative to the skin folder, with forward slashes, ready to be
// passed to Check. A missing skin folder gives an empty list.
std::vector<std::string> LayoutChecker::ShippedLayouts() const {
    std::vector<std::string> layouts;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(impl_->skin, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".xml") {
            continue;
        }
        std::optional<XmlNode> root = XmlDocument::ParseFile(it->path());
        // A file that cannot be parsed stays in the list, so that Check reports it instead of it
        // going unnoticed.
        if (root && IsNonLayoutRoot(*root)) {
            continue;
        }
        layouts.push_back(fs::relative(it->path(), impl_->skin, error).generic_string());
    }
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}

// Looks only at the top of the skin folder and keeps the full file name, such as "lan_xx.xml",
// which is the form LanguageIds opens.
std::vector<std::string> LayoutChecker::Languages() const {
    std::vector<std::string> languages;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(impl_->skin, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lan_", 0) == 0 && entry.path().extension() == ".xml") {
            languages.push_back(name);
        }
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

// Checks a tree that is already built and placed, under the given label. An empty language leaves
// the text ids unchecked.
std::vector<LayoutFinding> LayoutChecker::CheckShown(CPaintManagerUI& manager, CControlUI* root,
                                                     const std::string& label,
                                                     const std::string& language) {
    Impl::Run run;
    run.file = label;
    if (!root) {
        run.Add("<tree>", "no control");
        return run.findings;
    }
    const std::string context = " (at " + std::to_string(manager.GetDPI()) + " DPI" +
                                (language.empty() ? std::string() : ", " + language) + ")";
    // This callback builds nothing, so its placeholder set is empty and overlaps are judged by the
    // controls' own classes.
    PlaceholderCallback none(impl_->panels, manager);
    // The tree's state is the program's: nothing hidden is shown, tabs show the page they show.
    impl_->root = nullptr;
    impl_->everyPage = false;
    const std::string name = Narrow(root->GetName());
    impl_->CheckTree(run, manager, none, root, name.empty() ? "root" : name, context,
                     impl_->LanguageIds(language));
    // Back on for the next Check, which relies on every tab page being visited.
    impl_->everyPage = true;
    return run.findings;
}

// Paints the tree as it is now placed. Returns false for no control, for an empty area and when
// the file cannot be written.
bool LayoutChecker::WritePicture(CPaintManagerUI& manager, CControlUI* root,
                                 const fs::path& png) const {
    if (!root) {
        return false;
    }
    const RECT area = root->GetPos();
    if (area.Width() <= 0 || area.Height() <= 0) {
        return false;
    }
    // The surface reaches to the right and bottom edges and not just the width and height, because
    // the controls paint at their own coordinates: an area of 10,20,110,70 needs 110 by 70 pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.right, area.bottom);
    CairoPainter painter;
    painter.SetTarget(surface);
    painter.BeginFrame(area, manager.GetDPI());
    painter.FillRect(area, 0xFF15171C);  // the window colour of the theme
    root->DoPaint(&painter, area, nullptr);
    painter.EndFrame();
    // The painter lets go of the surface before it is destroyed below.
    painter.SetTarget(nullptr);
    const bool written = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Walks the XML once, then builds and checks the layout anew for each pair of DPI and language.
// With no DPIs given, only the XML checks run.
std::vector<LayoutFinding> LayoutChecker::Check(const std::string& layout,
                                                const std::vector<int>& dpis) {
    Impl::Run run;
    run.file = layout;
    const std::wstring wide = WideFromUtf8(layout);
    fs::path path;
    std::optional<XmlNode> root = impl_->ParseLayout(wide, &path);
    if (!root) {
        run.Add("<file>", "missing or not well-formed XML");
        return run.findings;
    }
    impl_->WalkXml(run, *root, 0);
    const bool isWindow = IEquals(root->name, L"Window");
    if (isWindow) {
        impl_->CheckDefaultsAgainstIncludes(run, *root);
    }
    // A theme (settings without a control) has nothing to lay out.
    const bool settingsOnly =
        isWindow && std::all_of(root->children.begin(), root->children.end(),
                                [](const XmlNode& child) {
                                    return IsWindowSetting(child) || IEquals(child.name, L"Include");
                                });

    std::vector<std::string> languages = Languages();
    if (languages.empty()) {
        // One pass without a language still checks positions and text sizes when the skin ships no
        // language file.
        languages.push_back("");
    }
    for (int dpi : dpis) {
        for (const std::string& language : languages) {
            const std::string context =
                " (at " + std::to_string(dpi) + " DPI" +
                (language.empty() ? std::string() : ", " + language) + ")";
            // Shared fonts do not belong to a single manager, so they are cleared before each
            // pass; otherwise those of the previous DPI or layout would carry over.
            CPaintManagerUI::RemoveAllSharedFonts();
            CPaintManagerUI::SetAllDPI(dpi);
            // Loaded before the build and the measuring, so that the texts are those of this
            // language.
            if (!language.empty()) {
                CResourceManager::GetInstance().LoadLanguage(WideFromUtf8(language));
            }
            CPaintManagerUI manager;
            manager.SetDPI(dpi);
            PlaceholderCallback callback(impl_->panels, manager);
            if (!isWindow && fs::is_regular_file(impl_->skin / kTheme)) {
                // A sub-layout is built into a window that has the theme already.
                CDialogBuilder theme;
                theme.Create(WideFromUtf8(kTheme), {}, nullptr, &manager, nullptr);
            }
            CDialogBuilder builder;
            CControlUI* built = builder.Create(wide, {}, &callback, &manager, nullptr);
            if (!built) {
                if (!settingsOnly) {
                    run.Add("<file>", "builds no control");
                }
                // A theme ends here without a tree, so the font ids it uses are tested on this
                // path too. The message names no DPI, so it appears once however many passes find
                // it.
                for (int id : run.fontIds) {
                    if (id >= 0 && !manager.HasFont(id)) {
                        run.Add("<file>", "font " + std::to_string(id) + " is not defined");
                    }
                }
                continue;
            }
            manager.AttachDialog(built);
            // Width and height are settled separately, each by the first positive value: the
            // window's initial size, the root's fixed size, its minimum, then 800 by 572 scaled. A
            // root with a fixed width of 400 and no height gets 400 by the scaled 572.
            SIZE size = manager.GetInitSize();
            size.cx = size.cx > 0 ? manager.ScaleValue(size.cx) : built->GetFixedWidth();
            size.cy = size.cy > 0 ? manager.ScaleValue(size.cy) : built->GetFixedHeight();
            // The smallest box its window gives it.
            size.cx = size.cx > 0 ? size.cx : built->GetMinWidth();
            size.cy = size.cy > 0 ? size.cy : built->GetMinHeight();
            if (size.cx <= 0 || size.cy <= 0) {
                // A sub-layout without a size of its own is checked in the main window's box.
                size.cx = size.cx > 0 ? size.cx : manager.ScaleValue(800);
                size.cy = size.cy > 0 ? size.cy : manager.ScaleValue(572);
            }
            // Places the whole tree; CheckTree reads the rectangles this sets.
            built->SetPos(RECT{0, 0, size.cx, size.cy}, false);
            for (int id : run.fontIds) {
                if (id >= 0 && !manager.HasFont(id)) {
                    run.Add("<file>", "font " + std::to_string(id) + " is not defined");
                }
            }
            const std::string name = Narrow(built->GetName());
            const bool showHidden =
                std::any_of(impl_->showHiddenIn.begin(), impl_->showHiddenIn.end(),
                            [&](const std::string& prefix) { return layout.rfind(prefix, 0) == 0; });
            // Set only for layouts that match a prefix, and cleared after the walk because the
            // next pass builds another tree.
            impl_->root = showHidden ? built : nullptr;
            impl_->CheckTree(run, manager, callback, built, name.empty() ? "root" : name, context,
                             impl_->LanguageIds(language));
            impl_->root = nullptr;
        }
    }
    return run.findings;
}

}  // namespace platform::ui
