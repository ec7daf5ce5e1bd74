/*
 * Runs a colour picker whose colours come from the palette control, the preset slots, the
 * collected slots or three number fields. Each source ends in the background colour of the preview
 * control, which is what OK reads as the result. A chosen collected slot also takes over new
 * colours from the other sources. Opening the window loads both slot rows from the user's palette
 * file or the defaults. Saving reads the document again, replaces one row and its index, and
 * writes the whole document back, so the other row survives.
 */
#include "ondrel/shell/CColorSelectWnd.h"

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "ondrel/device_model/TextConversions.h"
#include "ondrel/shell/ShellFolders.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/ui/CColorPaletteUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// Slots are numbered 0 to 19, in the control names as well as in the file's arrays.
constexpr int kSlotCount = 20;
constexpr wchar_t kOptionPrefix[] = L"color_option_";
constexpr wchar_t kCollectPrefix[] = L"collect_color_option_";
constexpr wchar_t kSevenColourImage[] = L"common/base1.png";
constexpr char kRoot[] = "coloroptioninfo";
constexpr char kOptions[] = "palletDialogcoloroption";
constexpr char kOptionSelect[] = "palletDialogcoloroption_selectitem";
constexpr char kCollect[] = "palletDialogcollectcoloroption";
constexpr char kCollectSelect[] = "palletDialogcollectcoloroption_selectitem";

// A colour written as hexadecimal digits (at most eight, as FormatHex8 writes them). Anything
// else is not a colour, so a damaged item leaves the control as the layout has it.
bool ParseColour(const Json::Value& item, uint32_t& colour) {
    if (!item.isObject() || !item.isMember("color") || !item["color"].isString()) {
        return false;
    }
    const std::string text = item["color"].asString();
    // Eight digits fill the 32 bits; with more, the leading ones would be shifted out unnoticed.
    if (text.empty() || text.size() > 8) {
        return false;
    }
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "B4" gives 0xB, then 0xB4.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // Written only once the whole text has parsed, so a failed call leaves the caller's value
    // alone.
    colour = value;
    return true;
}

std::wstring SlotName(const wchar_t* prefix, int i) {
    return prefix + std::to_wstring(i);
}

COptionUI* AsOption(CControlUI* control) {
    // A missing control and one that is not an option both give null, so callers need a single
    // test.
    return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

// The palette document to read from: the user's file when it has the palette's shape, else
// the default file's document. A damaged user file is not rewritten here; the next change
// writes a whole document built on the defaults.
Json::Value ReadPaletteDocument(const CJsonFile& json) {
    // A null result means neither file is usable: the loaders then stop early, while the savers
    // let PaletteArray build the structure from nothing.
    Json::Value document = json.ReadJsonFile(CColorSelectWnd::UserPaletteFile());
    if (document.isObject() && document.isMember(kRoot) && document[kRoot].isObject()) {
        return document;
    }
    Json::Value fallback = json.ReadJsonFile(CColorSelectWnd::DefaultPaletteFile());
    if (fallback.isObject() && fallback.isMember(kRoot) && fallback[kRoot].isObject()) {
        return fallback;
    }
    return Json::Value(Json::nullValue);
}

// The array member of the palette object, made an array of at least count items when it has
// another shape, so writes never meet a value of the wrong type.
Json::Value& PaletteArray(Json::Value& document, const char* name, int count) {
    // Each level gets its proper type before it is indexed, as JsonCpp rejects a string key on a
    // value that is neither an object nor null. The returned reference points into the document
    // and must not outlive it.
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    Json::Value& root = document[kRoot];
    if (!root.isObject()) {
        root = Json::Value(Json::objectValue);
    }
    Json::Value& array = root[name];
    if (!array.isArray()) {
        array = Json::Value(Json::arrayValue);
    }
    // The array only grows: new places are null, and items beyond the count are kept.
    if (array.size() < static_cast<Json::ArrayIndex>(count)) {
        array.resize(static_cast<Json::ArrayIndex>(count));
    }
    return array;
}

}  // namespace

CColorSelectWnd::CColorSelectWnd() {
    AddMessageMap({
        {DUI_MSGTYPE_WINDOWINIT, L"", [this](TNotifyUI& msg) { OnWindowInit(msg); }},
        {DUI_MSGTYPE_SELECTCHANGED, L"", [this](TNotifyUI& msg) { OnSelectChanged(msg); }},
        {DUI_MSGTYPE_KILLFOCUS, L"", [this](TNotifyUI& msg) { OnEditKillFocus(msg); }},
        {DUI_MSGTYPE_CHECKCLICK, L"", [this](TNotifyUI& msg) { OnCheckClick(msg); }},
        {DUI_MSGTYPE_ITEMSELECT, L"", [](TNotifyUI&) {}},
    });
}

std::wstring CColorSelectWnd::UserPaletteFile() {
    return ShellUserDataFolder() + kPaletteFileName;
}

std::wstring CColorSelectWnd::DefaultPaletteFile() {
    return ShellDefaultDataFolder() + kPaletteFileName;
}

void CColorSelectWnd::SetDpi(int dpi) {
    frame_.SetDpi(m_pm, dpi, "SET_WND DPI SET ERROR");
}

void CColorSelectWnd::InitWindow() {
    // The opener creates the window in unscaled pixels; at a higher DPI the scaled layout
    // would be cut off, so the window takes its layout's size at the window's DPI.
    const SIZE layout = m_pm.GetInitSize();
    // A layout without a size leaves the window as the opener made it. The zero position is
    // ignored because of SWP_NOMOVE.
    if (layout.cx > 0 && layout.cy > 0) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, m_pm.ScaleValue(layout.cx), m_pm.ScaleValue(layout.cy),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    frame_.FindTitleBar(m_pm, true);
    CControlUI* palette = m_pm.FindControl(L"Pallet");
    // Stays null when the layout has no such palette, so test it before use; OnClick also closes
    // with another code in that case.
    palette_ = palette ? static_cast<CColorPaletteUI*>(palette->GetInterface(DUI_CTR_COLORPALETTE))
                       : nullptr;
}

// Changes the colour but not the image over it, so callers follow with Set7Color(false) to uncover
// the colour.
void CColorSelectWnd::SetPreviewColour(uint32_t colour) {
    if (CControlUI* preview = m_pm.FindControl(L"color_show_btn")) {
        preview->SetBkColor(colour);
        preview->Invalidate();
    }
}

void CColorSelectWnd::ShowComponents(uint32_t colour) {
    // 0xFF00B4D8 gives 0, 180 and 216; the top byte is not shown.
    const uint32_t parts[] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    const wchar_t* names[] = {L"color_edit_r", L"color_edit_g", L"color_edit_b"};
    for (int i = 0; i < 3; ++i) {
        if (CControlUI* edit = m_pm.FindControl(names[i])) {
            edit->SetText(std::to_wstring(parts[i]));
        }
    }
}

// Clears the preview's image without touching sevenColour_, so a caller that wants the
// seven-colour image has to call Set7Color afterwards, as OnWindowInit does.
void CColorSelectWnd::SetColour(uint32_t colour) {
    if (CControlUI* preview = m_pm.FindControl(L"color_show_btn")) {
        preview->SetBkImage(L"");
        preview->SetBkColor(colour);
        preview->Invalidate();
    }
    if (palette_) {
        palette_->SetSelectColor(colour);
    }
    currentColour_ = colour;
    ShowComponents(colour);
}

void CColorSelectWnd::Enable7Color(bool enable) {
    if (COptionUI* option = AsOption(m_pm.FindControl(L"7color"))) {
        option->SetEnabled(enable);
        if (!enable) {
            option->Selected(false, false);
        }
    }
    if (CControlUI* layout = m_pm.FindControl(L"7color_layout")) {
        layout->SetVisible(enable);
    }
}

// Keeps the flag, the option and the preview image in step. The preview's background colour is not
// changed, so GetResultColour still returns the last plain colour while the image shows.
void CColorSelectWnd::Set7Color(bool set) {
    sevenColour_ = set ? 1 : 0;
    if (COptionUI* option = AsOption(m_pm.FindControl(L"7color"))) {
        option->Selected(set, false);
    }
    if (CControlUI* preview = m_pm.FindControl(L"color_show_btn")) {
        preview->SetBkImage(set ? kSevenColourImage : L"");
    }
}

uint32_t CColorSelectWnd::GetResultColour() {
    CControlUI* preview = m_pm.FindControl(L"color_show_btn");
    return preview ? preview->GetBkColor() : 0;
}

void CColorSelectWnd::ApplyCurrentColour() {
    // With no slot chosen the index is -1; the test below rejects that, whatever this lookup
    // finds.
    COptionUI* slot = AsOption(m_pm.FindControl(SlotName(kCollectPrefix, collectIndex_)));
    if (collectIndex_ >= 0 && slot && slot->IsSelected()) {
        slot->SetBkColor(currentColour_);
        slot->SetSelectedBkColor(currentColour_);
        slot->Selected(true, false);
        // "1" marks the slot as filled, and LoadCollectColors shows a stored colour only for
        // marked slots. Colour and mark must be set before the save, which reads both back from
        // the controls.
        slot->SetUserData(L"1");
        slot->SetBorderSize(0);
        SaveCollectColors();
    }
    // Picking a plain colour ends the seven-colour choice, whether or not a slot took the colour.
    SetPreviewColour(currentColour_);
    Set7Color(false);
}

void CColorSelectWnd::LoadColorOptions() {
    const Json::Value document = ReadPaletteDocument(json_);
    if (document.isNull()) {
        return;
    }
    // Reading an absent member of a const JsonCpp object gives a null value, so a missing list or
    // index fails the type checks below instead of raising an error.
    const Json::Value& root = document[kRoot];
    const Json::Value& items = root[kOptions];
    for (int i = 0; i < kSlotCount; ++i) {
        COptionUI* option = AsOption(m_pm.FindControl(SlotName(kOptionPrefix, i)));
        uint32_t colour = 0;
        if (option && items.isArray() && static_cast<Json::ArrayIndex>(i) < items.size() &&
            ParseColour(items[i], colour)) {
            option->SetBkColor(colour);
            option->SetSelectedBkColor(colour);
        }
    }
    // Without a usable integer the index keeps its present value.
    if (const std::optional<int> select = platform::JsonIntegerOf<int>(root[kOptionSelect])) {
        optionIndex_ = *select;
    }
}

void CColorSelectWnd::SaveColorOptions() {
    // Starting from the stored document keeps the collected colours, which this method does not
    // write. A slot whose control is missing keeps its stored item too.
    Json::Value document = ReadPaletteDocument(json_);
    Json::Value& items = PaletteArray(document, kOptions, kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        if (CControlUI* option = m_pm.FindControl(SlotName(kOptionPrefix, i))) {
            Json::Value item(Json::objectValue);
            item["color"] = FormatHex8(option->GetBkColor());
            items[i] = item;
        }
    }
    // PaletteArray has already made the root an object, so this write meets the right type.
    document[kRoot][kOptionSelect] = optionIndex_;
    json_.WriteJsonFile(UserPaletteFile(), document);
}

void CColorSelectWnd::LoadCollectColors() {
    const Json::Value document = ReadPaletteDocument(json_);
    if (document.isNull()) {
        return;
    }
    const Json::Value& items = document[kRoot][kCollect];
    for (int i = 0; i < kSlotCount; ++i) {
        if (!items.isArray() || static_cast<Json::ArrayIndex>(i) >= items.size()) {
            // A short list ends the loop, as no later slot can have an item; a single bad item is
            // only skipped.
            break;
        }
        uint32_t colour = 0;
        if (!ParseColour(items[i], colour)) {
            continue;
        }
        COptionUI* slot = AsOption(m_pm.FindControl(SlotName(kCollectPrefix, i)));
        if (!slot) {
            continue;
        }
        // ParseColour has accepted the item, so it is known to be an object and can be indexed by
        // name.
        const Json::Value& userData = items[i]["UserData"];
        const std::wstring data = userData.isString() ? Utf8ToUi(userData.asString()) : L"";
        if (IEquals(data, L"1")) {
            slot->SetBkColor(colour);
            slot->SetSelectedBkColor(colour);
            slot->SetBorderSize(0);
        } else {
            // An unmarked slot shows white whatever colour is stored with it, and keeps the border
            // the layout gave it.
            slot->SetBkColor(0xFFFFFFFF);
            slot->SetSelectedBkColor(0xFFFFFFFF);
        }
        slot->SetUserData(data);
    }
    // The window opens with no slot chosen, whatever was chosen last time.
    collectIndex_ = -1;
}

// Takes colours and marks from the controls, so a change must be in the control before this is
// called.
void CColorSelectWnd::SaveCollectColors() {
    Json::Value document = ReadPaletteDocument(json_);
    Json::Value& items = PaletteArray(document, kCollect, kSlotCount);
    for (int i = 0; i < kSlotCount; ++i) {
        if (CControlUI* slot = m_pm.FindControl(SlotName(kCollectPrefix, i))) {
            Json::Value item(Json::objectValue);
            item["color"] = FormatHex8(slot->GetBkColor());
            item["UserData"] = WideToUtf8(slot->GetUserData());
            items[i] = item;
        }
    }
    document[kRoot][kCollectSelect] = collectIndex_;
    json_.WriteJsonFile(UserPaletteFile(), document);
}

void CColorSelectWnd::OnWindowInit(TNotifyUI&) {
    // First use: the user's file starts as a copy of the default one. A file that exists but
    // does not parse is left alone, the palette reading the defaults until the next change;
    // a file whose text reads as empty (a zero byte first) is such a file too.
    const std::wstring userFile = UserPaletteFile();
    // With an error code the size query reports a missing file here instead of throwing.
    std::error_code error;
    const auto size = std::filesystem::file_size(platform::PathFromWide(userFile), error);
    if (error || size == 0) {
        json_.WriteJsonFile(userFile, json_.ReadJsonFile(DefaultPaletteFile()));
    }
    // The order matters: SetColour removes the preview image, and Set7Color puts it back when the
    // flag is set.
    SetColour(currentColour_);
    Set7Color(sevenColour_ != 0);
    LoadColorOptions();
    LoadCollectColors();
}

void CColorSelectWnd::OnClick(TNotifyUI& msg) {
    if (frame_.HandleTitleBarClick(*this, msg.pSender, true)) {
        return;
    }
    if (msg.pSender && msg.pSender->GetName() == L"okbtn") {
        if (palette_) {
            // Taken from the preview because choosing a filled collected slot changes the preview
            // but not currentColour_; this brings the two together before closing.
            currentColour_ = GetResultColour();
            Close(1);
        } else {
            Close(2);
        }
    }
}

void CColorSelectWnd::Notify(TNotifyUI& msg) {
    // Acts before the base class dispatches the message. The colour is not sent back to the
    // palette, since it came from there.
    if (msg.sType == DUI_MSGTYPE_COLORCHANGED && msg.pSender && msg.pSender->GetName() == L"Pallet" &&
        palette_) {
        currentColour_ = palette_->GetSelectColor();
        ApplyCurrentColour();
        ShowComponents(currentColour_);
    }
    WindowImplBase::Notify(msg);
}

void CColorSelectWnd::OnSelectChanged(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const std::wstring name = msg.pSender->GetName();
    // The toolkit's option raises "selectchanged" where a check box would raise "checkclick".
    if (name == L"7color") {
        OnCheckClick(msg);
        return;
    }
    std::wstring prefix;
    int index = 0;
    if (!SplitNameIndex(name, prefix, index)) {
        return;
    }
    // The whole prefix is compared, so "collect_color_option_3" is not taken for a preset slot
    // although it contains that prefix.
    if (prefix == kOptionPrefix) {
        optionIndex_ = index;
        SaveColorOptions();
        currentColour_ = msg.pSender->GetBkColor();
        if (palette_) {
            palette_->SetSelectColor(currentColour_);
        }
        // If a collected slot is still selected, this also stores the preset's colour in it.
        ApplyCurrentColour();
        ShowComponents(currentColour_);
    } else if (prefix == kCollectPrefix) {
        collectIndex_ = index;
        // A filled slot shows its colour. An empty one is only remembered as the target, and
        // ApplyCurrentColour fills it with the next colour picked.
        if (IEquals(msg.pSender->GetUserData(), L"1")) {
            SaveCollectColors();
            const uint32_t colour = msg.pSender->GetBkColor();
            SetPreviewColour(colour);
            Set7Color(false);
            if (palette_) {
                palette_->SetSelectColor(colour);
            }
            ShowComponents(colour);
        }
    }
}

void CColorSelectWnd::OnCheckClick(TNotifyUI& msg) {
    if (!msg.pSender || msg.pSender->GetName() != L"7color") {
        return;
    }
    COptionUI* option = AsOption(msg.pSender);
    // A sender that is not an option counts as not selected.
    sevenColour_ = option && option->IsSelected() ? 1 : 0;
    if (CControlUI* preview = m_pm.FindControl(L"color_show_btn")) {
        preview->SetBkImage(sevenColour_ ? kSevenColourImage : L"");
    }
}

void CColorSelectWnd::OnEditKillFocus(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const std::wstring sender = msg.pSender->GetName();
    if (sender != L"color_edit_r" && sender != L"color_edit_g" && sender != L"color_edit_b") {
        return;
    }
    uint32_t parts[3] = {0, 0, 0};
    const wchar_t* names[] = {L"color_edit_r", L"color_edit_g", L"color_edit_b"};
    for (int i = 0; i < 3; ++i) {
        CControlUI* edit = m_pm.FindControl(names[i]);
        if (!edit) {
            continue;
        }
        const std::wstring text = edit->GetText();
        // An empty field counts as 0 and is rewritten to show it.
        if (text.empty()) {
            edit->SetText(L"0");
            continue;
        }
        // Digits only are typed; a longer run of them still only means "more than 255".
        unsigned long value = 0;
        for (wchar_t c : text) {
            if (c < L'0' || c > L'9') {
                // The first other character ends the number, so "12a" counts as 12.
                break;
            }
            value = value * 10 + static_cast<unsigned long>(c - L'0');
            if (value > 255) {
                // Holding the value at 256 keeps long input from overflowing: "9999" runs 9, 99,
                // 256, 256 and ends as 255. A further digit gives at least 2560, so the value
                // cannot fall back into range.
                value = 256;
            }
        }
        if (value > 255) {
            value = 255;
            edit->SetText(L"255");
        }
        parts[i] = static_cast<uint32_t>(value);
    }
    // The top byte is set to full: 255, 128 and 0 give 0xFFFF8000.
    currentColour_ = 0xFF000000u | parts[0] << 16 | parts[1] << 8 | parts[2];
    if (palette_) {
        palette_->SetSelectColor(currentColour_);
    }
    // ShowComponents is not needed here, because the fields already hold these numbers.
    ApplyCurrentColour();
}

LRESULT CColorSelectWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    return frame_.HandleSysCommand(*this, wParam, lParam, bHandled);
}

LRESULT CColorSelectWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                             BOOL& bHandled) {
    if (msg == WM_DPICHANGED) {
        frame_.OnDpiChanged(m_hWnd, m_pm, wParam, lParam);
    } else if (msg == WM_LANGUAGE_CHANGED_MSG) {
        SubWindowFrame::RepaintForLanguage(m_hWnd, m_pm);
    }
    // Left unhandled on purpose of the return value too: a DPI or language change is acted on
    // above and still reported as not consumed.
    bHandled = FALSE;
    return 0;
}
