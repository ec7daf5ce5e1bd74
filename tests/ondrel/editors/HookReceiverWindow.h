#pragma once
// A window that keeps what the key-capture hook sends it: the records of the messages it
// watches, copied during the call, as a receiver must (the record lives only that long).

#include <string>
#include <utility>
#include <vector>

#include "platform/input/Capture.h"
#include "platform/ui/CWindowWnd.h"

struct HookReceived {
    platform::ui::UINT msg;
    platform::ui::WPARAM wParam;
    platform::input::KeyHookRecord key;
    platform::input::MouseHookRecord mouse;
};

class HookReceiverWindow final : public platform::ui::CWindowWnd {
public:
    explicit HookReceiverWindow(std::wstring className) : className_(std::move(className)) {}

    std::vector<platform::ui::UINT> watched;
    std::vector<HookReceived> received;

    platform::ui::LRESULT HandleMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                        platform::ui::LPARAM lParam) override {
        for (platform::ui::UINT w : watched) {
            if (w != 0 && msg == w) {
                HookReceived r{msg, wParam, {}, {}};
                // Mouse messages carry a mouse record, keys a key record.
                if (wParam >= 0x200) {
                    r.mouse = *reinterpret_cast<const platform::input::MouseHookRecord*>(lParam);
                } else {
                    r.key = *reinterpret_cast<const platform::input::KeyHookRecord*>(lParam);
                }
                received.push_back(r);
                return 0;
            }
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return className_; }

private:
    std::wstring className_;
};
