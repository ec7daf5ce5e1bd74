/*
 * Answers interface queries for a container row.
 */
#include "platform/ui/CListContainerElementUI.h"

namespace platform::ui {

void* CListContainerElementUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LISTITEM) {
        // The cast selects the interface's own address, which void* cannot adjust later.
        return static_cast<IListItemUI*>(this);
    }
    if (name == DUI_CTR_LISTCONTAINERELEMENT) {
        return this;
    }
    return CHorizontalLayoutUI::GetInterface(name);
}

}  // namespace platform::ui
