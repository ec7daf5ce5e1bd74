/*
 * Starts the private X server, opens this process's display on it and sends it input through
 * xdotool. Every wait goes through PumpUntil, since toolkit windows make progress only while their
 * messages are handled. The input helpers send one event and then read the other client's record
 * to see what arrived.
 */
#include "DisplayOnXvfb.h"

#include <cstdlib>
#include <memory>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/display/Display.h"

namespace platform::ui::test {

XSession* DisplayOnXvfb(std::string* whyNot) {
    if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty()) {
        *whyNot = "Xvfb or xdotool is not installed (scripts/setup installs them)";
        return nullptr;
    }
    // Made before the display, so it outlives everything the display keeps until exit.
    static std::unique_ptr<XSession> server = std::make_unique<XSession>();
    // The server object is built once per process, so after a failed start later calls report the
    // same reason instead of trying again.
    if (!server->IsRunning()) {
        *whyNot = "Xvfb did not start";
        return nullptr;
    }
    // Runs once and keeps its result, even a failure. The variables must be set before
    // InitDisplay, and the last argument 1 replaces values inherited from the user's own session.
    static const bool opened = [] {
        setenv("DISPLAY", server->DisplayName().c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to wait for
        return InitDisplay();
    }();
    if (!opened) {
        *whyNot = "the display did not open on Xvfb";
        return nullptr;
    }
    return server.get();
}

bool PumpUntil(XSession& server, const std::function<bool()>& condition, int timeoutMs) {
    return server.WaitUntil(
        [&] {
            MessageQueue::Instance().PumpPending();
            return condition();
        },
        timeoutMs);
}

bool PointAt(XSession& server, ForeignXWindow& window) {
    const int x = window.CentreX();
    const int y = window.CentreY();
    return server.XDoTool({"mousemove", std::to_string(x), std::to_string(y)}) &&
           PumpUntil(server, [&] { return window.IsPointerAt(x, y); });
}

bool KeyReachesNext(XSession& server, ForeignXWindow& window, const std::string& key) {
    // Counted before the key is sent, so older presses are not mistaken for it.
    const size_t before = window.Presses().size();
    if (!server.XDoTool({"key", key}) ||
        !PumpUntil(server, [&] { return window.Presses().size() > before; })) {
        return false;
    }
    // With two presses on record, before is 2 and index 2 is the first new one. A stray press that
    // came in ahead of this key would sit there and fail the comparison.
    const ForeignXWindow::Press press = window.Presses()[before];
    return press.key && press.code == window.KeyCodeOf(key);
}

bool ClickReachesNext(XSession& server, ForeignXWindow& window, int button) {
    const size_t before = window.Presses().size();
    // PointAt waits for the pointer to arrive first, otherwise the click could land where the
    // pointer was before.
    if (!PointAt(server, window) || !server.XDoTool({"click", std::to_string(button)}) ||
        !PumpUntil(server, [&] { return window.Presses().size() > before; })) {
        return false;
    }
    const ForeignXWindow::Press press = window.Presses()[before];
    return !press.key && press.code == static_cast<unsigned>(button);
}

}  // namespace platform::ui::test
