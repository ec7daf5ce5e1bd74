/*
 * Records drawing calls as a list of commands and puts nothing on a screen. Each draw method fills
 * the fields of its kind and hands the command to Add, which stamps the clip in force. BeginFrame
 * empties the list, so a frame's commands can be read until the next frame begins or Clear is
 * called. The clip stack holds rectangles already cut by the ones below, so its top alone is the
 * current clip.
 */
#include "platform/ui/CRecordingPainter.h"

#include <algorithm>

#include "platform/ui/TFontInfo.h"

namespace platform::ui {

namespace {

// The last full-width range stops before U+FF61, so half-width Katakana count as narrow.
bool IsWideCharacter(wchar_t ch) {
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFF00 && ch <= 0xFF60) || (ch >= 0xFFE0 && ch <= 0xFFE6);
}

}  // namespace

void CRecordingPainter::Add(PaintCommand command) {
    // Copied now, so later pushes and pops leave the command as it was drawn.
    command.clip = clips_.empty() ? frame_ : clips_.back();
    commands_.push_back(std::move(command));
}

void CRecordingPainter::FillRect(const RECT& rc, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::FillRect;
    c.rect = rc;
    c.color = color;
    Add(std::move(c));
}

void CRecordingPainter::DrawRect(const RECT& rc, int lineSize, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawRect;
    c.rect = rc;
    c.lineSize = lineSize;
    c.color = color;
    Add(std::move(c));
}

void CRecordingPainter::DrawLine(POINT from, POINT to, int lineSize, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawLine;
    // The rectangle holds the two end points unsorted, so right may be less than left.
    c.rect = RECT{from.x, from.y, to.x, to.y};
    c.lineSize = lineSize;
    c.color = color;
    Add(std::move(c));
}

void CRecordingPainter::FillPie(const RECT& rc, float startDegrees, float sweepDegrees,
                                DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::FillPie;
    c.rect = rc;
    c.startDegrees = startDegrees;
    c.sweepDegrees = sweepDegrees;
    c.color = color;
    Add(std::move(c));
}

void CRecordingPainter::DrawText(const RECT& rc, std::wstring_view text, DWORD color,
                                 const TFontInfo* font, UINT /*style*/) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawText;
    c.rect = rc;
    c.text = text;
    c.color = color;
    // Takes iSize, not the iScaledSize that MeasureText uses; 0 means that no font was given.
    c.fontSize = font ? font->iSize : 0;
    Add(std::move(c));
}

void CRecordingPainter::DrawImage(const ImageDrawParams& params) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawImage;
    c.rect = params.dest;
    c.image = params;
    Add(std::move(c));
}

void CRecordingPainter::FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::FillGradient;
    c.rect = rc;
    c.color = from;
    c.color2 = to;
    c.vertical = vertical;
    Add(std::move(c));
}

void CRecordingPainter::BeginFrame(const RECT& invalid, int dpi) {
    commands_.clear();
    clips_.clear();
    frame_ = invalid;
    dpi_ = dpi;
    ++frames_;
}

void CRecordingPainter::EndFrame() {
    // Counted before the stack is cleared, or the count would always be 0.
    unbalanced_ = static_cast<int>(clips_.size());
    clips_.clear();
}

void CRecordingPainter::PushClip(const RECT& rc) {
    const RECT& current = clips_.empty() ? frame_ : clips_.back();
    RECT clip;
    if (!IntersectRect(&clip, current, rc)) {
        // Without overlap an empty clip is still pushed, so the matching PopClip removes this
        // entry and not an outer one. Pushing 20,20,30,30 inside 0,0,10,10 stores 20,20,20,20.
        clip = RECT{rc.left, rc.top, rc.left, rc.top};
    }
    clips_.push_back(clip);
}

void CRecordingPainter::PopClip() {
    // A pop too many is ignored and does not show in the unbalanced count.
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

SIZE CRecordingPainter::MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                                    int maxWidth) {
    return MeasureWithRule(text, font ? font->iScaledSize : 12, style, maxWidth);
}

SIZE CRecordingPainter::MeasureWithRule(std::wstring_view text, int fontSize, UINT style,
                                        int maxWidth) {
    const int size = std::max(1, fontSize);
    // Wrapping breaks between any two characters, not at word ends. At size 12 and maxWidth 15,
    // "abcd" takes 6 per character: c would reach 18, so it starts line two and the result is 12
    // by 24.
    const bool wrap = (style & DT_WORDBREAK) != 0 && (style & DT_SINGLELINE) == 0 && maxWidth > 0;
    int lines = 1;
    int lineWidth = 0;
    int widest = 0;
    for (wchar_t ch : text) {
        if (ch == L'\n' && (style & DT_SINGLELINE) == 0) {
            widest = std::max(widest, lineWidth);
            lineWidth = 0;
            ++lines;
            continue;
        }
        // Half of an odd size rounds up, so size 13 gives 7.
        const int width = IsWideCharacter(ch) ? size : (size + 1) / 2;
        // A character wider than maxWidth stays on its line when it is the first there; otherwise
        // an empty line would be counted before it.
        if (wrap && lineWidth > 0 && lineWidth + width > maxWidth) {
            widest = std::max(widest, lineWidth);
            lineWidth = 0;
            ++lines;
        }
        lineWidth += width;
    }
    widest = std::max(widest, lineWidth);
    // Empty text is 0 wide but still one line high.
    return SIZE{widest, lines * size};
}

}  // namespace platform::ui
