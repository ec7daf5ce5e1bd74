#pragma once
// Desktop-wide key and mouse capture. While a sink is attached, every key and mouse-button
// event of the desktop goes to it first, in the records a Windows low-level hook would hand
// over; a key the sink swallows reaches no window (ours included). Which source captures is
// process-wide: the headless source by default (tests inject events into it), the display
// backend's seat grab once it installs itself. Everything runs on the UI thread.
//
// Which keys a source can see differs: the headless one sees what tests inject; the seat grab
// sees every key of an X11 desktop, but on Wayland only the keys that reach our focused window.
//
// Nothing captured is written anywhere: the records go to the sink and nowhere else.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::input {

// The layout of a low-level keyboard hook record.
struct KeyHookRecord {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;  // kLlkhf*
    std::uint32_t time = 0;   // tick count
    std::uint64_t extraInfo = 0;
};
inline constexpr std::uint32_t kLlkhfExtended = 0x01;
inline constexpr std::uint32_t kLlkhfAltDown = 0x20;
inline constexpr std::uint32_t kLlkhfUp = 0x80;

// The layout of an extended mouse hook record as its readers expect it: the screen point first
// and mouseData (the X button in its high word) at byte offset 20.
struct MouseHookRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t window = 0;
    std::uint32_t hitTestCode = 0;
    std::uint32_t extraInfo = 0;
    std::uint32_t mouseData = 0;
};
static_assert(offsetof(MouseHookRecord, mouseData) == 20, "mouseData sits at byte offset 20");

class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // message: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP. Returns true to swallow
    // the key, false to let it reach the focused program.
    virtual bool OnKey(std::uint32_t message, const KeyHookRecord& record) = 0;
    // message: a button message (0x201 to 0x20C). Mouse events are never swallowed.
    virtual void OnMouse(std::uint32_t message, const MouseHookRecord& record) = 0;
};

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Attaches the sink (replacing any other). window: the toolkit window (an HWND) of ours that
    // holds the grab, for a source that grabs; others ignore it. False when capture could not
    // begin; the sink is then not attached.
    virtual bool StartKeys(CaptureSink* sink, void* window) = 0;
    virtual void StopKeys() = 0;
    // Mouse watchers: any number, each told every button event while capture of either kind
    // runs for it.
    virtual void AddMouseWatcher(CaptureSink* watcher) = 0;
    virtual void RemoveMouseWatcher(CaptureSink* watcher) = 0;
    virtual bool CapturingKeys() const = 0;
    virtual bool WatchingMouse() const = 0;
};

// The source in force; the headless one unless another was installed.
CaptureSource& GetCaptureSource();
// Installs a source (null restores the headless one). Not while capturing.
void SetCaptureSource(CaptureSource* source);

// Turns key presses and releases into hook records: tracks Alt and Ctrl for the system-key
// messages and stamps the tick count. Shared by every source.
class KeyRecordMaker {
public:
    // Empty message (0) for a key we do not describe.
    std::uint32_t Make(std::uint32_t linuxKeyCode, bool pressed, KeyHookRecord& record);

private:
    bool leftAlt_ = false;
    bool rightAlt_ = false;
    bool leftCtrl_ = false;
    bool rightCtrl_ = false;
};

// The headless source: tests inject events; what was not swallowed "reached the focused
// program" and is listed for the test.
class HeadlessCaptureSource final : public CaptureSource {
public:
    bool StartKeys(CaptureSink* sink, void* window) override;
    void StopKeys() override;
    void AddMouseWatcher(CaptureSink* watcher) override;
    void RemoveMouseWatcher(CaptureSink* watcher) override;
    bool CapturingKeys() const override { return sink_ != nullptr; }
    bool WatchingMouse() const override { return !watchers_.empty(); }

    // Makes the next StartKeys fail (a grab refused by the display).
    void FailNextStart() { failNextStart_ = true; }

    // Returns true when the key reached the focused program.
    bool InjectKey(std::uint32_t linuxKeyCode, bool pressed);
    void InjectButton(unsigned button, bool pressed, int x, int y);

    struct DeliveredKey {
        std::uint32_t message;
        KeyHookRecord record;
    };
    const std::vector<DeliveredKey>& KeysReachingPrograms() const { return delivered_; }

private:
    CaptureSink* sink_ = nullptr;
    std::vector<CaptureSink*> watchers_;
    KeyRecordMaker maker_;
    std::vector<DeliveredKey> delivered_;
    bool failNextStart_ = false;
};

// The headless source of the process (the default one).
HeadlessCaptureSource& GetHeadlessCaptureSource();

}  // namespace platform::input
