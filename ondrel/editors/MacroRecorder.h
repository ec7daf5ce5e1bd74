#pragma once
// The macro recorder: turns captured keys and mouse buttons into rows of the event list (append,
// insert before or after the selected row, or replace the selected row's key), gives each row
// its delay by the delay mode (measured on the system clock, fixed, or none), and inserts single
// mouse actions. It works on the editor's rows (MacroEditorModel) and never writes a file; the
// control saves after a recording. Captured input is never logged. UI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/editors/MacroEditorModel.h"
#include "platform/input/Capture.h"

inline constexpr int kMaxRecordedRows = 4000;
inline constexpr int kDefaultFixedDelay = 50;

enum class MacroDelayMode : int { Measured = 1, Fixed = 2, None = 3 };
enum class MacroPlacement { Append, Before, After, Replace };

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class MacroRecorder {
public:
    explicit MacroRecorder(MacroEditorModel& model) : model_(model) {}

    // Sets the delay mode and the start tick; in fixed mode takes the fixed delay from the
    // edit's text first. Returns the text the fixed-delay edit is to show when it changes.
    std::optional<std::wstring> StartRecording(int delayMode, const std::wstring& fixedDelayEditText);

    // The eight recording handlers. True when a row was added or changed (the control then
    // refreshes the list and, for added rows, brings the selection into view).
    bool OnKeyboardEvent(MacroPlacement placement, std::uint32_t message, const platform::input::KeyHookRecord& record);
    // stopButton: the stop button's screen rectangle; a left click inside it is not recorded.
    bool OnMouseEvent(MacroPlacement placement, std::uint32_t message, const platform::input::MouseHookRecord& record,
                      std::optional<ScreenRect> stopButton);

    // Inserts one mouse action after the selected row (at 0 into an empty list): a button
    // message (0x201 to 0x208; 0x20B/0x20C with sub-kind 0 forward, else back) or a move
    // (0x200 with sub-kind 0 left, 1 right, 2 up, 3 down, distance read from the edit's text).
    bool InsertMouseEvent(std::uint32_t message, std::uint32_t subKind, const std::wstring& distanceText = {});

    // Reads the fixed-delay edit: the new text for the edit when the value changes.
    std::optional<std::wstring> ReadFixedDelay(const std::wstring& editText);

    int DelayMode() const { return delayMode_; }
    int FixedDelay() const { return fixedDelay_; }
    bool Recorded() const { return recorded_; }
    void SetRecorded(bool recorded) { recorded_ = recorded; }

    // The repeat and duplicate filters are shared by every recorder of the process; tests
    // start from a clean state.
    static void ResetFiltersForTesting();

private:
    bool AddRow(MacroPlacement placement, Json::Value event);

    MacroEditorModel& model_;
    int delayMode_ = 0;
    bool recorded_ = false;
    int fixedDelay_ = kDefaultFixedDelay;
    std::uint32_t lastEventTick_ = 0;
};
