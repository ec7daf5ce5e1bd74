#pragma once
// GDK key values to the virtual-key codes the toolkit's key messages carry.

#include "platform/ui/UiTypes.h"

namespace platform::ui {

// 0 for a key without a virtual-key code of its own.
WPARAM VirtualKeyFromKeyval(unsigned int keyval);

}  // namespace platform::ui
