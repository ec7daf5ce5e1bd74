#pragma once
// The mouse and key handling every list row shares, whatever its base class: selection through
// the owner, "itemclick", "itemactivate" and the hot state.

#include "platform/ui/CControlUI.h"

namespace platform::ui {

// True when the event was a row event and has been handled.
bool HandleListItemEvent(CControlUI& row, IListItemUI& item, TEventUI& event);

}  // namespace platform::ui
