#pragma once
// The notifiers and message filters of one window, and the notifications it sends later.
//
// Notifications go synchronously to the notifiers in the order they were added; one removed
// while a notification goes round is not called after that. A deferred notification waits in
// this window's own queue, so it never outlives the window and a control that goes away takes
// its pending notifications with it.
//
// Threads: the UI thread.

#include <deque>
#include <optional>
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

    // Keeps a notification for later; true when the queue was empty before, so the caller
    // wakes the window once for the whole queue.
    bool Defer(const TNotifyUI& msg);
    std::optional<TNotifyUI> TakeDeferred();
    bool HasDeferred() const { return !deferred_.empty(); }
    // Drops the deferred notifications of a control that is going away.
    void ForgetSender(const CControlUI* sender);

private:
    std::vector<INotifyUI*> notifiers_;
    std::vector<IMessageFilterUI*> preFilters_;
    std::vector<IMessageFilterUI*> filters_;
    std::deque<TNotifyUI> deferred_;
};

}  // namespace platform::ui
