/*
 * Gives the toolkit one shared set of numbers and texts, so that senders and receivers agree on
 * them. Flags are single bits to be joined with | and tested with &, while events are consecutive
 * numbers to be compared or range-checked. Texts are inline pointers to wide strings, so two of
 * them compared with == compare addresses; comparing one with a std::wstring such as
 * TNotifyUI::sType compares characters.
 */
#pragma once
// Constants of the toolkit: control states, find flags, event kinds, the notification type
// texts (the system compares them exactly) and the interface names of the built-in controls.

#include "platform/ui/UiTypes.h"

namespace platform::ui {

// Control state bits (GetButtonState and friends).
constexpr UINT UISTATE_FOCUSED = 0x00000001;
// RowText::ColorFor tests this bit before UISTATE_HOT; a row with both has state 0x0A.
constexpr UINT UISTATE_SELECTED = 0x00000002;
// RowText::ColorFor does not read this bit: it takes a separate enabled flag, so a caller must
// pass both consistently.
constexpr UINT UISTATE_DISABLED = 0x00000004;
constexpr UINT UISTATE_HOT = 0x00000008;
constexpr UINT UISTATE_PUSHED = 0x00000010;
constexpr UINT UISTATE_READONLY = 0x00000020;
constexpr UINT UISTATE_CAPTURED = 0x00000040;

// Control flags (GetControlFlags).
constexpr UINT UIFLAG_TABSTOP = 0x00000001;
// Control flags reuse the values of the state bits: this one equals UISTATE_SELECTED, so the two
// sets must not share a variable.
constexpr UINT UIFLAG_SETCURSOR = 0x00000002;
constexpr UINT UIFLAG_WANTRETURN = 0x00000004;

// FindControl flags.
constexpr UINT UIFIND_ALL = 0x00000000;
// UIFIND_ALL is 0 and sets no bit, so testing for it with & never succeeds; it means that none of
// the flags below are given.
constexpr UINT UIFIND_VISIBLE = 0x00000001;
constexpr UINT UIFIND_ENABLED = 0x00000002;
constexpr UINT UIFIND_HITTEST = 0x00000004;
constexpr UINT UIFIND_TOP_FIRST = 0x00000008;
// The top bit does not fit a signed 32-bit int, so flags must be kept in a UINT.
constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// Events a control receives in DoEvent. The system's controls test the timer event by its
// number (27), so the numbering is fixed.
enum UiEventType : int {
    // The enum is unscoped, so its values convert to the int TEventUI::Type without a cast. Names
    // with a double underscore are limits for range checks.
    UIEVENT__FIRST = 1,
    // Key events lie strictly between this and UIEVENT__KEYEND, that is from 3 to 6.
    UIEVENT__KEYBEGIN = 2,
    UIEVENT_KEYDOWN = 3,
    UIEVENT_KEYUP = 4,
    UIEVENT_CHAR = 5,
    UIEVENT_SYSKEY = 6,
    UIEVENT__KEYEND = 7,
    // Mouse events lie strictly between 8 and 20, context menu and wheel included; a new one needs
    // a number inside these limits to pass such a check.
    UIEVENT__MOUSEBEGIN = 8,
    UIEVENT_MOUSEMOVE = 9,
    UIEVENT_MOUSELEAVE = 10,
    UIEVENT_MOUSEENTER = 11,
    UIEVENT_MOUSEHOVER = 12,
    UIEVENT_BUTTONDOWN = 13,
    UIEVENT_BUTTONUP = 14,
    UIEVENT_RBUTTONDOWN = 15,
    UIEVENT_RBUTTONUP = 16,
    UIEVENT_DBLCLICK = 17,
    UIEVENT_CONTEXTMENU = 18,
    UIEVENT_SCROLLWHEEL = 19,
    UIEVENT__MOUSEEND = 20,
    UIEVENT_KILLFOCUS = 21,
    UIEVENT_SETFOCUS = 22,
    UIEVENT_WINDOWSIZE = 23,
    UIEVENT_SETCURSOR = 24,
    UIEVENT_MEASUREITEM = 25,
    UIEVENT_DRAWITEM = 26,
    UIEVENT_TIMER = 27,
    UIEVENT_NOTIFY = 28,
    UIEVENT_COMMAND = 29,
    // One above the highest event. A new event could take 30 and move this to 31 without
    // renumbering the timer.
    UIEVENT__LAST = 30,
};

// Notification types, exactly as the system's handlers compare them.
inline constexpr const wchar_t* DUI_MSGTYPE_MENU = L"menu";
inline constexpr const wchar_t* DUI_MSGTYPE_LINK = L"link";
inline constexpr const wchar_t* DUI_MSGTYPE_TIMER = L"timer";
inline constexpr const wchar_t* DUI_MSGTYPE_CLICK = L"click";
// Spelled without an l, as in itemdbclick below; because the text is compared exactly, correcting
// the spelling would break its handlers.
inline constexpr const wchar_t* DUI_MSGTYPE_DBCLICK = L"dbclick";
inline constexpr const wchar_t* DUI_MSGTYPE_RETURN = L"return";
inline constexpr const wchar_t* DUI_MSGTYPE_SCROLL = L"scroll";
inline constexpr const wchar_t* DUI_MSGTYPE_DROPDOWN = L"dropdown";
inline constexpr const wchar_t* DUI_MSGTYPE_SETFOCUS = L"setfocus";
inline constexpr const wchar_t* DUI_MSGTYPE_KILLFOCUS = L"killfocus";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMCLICK = L"itemclick";
inline constexpr const wchar_t* DUI_MSGTYPE_TABSELECT = L"tabselect";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMSELECT = L"itemselect";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMEXPAND = L"itemexpand";
inline constexpr const wchar_t* DUI_MSGTYPE_WINDOWINIT = L"windowinit";
inline constexpr const wchar_t* DUI_MSGTYPE_WINDOWSIZE = L"windowsize";
inline constexpr const wchar_t* DUI_MSGTYPE_BUTTONDOWN = L"buttondown";
inline constexpr const wchar_t* DUI_MSGTYPE_MOUSEENTER = L"mouseenter";
inline constexpr const wchar_t* DUI_MSGTYPE_MOUSELEAVE = L"mouseleave";
inline constexpr const wchar_t* DUI_MSGTYPE_TEXTCHANGED = L"textchanged";
inline constexpr const wchar_t* DUI_MSGTYPE_HEADERCLICK = L"headerclick";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMDBCLICK = L"itemdbclick";
inline constexpr const wchar_t* DUI_MSGTYPE_SHOWACTIVEX = L"showactivex";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMCOLLAPSE = L"itemcollapse";
inline constexpr const wchar_t* DUI_MSGTYPE_ITEMACTIVATE = L"itemactivate";
inline constexpr const wchar_t* DUI_MSGTYPE_VALUECHANGED = L"valuechanged";
// Contains the text of DUI_MSGTYPE_VALUECHANGED, so a substring search would mix up the two;
// compare whole strings.
inline constexpr const wchar_t* DUI_MSGTYPE_MOVEVALUECHANGED = L"movevaluechanged";
inline constexpr const wchar_t* DUI_MSGTYPE_SELECTCHANGED = L"selectchanged";
inline constexpr const wchar_t* DUI_MSGTYPE_COLORCHANGED = L"colorchanged";
inline constexpr const wchar_t* DUI_MSGTYPE_CHECKCLICK = L"checkclick";

// Interface names answered by GetInterface.
inline constexpr const wchar_t* DUI_CTR_CONTROL = L"Control";
inline constexpr const wchar_t* DUI_CTR_CONTAINER = L"Container";
inline constexpr const wchar_t* DUI_CTR_VERTICALLAYOUT = L"VerticalLayout";
inline constexpr const wchar_t* DUI_CTR_HORIZONTALLAYOUT = L"HorizontalLayout";
inline constexpr const wchar_t* DUI_CTR_TABLAYOUT = L"TabLayout";
inline constexpr const wchar_t* DUI_CTR_LABEL = L"Label";
inline constexpr const wchar_t* DUI_CTR_TEXT = L"Text";
inline constexpr const wchar_t* DUI_CTR_BUTTON = L"Button";
inline constexpr const wchar_t* DUI_CTR_OPTION = L"Option";
inline constexpr const wchar_t* DUI_CTR_EDIT = L"Edit";
inline constexpr const wchar_t* DUI_CTR_PROGRESS = L"Progress";
inline constexpr const wchar_t* DUI_CTR_SLIDER = L"Slider";
inline constexpr const wchar_t* DUI_CTR_COMBO = L"Combo";
inline constexpr const wchar_t* DUI_CTR_COMBOEX = L"ComboEx";
inline constexpr const wchar_t* DUI_CTR_LIST = L"List";
inline constexpr const wchar_t* DUI_CTR_ILISTOWNER = L"IListOwner";
inline constexpr const wchar_t* DUI_CTR_LISTITEM = L"ListItem";
inline constexpr const wchar_t* DUI_CTR_LISTELEMENT = L"ListElement";
inline constexpr const wchar_t* DUI_CTR_LISTLABELELEMENT = L"ListLabelElement";
inline constexpr const wchar_t* DUI_CTR_LISTCONTAINERELEMENT = L"ListContainerElement";
inline constexpr const wchar_t* DUI_CTR_COLORPALETTE = L"ColorPalette";
inline constexpr const wchar_t* DUI_CTR_RICHEDIT = L"RichEdit";
inline constexpr const wchar_t* DUI_CTR_SCROLLBAR = L"ScrollBar";

// Menu alignment bits of CMenuWnd::Init.
constexpr UINT eMenuAlignment_Left = 1 << 1;
// The bits start at 1 << 1, so the values are 2, 4, 8 and 16; right with bottom is 8 | 16 = 24.
constexpr UINT eMenuAlignment_Top = 1 << 2;
constexpr UINT eMenuAlignment_Right = 1 << 3;
constexpr UINT eMenuAlignment_Bottom = 1 << 4;

// Messages the toolkit itself posts to a window: the tray icon's default callback and the
// chosen item of a menu window.
constexpr UINT UIMSG_TRAYICON = WM_USER + 1;
// WM_USER is 0x0400, which makes these two 1025 and 1145; a window's own WM_USER messages must
// avoid both numbers.
constexpr UINT WM_MENUCLICK = WM_USER + 121;

// The DPI values a paint manager accepts.
constexpr int kAcceptedDpi[] = {48, 72, 96, 120, 144, 168, 192};
// Defined in UiText.cpp as an exact search of the list, so 100 is refused rather than rounded. The
// entries run from 50% to 200% of 96 in steps of 25%.
bool IsAcceptedDpi(int dpi);

}  // namespace platform::ui
