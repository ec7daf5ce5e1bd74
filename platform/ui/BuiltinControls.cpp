/*
 * Turns a layout tag into a new control by walking a constant table that pairs each tag with a
 * creation function. Nothing is kept between calls, so asking twice for one tag gives two separate
 * controls, and each belongs to the caller. A further built-in needs its header and one row in the
 * table.
 */
#include "platform/ui/BuiltinControls.h"

#include "platform/ui/CButtonUI.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/CComboExUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CHorizontalLayoutUI.h"
#include "platform/ui/CLabelUI.h"
#include "platform/ui/CListContainerElementUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CProgressUI.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/CSliderUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/CVerticalLayoutUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {

// One plain function per control type, so that the table can hold its address. T must derive from
// CControlUI and have a default constructor.
template <typename T>
CControlUI* Make() {
    return new T();
}

struct BuiltinTag {
    const wchar_t* tag;
    CControlUI* (*create)();
};

// Label and Text both make a CLabelUI. No tag occurs twice, so the order of the rows does not
// matter.
constexpr BuiltinTag kBuiltins[] = {
    {L"Control", &Make<CControlUI>},
    {L"Container", &Make<CContainerUI>},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
    {L"TabLayout", &Make<CTabLayoutUI>},
    {L"Label", &Make<CLabelUI>},
    {L"Text", &Make<CLabelUI>},
    {L"Button", &Make<CButtonUI>},
    {L"Option", &Make<COptionUI>},
    {L"Edit", &Make<CEditUI>},
    {L"Progress", &Make<CProgressUI>},
    {L"Slider", &Make<CSliderUI>},
    {L"Combo", &Make<CComboUI>},
    {L"ComboEx", &Make<CComboExUI>},
    {L"List", &Make<CListUI>},
    {L"ListLabelElement", &Make<CListLabelElementUI>},
    {L"ListContainerElement", &Make<CListContainerElementUI>},
    {L"ColorPalette", &Make<CColorPaletteUI>},
    {L"RichEdit", &Make<CRichEditUI>},
};

}  // namespace

CControlUI* CreateBuiltinControl(std::wstring_view tag) {
    for (const BuiltinTag& builtin : kBuiltins) {
        if (IEquals(tag, builtin.tag)) {
            return builtin.create();
        }
    }
    return nullptr;
}

}  // namespace platform::ui
