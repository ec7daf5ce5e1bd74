#pragma once
// Pointer handling the two hand-image buttons share.

#include "platform/ui/CButtonUI.h"

// While the button holds the mouse capture, its pushed state follows whether the pointer is
// inside it; repaints.
void FollowPushedState(platform::ui::CButtonUI& button, const platform::ui::TEventUI& event);

// Enter and leave while enabled: the hot state follows and "msenter" / "msleave" is sent
// synchronously; repaints. Other events and a disabled button: nothing.
void ReportHover(platform::ui::CButtonUI& button, const platform::ui::TEventUI& event);
