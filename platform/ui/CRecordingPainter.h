#pragma once
// The headless painter: keeps every call as a command, so tests can see what a control drew
// (a colour, a text, an image and where).

#include <vector>

#include "platform/ui/IPainter.h"

namespace platform::ui {

struct PaintCommand {
    enum class Kind { FillRect, DrawRect, DrawLine, FillPie, DrawText, DrawImage };
    Kind kind = Kind::FillRect;
    RECT rect;
    DWORD color = 0;
    int lineSize = 0;
    float startDegrees = 0;
    float sweepDegrees = 0;
    std::wstring text;
    int fontSize = 0;
    ImageDrawParams image;
};

class CRecordingPainter final : public IPainter {
public:
    void FillRect(const RECT& rc, DWORD color) override;
    void DrawRect(const RECT& rc, int lineSize, DWORD color) override;
    void DrawLine(POINT from, POINT to, int lineSize, DWORD color) override;
    void FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD color) override;
    void DrawText(const RECT& rc, std::wstring_view text, DWORD color, const TFontInfo* font,
                  UINT style) override;
    void DrawImage(const ImageDrawParams& params) override;

    const std::vector<PaintCommand>& Commands() const { return commands_; }
    void Clear() { commands_.clear(); }

private:
    std::vector<PaintCommand> commands_;
};

}  // namespace platform::ui
