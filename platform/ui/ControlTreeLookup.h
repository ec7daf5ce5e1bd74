#pragma once
// Lookups in a control tree: by name, by point (the topmost visible control that takes mouse
// input) and by class. Every lookup starts at root itself; a null root finds nothing.
//
// Threads: the UI thread.

#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CControlUI;

class ControlTreeLookup {
public:
    static CControlUI* ByName(CControlUI* root, std::wstring_view name);
    static CControlUI* ByPoint(CControlUI* root, POINT pt);
    // The index-th control of that class (GetClass), counted in tree order.
    static CControlUI* ByClass(CControlUI* root, std::wstring_view cls, int index);
    static std::vector<CControlUI*> AllByClass(CControlUI* root, std::wstring_view cls);
};

}  // namespace platform::ui
