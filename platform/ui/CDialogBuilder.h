#pragma once
// Builds a control tree from a layout file (format in README.md). A tag is resolved by the
// built-in controls, then by the window's creation callback, then by the control factory;
// a tag none of them knows is left out with its subtree (and logged). <Include> builds
// another layout in place; <Font> and <Default> fill the paint manager. A missing or broken
// layout gives null.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/XmlDocument.h"

namespace platform::ui {

class CControlUI;
class CPaintManagerUI;
class IDialogBuilderCallback;

class CDialogBuilder {
public:
    // xml: an id of the resource index ("XML_MAIN"), a file relative to the resource path
    // (either separator), an absolute file, or the layout text itself when it starts with '<'.
    CControlUI* Create(std::wstring_view xml, std::wstring_view type = {},
                       IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // Builds again from the layout read by the last Create (one row of a list, say).
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

    // A tree built in two steps: CreateRoot reads the layout and makes only its root control
    // (with its attributes); BuildChildren later makes the rest of the tree inside that root,
    // as Create would have. Null for a missing or broken layout, or a "Window" layout (whose
    // root is not a control).
    CControlUI* CreateRoot(std::wstring_view xml, IDialogBuilderCallback* callback = nullptr,
                           CPaintManagerUI* manager = nullptr);
    // False when no layout was read or the root is not a container.
    bool BuildChildren(CControlUI* root, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr);

    const XmlNode* GetMarkup() const { return markup_ ? &*markup_ : nullptr; }
    const std::string& GetLastErrorMessage() const { return error_; }

private:
    bool ReadLayout(std::wstring_view xml);
    // Makes the node's control with its defaults and attributes; null for an unknown tag.
    CControlUI* MakeControl(const XmlNode& node, CPaintManagerUI* manager);
    CControlUI* Build(const XmlNode& node, CControlUI* parent, CPaintManagerUI* manager, int depth);
    void ApplyWindowNode(const XmlNode& window, CPaintManagerUI* manager, bool isWindowLayout);

    std::optional<XmlNode> markup_;
    IDialogBuilderCallback* callback_ = nullptr;
    std::string error_;
    bool nested_ = false;
};

}  // namespace platform::ui
