#pragma once
// A message-box host without a screen: it records every box and answers from a script of
// answers, in order. With the script empty it answers as a careful user who does not read:
// OK for a box that only informs, else Cancel (or No), so nothing is confirmed by default.

#include <deque>
#include <mutex>
#include <vector>

#include "platform/ui/MessageBoxHost.h"

namespace platform::ui {

class ScriptedMessageBoxHost final : public IMessageBoxHost {
public:
    struct Shown {
        HWND owner = nullptr;
        std::wstring text;
        std::wstring caption;
        UINT type = 0;
    };

    int Show(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) override;

    void QueueAnswer(int answer);
    std::vector<Shown> TakeShown();
    size_t ShownCount() const;

private:
    mutable std::mutex lock_;
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};

}  // namespace platform::ui
