#pragma once
// A multi-line text made of coloured runs, as a log shows it: text is appended or replaced at
// the end, each run keeps its colour, and the view can be scrolled to the last line.
// The runs flow one after the other inside the "inset" (each continues where the one before
// it ended, a line break starts a new line, long lines wrap between words); after EndDown the
// last lines that fit stay in view until the view is scrolled again.

#include <vector>

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CRichEditUI : public CControlUI {
public:
    struct Run {
        std::wstring text;
        DWORD color = 0xFF000000;
    };

    std::wstring GetClass() const override { return L"RichEditUI"; }
    void* GetInterface(std::wstring_view name) override;

    std::wstring GetText() const override;
    // Replaces everything with one run in the default colour.
    void SetText(std::wstring_view text) override;
    void AppendText(std::wstring_view text, DWORD color);
    // Text set with SetText is one run in the default colour (in resource-text mode the text
    // of that id in the current language) until something is appended.
    const std::vector<Run>& GetRuns() const;
    // Length in UTF-16 units with each line break counted as two, as the log's selection
    // arithmetic counts.
    long GetTextLength() const;
    int GetLineCount() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    DWORD GetDefaultColor() const { return m_dwTextColor; }
    void SetDefaultColor(DWORD color) { m_dwTextColor = color; }
    int GetFirstVisibleLine() const { return m_iFirstVisibleLine; }
    void LineScroll(int lines);
    void EndDown();

    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT inset);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

private:
    std::vector<Run> m_runs;
    // Nothing was appended since SetText: the runs are its text (m_sText).
    bool m_bPlainText = true;
    mutable std::vector<Run> m_languageRuns;
    RECT m_rcInset;
    // Set by EndDown: the view shows the end whatever the lines wrap into.
    bool m_bFollowEnd = false;
    // The first (wrapped) line of the last paint, where the wheel scrolls from.
    int m_iShownFirstLine = -1;
    DWORD m_dwTextColor = 0xFF000000;
    bool m_bReadOnly = false;
    int m_iFirstVisibleLine = 0;
    int m_iFont = -1;
};

}  // namespace platform::ui
