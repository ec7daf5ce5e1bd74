#pragma once
// The clipboard the edits copy to and paste from: the display backend installs the desktop's
// clipboard; headless, a clipboard of this process holds the text. UI thread.

#include <string>
#include <string_view>

namespace platform::ui {

class IClipboardHost {
public:
    virtual ~IClipboardHost() = default;
    virtual void SetText(std::wstring_view text) = 0;
    // The text on the clipboard (empty when it holds none).
    virtual std::wstring GetText() = 0;
};

IClipboardHost& GetClipboardHost();
// Installs a host (null: back to the process's own clipboard); returns the previous one.
IClipboardHost* SetClipboardHost(IClipboardHost* host);

}  // namespace platform::ui
