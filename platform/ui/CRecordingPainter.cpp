#include "platform/ui/CRecordingPainter.h"

#include "platform/ui/TFontInfo.h"

namespace platform::ui {

void CRecordingPainter::FillRect(const RECT& rc, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::FillRect;
    c.rect = rc;
    c.color = color;
    commands_.push_back(std::move(c));
}

void CRecordingPainter::DrawRect(const RECT& rc, int lineSize, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawRect;
    c.rect = rc;
    c.lineSize = lineSize;
    c.color = color;
    commands_.push_back(std::move(c));
}

void CRecordingPainter::DrawLine(POINT from, POINT to, int lineSize, DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawLine;
    c.rect = RECT{from.x, from.y, to.x, to.y};
    c.lineSize = lineSize;
    c.color = color;
    commands_.push_back(std::move(c));
}

void CRecordingPainter::FillPie(const RECT& rc, float startDegrees, float sweepDegrees,
                                DWORD color) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::FillPie;
    c.rect = rc;
    c.startDegrees = startDegrees;
    c.sweepDegrees = sweepDegrees;
    c.color = color;
    commands_.push_back(std::move(c));
}

void CRecordingPainter::DrawText(const RECT& rc, std::wstring_view text, DWORD color,
                                 const TFontInfo* font, UINT /*style*/) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawText;
    c.rect = rc;
    c.text = text;
    c.color = color;
    c.fontSize = font ? font->iSize : 0;
    commands_.push_back(std::move(c));
}

void CRecordingPainter::DrawImage(const ImageDrawParams& params) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::DrawImage;
    c.rect = params.dest;
    c.image = params;
    commands_.push_back(std::move(c));
}

}  // namespace platform::ui
