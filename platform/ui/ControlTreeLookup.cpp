/*
 * Runs each lookup as a walk by CControlUI::FindControl, given a match callback and an untyped
 * pointer to the query. A callback returns the control to accept it, or null to pass, and what
 * FindControl returns is the answer. The query sits on the stack of the lookup, so the pointer is
 * good only while that call runs.
 */
#include "platform/ui/ControlTreeLookup.h"

#include "platform/ui/CControlUI.h"

namespace platform::ui {

namespace {

CControlUI* MatchName(CControlUI* control, void* data) {
    return control->GetName() == *static_cast<const std::wstring_view*>(data) ? control : nullptr;
}

CControlUI* MatchPoint(CControlUI* control, void* data) {
    return control->GetPos().Contains(*static_cast<const POINT*>(data)) ? control : nullptr;
}

struct ClassQuery {
    std::wstring_view cls;
    int index;
    std::vector<CControlUI*>* all;
};

CControlUI* MatchClass(CControlUI* control, void* data) {
    auto* query = static_cast<ClassQuery*>(data);
    if (control->GetClass() != query->cls) {
        return nullptr;
    }
    // When collecting, a match is stored but still answered with null, so that the walk goes on to
    // the next control. The index plays no part here.
    if (query->all) {
        query->all->push_back(control);
        return nullptr;
    }
    // The count drops only on a class match: with index 1 the first match sees 1 and passes, the
    // second sees 0 and is returned.
    return query->index-- == 0 ? control : nullptr;
}

}  // namespace

CControlUI* ControlTreeLookup::ByName(CControlUI* root, std::wstring_view name) {
    if (!root || name.empty()) {
        return nullptr;
    }
    return root->FindControl(&MatchName, &name, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* ControlTreeLookup::ByPoint(CControlUI* root, POINT pt) {
    return root ? root->FindControl(&MatchPoint, &pt,
                                    UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST)
                : nullptr;
}

CControlUI* ControlTreeLookup::ByClass(CControlUI* root, std::wstring_view cls, int index) {
    if (!root) {
        return nullptr;
    }
    ClassQuery query{cls, index, nullptr};
    return root->FindControl(&MatchClass, &query, UIFIND_ALL | UIFIND_ME_FIRST);
}

std::vector<CControlUI*> ControlTreeLookup::AllByClass(CControlUI* root, std::wstring_view cls) {
    std::vector<CControlUI*> all;
    if (root) {
        ClassQuery query{cls, 0, &all};
        root->FindControl(&MatchClass, &query, UIFIND_ALL | UIFIND_ME_FIRST);
    }
    return all;
}

}  // namespace platform::ui
