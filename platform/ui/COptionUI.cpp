/*
 * Adds a lasting selected state to a button and keeps it exclusive within a named group. The group
 * lives in the paint manager as a list of plain pointers, so the option must leave it whenever its
 * group name or manager changes and when it is destroyed. Clicks and the "selected" attribute both
 * end in Selected, which updates the state, clears the other members, switches the bound tab page
 * and then notifies. The paint methods choose the selected look from that state and otherwise fall
 * back to the button.
 */
#include "platform/ui/COptionUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

COptionUI::~COptionUI() {
    if (!m_sGroupName.empty() && m_pManager) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
}

void* COptionUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_OPTION) {
        return this;
    }
    return CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit) {
    // Has to run before the base call replaces m_pManager, or the old manager would keep a pointer
    // to this option.
    if (m_pManager && m_pManager != pManager && !m_sGroupName.empty()) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
    CButtonUI::SetManager(pManager, pParent, bInit);
    if (bInit && m_pManager && !m_sGroupName.empty()) {
        m_pManager->AddOptionGroup(m_sGroupName, this);
    }
}

void COptionUI::SetGroup(std::wstring_view group) {
    if (m_sGroupName == group) {
        return;
    }
    // Leaves under the old name before it is overwritten. Without a manager only the name is
    // stored, and SetManager joins the group later.
    if (!m_sGroupName.empty() && m_pManager) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
    m_sGroupName = group;
    if (!m_sGroupName.empty() && m_pManager) {
        m_pManager->AddOptionGroup(m_sGroupName, this);
    }
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) {
        return false;
    }
    // A grouped option cannot be cleared by activating it again: Selected(true) returns early when
    // it is already selected. An ungrouped one toggles.
    if (!m_sGroupName.empty()) {
        Selected(true);
    } else {
        Selected(!m_bSelected);
    }
    return true;
}

void COptionUI::SetEnabled(bool enabled) {
    CButtonUI::SetEnabled(enabled);
    if (!IsEnabled() && m_bSelected) {
        // Assigns the whole state instead of adding a bit, so any hot or pushed bit is dropped
        // while the selected one stays.
        m_uButtonState = UISTATE_SELECTED | UISTATE_DISABLED;
    }
}

void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
    if (m_bSelected == bSelected) {
        return;
    }
    // Set before anything is notified, so a handler that asks for the same state again returns at
    // the check above instead of repeating the work.
    m_bSelected = bSelected;
    if (m_bSelected) {
        m_uButtonState |= UISTATE_SELECTED;
    } else {
        m_uButtonState &= ~UISTATE_SELECTED;
    }
    // Without a manager only the flag and the state bits change: no member is cleared, no tab
    // switched and nothing sent.
    if (m_pManager) {
        if (m_bSelected && !m_sGroupName.empty()) {
            // Copy: a member's handler may change the group while we walk it.
            const std::vector<CControlUI*> group = m_pManager->GetOptionGroup(m_sGroupName);
            for (CControlUI* member : group) {
                auto* option = static_cast<COptionUI*>(member->GetInterface(DUI_CTR_OPTION));
                if (option && option != this && option->IsSelected()) {
                    // Clearing does not walk the group again, because that walk runs only for an
                    // option being selected. With A selected and B chosen, A's change is sent
                    // first, then the tab is switched, then B's change is sent.
                    option->Selected(false, bTriggerEvent);
                }
            }
        }
        if (m_bSelected && m_iBindTabIndex >= 0 && !m_sBindTabLayoutName.empty()) {
            CControlUI* found = m_pManager->FindControl(m_sBindTabLayoutName);
            // The name may match no control or one that is not a tab layout; either way the page
            // switch is skipped.
            auto* tab = found ? static_cast<CTabLayoutUI*>(found->GetInterface(DUI_CTR_TABLAYOUT))
                              : nullptr;
            if (tab) {
                tab->SelectItem(m_iBindTabIndex, bTriggerEvent);
            }
        }
        if (bTriggerEvent) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED, m_bSelected ? 1 : 0);
        }
    }
    Invalidate();
}

void COptionUI::SetSelectedImage(std::wstring_view image) {
    m_sSelectedImage = image;
    Invalidate();
}

void COptionUI::SetSelectedHotImage(std::wstring_view image) {
    m_sSelectedHotImage = image;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(DWORD color) {
    m_dwSelectedBkColor = color;
    Invalidate();
}

void COptionUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"group")) {
        SetGroup(value);
    } else if (IEquals(name, L"selected")) {
        // Selecting by attribute still clears the group and switches the tab, but sends no
        // "selectchanged" from the options.
        Selected(ParseBool(value), false);
    } else if (IEquals(name, L"selectedimage")) {
        SetSelectedImage(value);
    } else if (IEquals(name, L"selectedhotimage")) {
        SetSelectedHotImage(value);
    } else if (IEquals(name, L"selectedbkcolor")) {
        SetSelectedBkColor(ParseColor(value));
    } else if (IEquals(name, L"selectedtextcolor")) {
        SetSelectedTextColor(ParseColor(value));
    } else if (IEquals(name, L"bindtabindex")) {
        BindTabIndex(ParseInt(value, -1));
    } else if (IEquals(name, L"bindtablayoutname")) {
        BindTabLayoutName(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::PaintBkColor(HDC hDC) {
    // Colour 0 stands for not set and leaves the background to the button.
    if (m_bSelected && m_dwSelectedBkColor != 0) {
        CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(m_dwSelectedBkColor));
        return;
    }
    CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC) {
    if (m_bSelected) {
        // The hot image is used only when there is one; otherwise the plain selected image is
        // tried, and then the button's own images.
        if ((m_uButtonState & UISTATE_HOT) != 0 && !m_sSelectedHotImage.empty()) {
            DrawImage(hDC, m_sSelectedHotImage);
        } else if (!m_sSelectedImage.empty()) {
            DrawImage(hDC, m_sSelectedImage);
        } else {
            CButtonUI::PaintStatusImage(hDC);
        }
        return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC) {
    // A disabled option keeps the button's text colour even when it is selected.
    if (m_bSelected && m_dwSelectedTextColor != 0 && IsEnabled()) {
        PaintTextWithColor(hDC, m_dwSelectedTextColor);
        return;
    }
    CButtonUI::PaintText(hDC);
}

}  // namespace platform::ui
