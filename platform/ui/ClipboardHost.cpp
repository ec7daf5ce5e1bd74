/*
 * Gives callers the installed clipboard host, or a string held in this process while none is
 * installed. The installed host is borrowed, so it must stay valid until another one, or null,
 * replaces it.
 */
#include "platform/ui/ClipboardHost.h"

namespace platform::ui {

namespace {

class ProcessClipboard final : public IClipboardHost {
public:
    void SetText(std::wstring_view text) override { text_ = text; }
    std::wstring GetText() override { return text_; }

private:
    std::wstring text_;
};

ProcessClipboard g_processClipboard;
IClipboardHost* g_clipboard = nullptr;

}  // namespace

IClipboardHost& GetClipboardHost() {
    return g_clipboard ? *g_clipboard : g_processClipboard;
}

IClipboardHost* SetClipboardHost(IClipboardHost* host) {
    IClipboardHost* previous = g_clipboard;
    g_clipboard = host;
    return previous;
}

}  // namespace platform::ui
