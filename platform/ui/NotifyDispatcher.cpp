/*
 * Keeps a window's notifiers and its two message filter lists as plain pointers and walks them in
 * the order they were added, always over a copy, so callbacks may change the lists. The first
 * filter that reports a message handled ends the walk, while a notification goes on through the
 * notifiers. Deferred notifications are a separate first-in first-out queue, filled by Defer and
 * emptied one at a time by TakeDeferred.
 */
#include "platform/ui/NotifyDispatcher.h"

#include <algorithm>

namespace platform::ui {

namespace {

template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
    // Null and duplicates are refused here, so the walks can call each pointer unchecked, and one
    // removal is enough to take an item out.
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) {
        return false;
    }
    list.push_back(item);
    return true;
}

template <typename T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// A filter may add or remove filters while it runs, so the list is walked as it was.
bool RunFilters(std::vector<IMessageFilterUI*> filters, UINT msg, WPARAM wParam, LPARAM lParam,
                LRESULT& result) {
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const LRESULT value = filter->MessageHandler(msg, wParam, lParam, handled);
        if (handled) {
            result = value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool NotifyDispatcher::AddNotifier(INotifyUI* notifier) {
    return AddOnce(notifiers_, notifier);
}

bool NotifyDispatcher::RemoveNotifier(INotifyUI* notifier) {
    return RemoveFrom(notifiers_, notifier);
}

void NotifyDispatcher::Notify(TNotifyUI& msg) const {
    // A notifier may remove itself (or close the window) while we go through them.
    const std::vector<INotifyUI*> notifiers = notifiers_;
    for (INotifyUI* notifier : notifiers) {
        // The walk uses the copy, but the live list decides: a notifier removed by an earlier one
        // is skipped without being touched, and one added meanwhile waits for the next
        // notification.
        if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
            notifier->Notify(msg);
        }
    }
}

bool NotifyDispatcher::AddPreMessageFilter(IMessageFilterUI* filter) {
    return AddOnce(preFilters_, filter);
}

bool NotifyDispatcher::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return RemoveFrom(preFilters_, filter);
}

bool NotifyDispatcher::AddMessageFilter(IMessageFilterUI* filter) {
    return AddOnce(filters_, filter);
}

bool NotifyDispatcher::RemoveMessageFilter(IMessageFilterUI* filter) {
    return RemoveFrom(filters_, filter);
}

bool NotifyDispatcher::RunPreMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam,
                                            LRESULT& result) const {
    return RunFilters(preFilters_, msg, wParam, lParam, result);
}

bool NotifyDispatcher::RunMessageFilters(UINT msg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& result) const {
    return RunFilters(filters_, msg, wParam, lParam, result);
}

bool NotifyDispatcher::Defer(const TNotifyUI& msg) {
    deferred_.push_back(msg);
    // The size is read after the push: the first notification gives 1 and true, a second gives 2
    // and false. Once the queue has been drained, the next one gives true again.
    return deferred_.size() == 1;
}

std::optional<TNotifyUI> NotifyDispatcher::TakeDeferred() {
    if (deferred_.empty()) {
        return std::nullopt;
    }
    TNotifyUI msg = std::move(deferred_.front());
    // The entry leaves the queue before the caller handles it, so whatever is deferred during that
    // handling queues up behind the remaining ones.
    deferred_.pop_front();
    return msg;
}

void NotifyDispatcher::ForgetSender(const CControlUI* sender) {
    // The sender is only compared by address, never dereferenced, and the notifications that stay
    // keep their order.
    deferred_.erase(
        std::remove_if(deferred_.begin(), deferred_.end(),
                       [sender](const TNotifyUI& msg) { return msg.pSender == sender; }),
        deferred_.end());
}

}  // namespace platform::ui
