/*
 * Shows a pop-up below an anchor control in which a background image or colour is picked. The
 * constructor creates the window, and WM_CREATE, handled inside that call, builds the layout, then
 * sizes and places it. Clicks are told apart by the sender's name and either switch the page or
 * broadcast the new skin. Losing focus or activation closes the window, and OnFinalMessage then
 * deletes the object, so it has to be allocated with new and not used after closing.
 */
#include "ondrel/shell/CSkinFrame.h"

#include "ondrel/shell/ShellFolders.h"
#include "ondrel/shell/SkinObserver.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/IniWriter.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/FileDialogHost.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

constexpr DWORD kExNoActivate = 0x08000000;
constexpr DWORD kExTopmost = 0x00000008;
constexpr UINT kWmNcActivate = 0x0086;
constexpr UINT kWmNcCalcSize = 0x0083;
constexpr UINT kWmNcPaint = 0x0085;
constexpr UINT kWindowIcon = 128;

void SelectSkinTab(CPaintManagerUI& pm, int page) {
    if (CControlUI* tab = pm.FindControl(L"skin_tab")) {
        if (auto* layout = static_cast<CTabLayoutUI*>(tab->GetInterface(DUI_CTR_TABLAYOUT))) {
            layout->SelectItem(page);
        }
    }
}

}  // namespace

// Turns a chosen path into a background text. A path without an equals sign is returned unchanged,
// quotes included; an empty result means the path cannot be expressed.
std::wstring BackgroundImageText(const std::wstring& chosenPath) {
    if (chosenPath.find(L'=') == std::wstring::npos) {
        return chosenPath;
    }
    // The quote would end the quoted value early, so such a path is refused.
    if (chosenPath.find(L'\'') != std::wstring::npos) {
        return {};
    }
    // For example, C:\a=b.png becomes file='C:\a=b.png', which keeps its equals sign inside the
    // value.
    return L"file='" + chosenPath + L"'";
}

// Both members are set before Create, because WM_CREATE already uses them to place the window. The
// parent serves only for the position and is not passed to Create as the owner.
CSkinFrame::CSkinFrame(HWND parent, CControlUI* anchor) : parent_(parent), anchor_(anchor) {
    Create(nullptr, L"skinframe", WS_POPUP | WS_VISIBLE, kExNoActivate | WS_EX_TOOLWINDOW | kExTopmost);
}

std::wstring CSkinFrame::MainIniFile() {
    return ShellUserDataFolder() + L"main.ini";
}

void CSkinFrame::OnFinalMessage(HWND) {
    // The notifier entry points at this object, so it is removed before the delete. Nothing may
    // touch a member after that.
    m_pm.RemoveNotifier(this);
    delete this;
}

void CSkinFrame::AdjustPosition() {
    if (!anchor_) {
        return;
    }
    const RECT anchor = anchor_->GetPos();
    const SIZE init = m_pm.GetInitSize();
    const int width = m_pm.ScaleValue(init.cx);
    // The parent's windows have no frame, so its client origin is its window origin.
    RECT parentRect;
    if (!parent_ || !GetWindowRect(parent_, &parentRect)) {
        // Without a parent rectangle the anchor's position is taken as screen coordinates.
        parentRect = RECT{0, 0, 0, 0};
    }
    // Lines up the right edges: with the parent's left at 100, the anchor's right at 300 and a
    // width of 250, the pop-up starts at 150. Its top meets the anchor's bottom.
    SetWindowPos(m_hWnd, nullptr, parentRect.left + anchor.right - width, parentRect.top + anchor.bottom,
                 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CSkinFrame::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (msg) {
    case WM_CREATE: {
        SetIcon(kWindowIcon);
        m_pm.Init(m_hWnd);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(L"skin.xml", {}, nullptr, &m_pm);
        if (root) {
            m_pm.AttachDialog(root);
        }
        m_pm.AddNotifier(this);
        // The initial size comes from the layout, so this has to follow the build above;
        // AdjustPosition reads it too.
        const SIZE init = m_pm.GetInitSize();
        if (init.cx > 0 && init.cy > 0) {
            SetWindowPos(m_hWnd, nullptr, 0, 0, m_pm.ScaleValue(init.cx), m_pm.ScaleValue(init.cy),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        AdjustPosition();
        return 0;
    }
    case WM_KILLFOCUS:
        Close(0);
        break;
    case WM_ACTIVATE:
        // The pop-up host reports a press outside as deactivation; it goes away as on a
        // focus loss.
        if (LOWORD(wParam) == WA_INACTIVE) {
            Close(0);
        }
        break;
    case kWmNcActivate:
        if (!IsIconic(m_hWnd)) {
            // TRUE for a deactivation lets it go ahead, and answering here keeps the default
            // handling from drawing a caption.
            return wParam == 0 ? 1 : 0;
        }
        break;
    case kWmNcCalcSize:
    case kWmNcPaint:
        // Zero for the size message leaves the whole window as client area, and for the paint
        // message it means no frame is drawn.
        return 0;
    default:
        break;
    }
    if (m_pm.MessageHandler(msg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

void CSkinFrame::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        OnClick(msg.pSender);
    }
}

// FLAGS is 1 for an image picked from the page and 0 for the reset to the default background.
void CSkinFrame::NoteSkinImage(int flags, const std::wstring& image) {
    platform::IniWriter ini(platform::PathFromWide(MainIniFile()));
    // Failures are ignored: the file is only a note, never read back.
    (void)ini.WriteString(L"SKINIMAGE", L"FLAGS", std::to_wstring(flags));
    (void)ini.WriteString(L"SKINIMAGE", L"IMAGE", image);
}

void CSkinFrame::OnClick(CControlUI* sender) {
    if (!sender) {
        return;
    }
    const std::wstring name = sender->GetName();
    if (IEquals(name, L"skin_image_btn")) {
        SkinChangedParam param;
        param.isColor = false;
        // The image comes from the button's user data and the colour below from the button's own
        // background, so new choices need only the layout.
        param.imagePath = sender->GetUserData();
        BroadcastSkinChanged(param);
        NoteSkinImage(1, param.imagePath);
    } else if (IEquals(name, L"skin_color_btn")) {
        SkinChangedParam param;
        param.isColor = true;
        param.color = sender->GetBkColor();
        BroadcastSkinChanged(param);
    } else if (IEquals(name, L"skin_color")) {
        SelectSkinTab(m_pm, 1);
    } else if (IEquals(name, L"skin_image")) {
        SelectSkinTab(m_pm, 0);
    } else if (IEquals(name, L"skin_reset")) {
        SkinChangedParam param;
        param.imagePath = kDefaultBackground;
        BroadcastSkinChanged(param);
        NoteSkinImage(0, kDefaultBackground);
    } else if (IEquals(name, L"skin_Custom")) {
        FileDialogRequest request;
        request.save = false;
        request.filter = L"(*.png) | *.png |(*.*)|*.*||";
        request.defaultExtension = L"png";
        request.initialName = L"*.png";
        const std::optional<std::wstring> chosen = GetFileDialogHost().Show(request);
        // A cancelled dialog gives no value and leaves the skin as it is.
        if (chosen) {
            SkinChangedParam param;
            param.imagePath = BackgroundImageText(*chosen);
            if (param.imagePath.empty()) {
                platform::DebugOutput("skin: the chosen image's name cannot be given as a background\n");
                return;
            }
            BroadcastSkinChanged(param);
        }
    }
}
