#pragma once
// The headless painter: keeps every call as a command, so tests can see what a control drew
// (a colour, a text, an image, where, and the clip it was drawn in). Text is measured with a
// fixed rule so layouts measure the same on every machine: a character of the wide scripts
// (CJK, Hangul, full-width forms) is as wide as the font size, any other half of it, and a
// line is the font size high.

#include <vector>

#include "platform/ui/IPainter.h"

namespace platform::ui {

struct PaintCommand {
    enum class Kind { FillRect, DrawRect, DrawLine, FillPie, DrawText, DrawImage, FillGradient };
    Kind kind = Kind::FillRect;
    RECT rect;
    DWORD color = 0;
    // FillGradient: the colour at the end (color is the one at the start), and its direction.
    DWORD color2 = 0;
    bool vertical = false;
    int lineSize = 0;
    float startDegrees = 0;
    float sweepDegrees = 0;
    std::wstring text;
    int fontSize = 0;
    ImageDrawParams image;
    // The clip in force when the command was drawn (the frame's invalid region when no
    // clip was pushed).
    RECT clip;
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
    void FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) override;
    void BeginFrame(const RECT& invalid, int dpi) override;
    void EndFrame() override;
    void PushClip(const RECT& rc) override;
    void PopClip() override;
    SIZE MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                     int maxWidth) override;

    const std::vector<PaintCommand>& Commands() const { return commands_; }
    void Clear() { commands_.clear(); }
    int FrameCount() const { return frames_; }
    int DpiOfLastFrame() const { return dpi_; }
    // Pushes without their pop at the end of the last frame (0 when every push was popped).
    int UnbalancedClipsOfLastFrame() const { return unbalanced_; }
    // The fixed measuring rule, also for code that has no painter at hand.
    static SIZE MeasureWithRule(std::wstring_view text, int fontSize, UINT style, int maxWidth);

private:
    void Add(PaintCommand command);

    std::vector<PaintCommand> commands_;
    std::vector<RECT> clips_;
    RECT frame_{0, 0, 1 << 20, 1 << 20};
    int frames_ = 0;
    int dpi_ = 96;
    int unbalanced_ = 0;
};

}  // namespace platform::ui
