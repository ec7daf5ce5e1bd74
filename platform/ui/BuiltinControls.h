#pragma once
// The controls the layout builder knows by tag, compared without case: Control, Container,
// VerticalLayout, HorizontalLayout, TabLayout, Label, Text, Button, Option, Edit, Progress,
// Slider, Combo, ComboEx, List, ListLabelElement, ListContainerElement, ColorPalette, RichEdit.

#include <string_view>

namespace platform::ui {

class CControlUI;

// A new control for the tag, or null when the tag is not a built-in.
CControlUI* CreateBuiltinControl(std::wstring_view tag);

}  // namespace platform::ui
