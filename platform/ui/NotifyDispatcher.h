#pragma once
// The notifiers and message filters of one window.
//
// Notifications go synchronously to the notifiers in the order they were added; one removed
// while a notification goes round is not called after that.
//
// Threads: the UI thread.

#include <vector>

#include "platform/ui/UiInterfaces.h"

namespace platform::ui {

class NotifyDispatcher {
public:
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void Notify(TNotifyUI& msg) const;

    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    // True when a filter handled the message; its value is then in result.
    bool RunPreMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) const;
    bool RunMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) const;

private:
    std::vector<INotifyUI*> notifiers_;
    std::vector<IMessageFilterUI*> preFilters_;
    std::vector<IMessageFilterUI*> filters_;
};

}  // namespace platform::ui
