/*
 * Draws the log's coloured runs as single-line text, broken only at line feeds and never wrapped,
 * with the end in view when not all lines fit. SetAttribute keeps the font index that PaintText
 * uses both to measure and to draw, so each piece starts where the one before it ended. Lines are
 * split afresh on each paint, so no layout has to be kept in step with the text.
 */
#include "tovelin/TovelinLogUI.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/IPainter.h"

namespace tovelin {

using namespace platform::ui;

void CTovelinLogUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (name == L"font") {
        // An empty value becomes -1, for no font chosen, because std::stoi throws on empty text.
        m_font = std::stoi(std::wstring(value.empty() ? L"-1" : value));
    }
    CRichEditUI::SetAttribute(name, value);
}

void CTovelinLogUI::PaintText(HDC hDC) {
    IPainter* painter = m_pManager ? m_pManager->GetPainter() : nullptr;
    if (!painter) {
        return;
    }
    const TFontInfo* font = m_font >= 0 ? m_pManager->GetFontInfo(m_font) : nullptr;
    const int padX = m_pManager->ScaleValue(kPaddingX);
    const int padY = m_pManager->ScaleValue(kPaddingY);
    const RECT area{m_rcItem.left + padX, m_rcItem.top + padY, m_rcItem.right - padX,
                    m_rcItem.bottom - padY};
    const int lineHeight = std::max(1, static_cast<int>(painter->MeasureText(L"Ag", font, DT_SINGLELINE, 0).cy));

    // The pieces of each visual line with their colours.
    struct Piece {
        std::wstring text;
        DWORD color;
    };
    std::vector<std::vector<Piece>> lines(1);
    for (const Run& run : GetRuns()) {
        size_t from = 0;
        // The test allows from to equal the size, so "a\n" opens a second line and then ends on an
        // empty piece. A run without a line feed leaves its line open for the next run to
        // continue.
        while (from <= run.text.size()) {
            const size_t end = run.text.find(L'\n', from);
            const std::wstring piece = run.text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
            if (!piece.empty()) {
                lines.back().push_back({piece, run.color});
            }
            if (end == std::wstring::npos) {
                break;
            }
            lines.emplace_back();
            from = end + 1;
        }
    }
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();  // the line after a final line break is empty
    }
    // The end stays in view: the last lines that fit.
    const int visible = std::max(1, static_cast<int>(area.Height() / lineHeight));
    // With room for 5 lines and 12 present, drawing starts at index 7.
    const size_t first = lines.size() > static_cast<size_t>(visible) ? lines.size() - visible : 0;
    int y = area.top;
    for (size_t i = first; i < lines.size() && y + lineHeight <= area.bottom + 1; ++i, y += lineHeight) {
        int x = area.left;
        for (const Piece& piece : lines[i]) {
            const RECT rc{x, y, area.right, y + lineHeight};
            CRenderEngine::DrawText(hDC, m_pManager, rc, piece.text, piece.color, m_font,
                                    DT_SINGLELINE | DT_NOPREFIX);
            x += static_cast<int>(painter->MeasureText(piece.text, font, DT_SINGLELINE | DT_NOPREFIX, 0).cx);
        }
    }
}

}  // namespace tovelin
