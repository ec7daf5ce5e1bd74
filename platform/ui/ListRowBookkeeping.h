#pragma once
// The row bookkeeping a list and a combo share: reaching a child as a row, keeping every row's
// index equal to its place, and keeping the selected index on its row when rows come or go.
//
// Threads: the UI thread.

#include "platform/ui/CContainerUI.h"

namespace platform::ui {

class ListRowBookkeeping {
public:
    // The child at index as a row, or null when there is none or it is not a row.
    static IListItemUI* ItemAt(const CContainerUI& owner, int index);
    // Gives the rows from index on their place as index.
    static void Reindex(const CContainerUI& owner, int from);
    // After a child was added at index: a row gets its owner, the rows their new places, and
    // curSel follows its row; a row added already selected becomes curSel.
    static void RowAdded(CContainerUI& owner, CControlUI* control, int index, int& curSel);
    // After the child at index was removed: curSel follows its row or becomes -1 when it was
    // the removed one.
    static void RowRemoved(const CContainerUI& owner, int index, int& curSel);
};

}  // namespace platform::ui
