/*
 * Renumbers rows and moves the owner's selected index, passed in by reference, when a child comes
 * or goes. The container must have been changed already, because the new numbers are read from its
 * current contents. Children that are not rows take up a place in the count but are skipped.
 */
#include "platform/ui/ListRowBookkeeping.h"

#include <algorithm>

namespace platform::ui {

IListItemUI* ListRowBookkeeping::ItemAt(const CContainerUI& owner, int index) {
    CControlUI* control = owner.GetItemAt(index);
    return control ? static_cast<IListItemUI*>(control->GetInterface(DUI_CTR_LISTITEM)) : nullptr;
}

void ListRowBookkeeping::Reindex(const CContainerUI& owner, int from) {
    for (int i = std::max(0, from); i < owner.GetCount(); ++i) {
        if (IListItemUI* item = ItemAt(owner, i)) {
            item->SetIndex(i);
        }
    }
}

void ListRowBookkeeping::RowAdded(CContainerUI& owner, CControlUI* control, int index,
                                  int& curSel) {
    auto* item = static_cast<IListItemUI*>(control->GetInterface(DUI_CTR_LISTITEM));
    if (item) {
        item->SetOwner(&owner);
    }
    Reindex(owner, index);
    // With curSel 2, a child added at 1 or 2 pushes the selected row to 3; one added at 3 leaves
    // it at 2.
    if (curSel >= index) {
        ++curSel;
    }
    // A row that comes selected (selected="true" in a layout) becomes the owner's selection;
    // outside multi-select it replaces the one selected before.
    if (item && item->IsSelected() && curSel != index) {
        IListOwnerUI* listOwner = item->GetOwner();
        // In multi-select the earlier row stays selected and only curSel moves to the new one.
        if (curSel >= 0 && !(listOwner && listOwner->IsMultiSelect())) {
            if (IListItemUI* previous = ItemAt(owner, curSel)) {
                previous->Select(false);
            }
        }
        curSel = index;
    }
}

void ListRowBookkeeping::RowRemoved(const CContainerUI& owner, int index, int& curSel) {
    Reindex(owner, index);
    if (index == curSel) {
        curSel = -1;
    } else if (index < curSel) {
        // With curSel 4, removing child 1 moves the selected row to 3.
        --curSel;
    }
}

}  // namespace platform::ui
