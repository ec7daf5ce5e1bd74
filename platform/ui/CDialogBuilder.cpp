/*
 * Turns a layout, given as markup or as a file name, into a tree of controls. ReadLayout parses it
 * into markup_; a Window root then hands its fonts and defaults to the manager, and its first
 * child that yields a control becomes the tree. Build makes a node's control, then its children,
 * and adds it to the parent container. The markup stays in the builder, so CreateRoot can make the
 * root alone and BuildChildren can fill it later from the same builder.
 */
#include "platform/ui/CDialogBuilder.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ui/BuiltinControls.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {
// Deeper nesting than any real layout: guards against an include that includes itself.
constexpr int kMaxDepth = 64;
}  // namespace

bool CDialogBuilder::ReadLayout(std::wstring_view xml) {
    // The earlier markup goes first, so after a failed read there is no old layout left to build
    // from.
    markup_.reset();
    error_.clear();
    if (xml.empty()) {
        error_ = "layout: no file named";
        return false;
    }
    // The first character decides: markup has to begin with the bracket itself, and anything else
    // is taken as a name. A name for which the resource manager gives no path is used as the path.
    if (xml.front() == L'<') {
        markup_ = XmlDocument::ParseText(Utf8FromWide(xml), &error_);
    } else {
        std::wstring file = CResourceManager::GetInstance().GetXmlPath(xml);
        if (file.empty()) {
            file = xml;
        }
        markup_ = XmlDocument::ParseFile(ResolveResourceFile(file), &error_);
    }
    if (!markup_) {
        DebugOutput("layout " + Utf8FromWide(xml) + ": " + error_ + "\n");
        return false;
    }
    return true;
}

CControlUI* CDialogBuilder::Create(std::wstring_view xml, std::wstring_view /*type*/,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    if (!ReadLayout(xml)) {
        return nullptr;
    }
    return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateRoot(std::wstring_view xml, IDialogBuilderCallback* callback,
                                       CPaintManagerUI* manager) {
    if (!ReadLayout(xml)) {
        return nullptr;
    }
    if (IEquals(markup_->name, L"Window") || IEquals(markup_->name, L"Include")) {
        error_ = "layout: the root is not a control";
        return nullptr;
    }
    // Makes the root with its attributes only; its child nodes wait for BuildChildren.
    callback_ = callback;
    return MakeControl(*markup_, manager);
}

bool CDialogBuilder::BuildChildren(CControlUI* root, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager) {
    auto* container =
        root ? static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
    if (!markup_ || !container) {
        return false;
    }
    callback_ = callback;
    for (const XmlNode& child : markup_->children) {
        // The root counts as level 0, so its children start at 1. A child that cannot be built is
        // left out and the result stays true.
        Build(child, container, manager, 1);
    }
    return true;
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    if (!markup_) {
        return nullptr;
    }
    callback_ = callback;
    const XmlNode& root = *markup_;
    if (!IEquals(root.name, L"Window")) {
        return Build(root, parent, manager, 0);
    }
    // Size, minimum and caption are taken only from a layout that fills the window itself: one
    // with a manager, without a parent and not reached through an Include.
    const bool isWindowLayout = manager && !parent && !nested_;
    // This has to come before any control is built, because MakeControl reads the manager's
    // defaults and a later Default node would miss controls already made.
    ApplyWindowNode(root, manager, isWindowLayout);
    for (const XmlNode& child : root.children) {
        if (IEquals(child.name, L"Font") || IEquals(child.name, L"Default") ||
            IEquals(child.name, L"Image")) {
            continue;
        }
        if (CControlUI* control = Build(child, parent, manager, 0)) {
            return control;
        }
    }
    error_ = "layout: no control";
    return nullptr;
}

void CDialogBuilder::ApplyWindowNode(const XmlNode& window, CPaintManagerUI* manager,
                                     bool isWindowLayout) {
    if (!manager) {
        return;
    }
    for (const XmlNode& child : window.children) {
        if (IEquals(child.name, L"Font")) {
            const std::wstring* idText = child.Attribute(L"id");
            const std::wstring* name = child.Attribute(L"name");
            const std::wstring* size = child.Attribute(L"size");
            auto flag = [&child](const wchar_t* attribute) {
                const std::wstring* value = child.Attribute(attribute);
                return value && ParseBool(*value);
            };
            const int fontSize = size ? ParseInt(*size, 12) : 12;
            const std::wstring face = name ? *name : std::wstring();
            // The default flag and the id are independent, so one Font node may set the default
            // font, add a numbered font, or do both. A missing size means 12, a missing flag means
            // false.
            if (flag(L"default")) {
                manager->SetDefaultFont(face, fontSize, flag(L"bold"), flag(L"underline"),
                                        flag(L"italic"), flag(L"shared"));
            }
            if (idText) {
                manager->AddFont(ParseInt(*idText, -1), face, fontSize, flag(L"bold"),
                                 flag(L"underline"), flag(L"italic"), flag(L"shared"));
            }
        } else if (IEquals(child.name, L"Default")) {
            const std::wstring* name = child.Attribute(L"name");
            const std::wstring* value = child.Attribute(L"value");
            if (name && value) {
                manager->AddDefaultAttributeList(*name, *value);
            }
        }
    }
    if (!isWindowLayout) {
        return;
    }
    for (const auto& [name, value] : window.attributes) {
        if (IEquals(name, L"size")) {
            // The first layout built for a window gives its size, not a sub-layout.
            const SIZE size = ParseSize(value);
            if (manager->GetInitSize().cx == 0) {
                manager->SetInitSize(size.cx, size.cy);
            }
        } else if (IEquals(name, L"mininfo")) {
            const SIZE size = ParseSize(value);
            manager->SetMinInfo(size.cx, size.cy);
        } else if (IEquals(name, L"caption")) {
            manager->SetCaptionRect(ParseRect(value));
        }
    }
}

CControlUI* CDialogBuilder::MakeControl(const XmlNode& node, CPaintManagerUI* manager) {
    // The order sets who wins: built-in, then the callback, then the factory. A class registered
    // under a built-in tag is therefore not reached from here.
    CControlUI* control = CreateBuiltinControl(node.name);
    if (!control && callback_) {
        control = callback_->CreateControl(node.name.c_str());
    }
    if (!control) {
        control = CControlFactory::GetInstance().CreateControl(node.name);
    }
    if (!control) {
        DebugOutput("layout: unknown tag " + Utf8FromWide(node.name) + " left out\n");
        return nullptr;
    }
    // The manager is set before the attributes because their setters report changes to it. There
    // is no parent yet, and bInit false keeps Init from running.
    control->SetManager(manager, nullptr, false);
    if (manager) {
        const std::wstring defaults = manager->GetDefaultAttributeList(node.name);
        if (!defaults.empty()) {
            control->ApplyAttributeList(defaults);
        }
    }
    // The node's own attributes follow the defaults and so override them: a default width of 80
    // and a node width of 120 end at 120.
    for (const auto& [name, value] : node.attributes) {
        control->SetAttribute(name, value);
    }
    return control;
}

CControlUI* CDialogBuilder::Build(const XmlNode& node, CControlUI* parent, CPaintManagerUI* manager,
                                  int depth) {
    // Level 64 is still built and level 65 refused; the parent is kept without that child.
    if (depth > kMaxDepth) {
        error_ = "layout: nested too deeply";
        return nullptr;
    }
    auto* container =
        parent ? static_cast<CContainerUI*>(parent->GetInterface(DUI_CTR_CONTAINER)) : nullptr;

    if (IEquals(node.name, L"Include")) {
        const std::wstring* source = node.Attribute(L"source");
        const std::wstring* countText = node.Attribute(L"count");
        // A count of 0 or below still builds one copy, and 3 reads and builds the source three
        // times, giving separate controls.
        const int count = countText ? std::max(1, ParseInt(*countText, 1)) : 1;
        CControlUI* first = nullptr;
        for (int i = 0; source && i < count; ++i) {
            CDialogBuilder sub;
            // The null parent below would make a Window root in the included file look like the
            // window's own layout; this flag stops it from setting the window's size.
            sub.nested_ = true;
            // The parent is passed as null so that the copy is added once, by the Add below, and
            // not also inside the nested Build.
            CControlUI* control = sub.Create(*source, {}, callback_, manager, nullptr);
            if (!control) {
                continue;
            }
            if (container) {
                container->Add(control);
            }
            if (!first) {
                first = control;
            }
        }
        return first;
    }

    CControlUI* control = MakeControl(node, manager);
    if (!control) {
        return nullptr;
    }

    // Child nodes under a control that is no container are ignored.
    if (auto* self = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER))) {
        // Each child adds itself to this container.
        for (const XmlNode& child : node.children) {
            Build(child, self, manager, depth + 1);
        }
    }

    // Added only after its own children, so the parent container receives a finished subtree.
    // Without a container the control is just returned to the caller.
    if (container) {
        container->Add(control);
    }
    return control;
}

}  // namespace platform::ui
