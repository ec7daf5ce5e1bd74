#pragma once
// The capture source of the real display. While keys are captured it holds GDK's seat grab
// (keyboard and pointer) on the window the capture was started for, so that on X11 every key and
// button of the desktop comes to us and no other program sees them. On Wayland a client cannot
// grab the seat: the keys come only while one of our windows has focus.
//
// Every GDK event passes through the source before GTK sees it. A key goes to the sink as a
// hook record (its hardware key code less 8 is the Linux key code, on X11 and Wayland alike); a
// key the sink swallows never reaches GTK, so it reaches none of our windows either, and a key it
// lets through (the lock keys) goes on to our window as usual while the server toggles the lock.
// Button presses and releases go to the mouse watchers with their screen point, then on to GTK,
// except a button pressed outside our windows while we hold the pointer, which was meant for
// another program.
//
// The grab is released when capture stops, when the grab window is hidden, unmapped or
// destroyed, when GDK reports it broken, and when the source is destroyed (the process-wide one
// at exit); the X server drops it anyway when our connection closes. A pointer grab taken over
// by another window of ours (a pop-up menu's) is left to that window. After a lost grab the
// sink stays attached and still gets the keys that reach our windows, until capture stops.
//
// Nothing captured is written anywhere; the debug sink hears only why a grab was refused.
// UI thread only.

#include <cstdint>
#include <vector>

#include "platform/input/Capture.h"

namespace platform::ui {

class SeatGrabCaptureSource final : public input::CaptureSource {
public:
    SeatGrabCaptureSource() = default;
    ~SeatGrabCaptureSource() override;
    SeatGrabCaptureSource(const SeatGrabCaptureSource&) = delete;
    SeatGrabCaptureSource& operator=(const SeatGrabCaptureSource&) = delete;

    // window: the toolkit window (HWND) to grab on; it must be shown. False (with a debug line
    // saying why) when it is unknown or the display refuses the grab.
    bool StartKeys(input::CaptureSink* sink, void* window) override;
    void StopKeys() override;
    void AddMouseWatcher(input::CaptureSink* watcher) override;
    void RemoveMouseWatcher(input::CaptureSink* watcher) override;
    bool CapturingKeys() const override { return sink_ != nullptr; }
    bool WatchingMouse() const override { return !watchers_.empty(); }

    // Whether we hold the seat grab now.
    bool IsGrabbed() const { return grabbed_; }

    // The GDK event handler's work (public for the C callbacks): true when the event is taken
    // and must not reach GTK.
    bool Filter(void* gdkEvent);
    // Drops whatever of the grab we still hold and forgets the grab window.
    void Release();

private:
    bool Grab(void* widget);
    // A button or wheel event at x, y of window that the grab took from another program.
    bool IsMeantForOthers(void* window, double x, double y) const;
    void UpdateEventHandler();

    input::CaptureSink* sink_ = nullptr;
    std::vector<input::CaptureSink*> watchers_;
    input::KeyRecordMaker maker_;
    void* widget_ = nullptr;     // the GtkWidget holding the grab
    void* gdkWindow_ = nullptr;  // its GdkWindow
    bool grabbed_ = false;
    bool handlerInstalled_ = false;
};

// Makes a process-wide seat-grab source the capture source (InitDisplay does this).
void InstallSeatGrabCapture();

}  // namespace platform::ui
