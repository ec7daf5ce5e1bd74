/*
 * Keeps a map from window handle to WindowState behind one mutex. Add gives out the handle, Update
 * edits the record in place, Get hands back a copy that stays usable after the window is gone, and
 * Remove forgets the handle. Dispatch turns a handle into its window object and passes that the
 * message.
 */
#include "platform/ui/WindowTable.h"

#include "platform/ui/CWindowWnd.h"

namespace platform::ui {

namespace {
uintptr_t Key(HWND hwnd) {
    return reinterpret_cast<uintptr_t>(hwnd);
}
}  // namespace

WindowTable& WindowTable::Instance() {
    static WindowTable table;
    return table;
}

HWND WindowTable::Add(const WindowState& state) {
    std::lock_guard<std::mutex> guard(lock_);
    // Steps of 0x10 keep handles apart from small numbers and from each other.
    const uintptr_t id = nextId_;
    // The counter starts at 0x10, so the first handles are 0x10 and 0x20 and none of them is null.
    nextId_ += 0x10;
    windows_[id] = state;
    return reinterpret_cast<HWND>(id);
}

void WindowTable::Remove(HWND hwnd) {
    std::lock_guard<std::mutex> guard(lock_);
    windows_.erase(Key(hwnd));
}

bool WindowTable::IsWindow(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    return windows_.count(Key(hwnd)) > 0;
}

bool WindowTable::IsWindowVisible(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = windows_.find(Key(hwnd));
    return it != windows_.end() && it->second.visible;
}

std::optional<WindowState> WindowTable::Get(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = windows_.find(Key(hwnd));
    if (it == windows_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool WindowTable::Update(HWND hwnd, const std::function<void(WindowState&)>& change) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = windows_.find(Key(hwnd));
    if (it == windows_.end()) {
        return false;
    }
    // Runs with lock_ held, and the mutex is not recursive: change must not call back into the
    // table.
    change(it->second);
    return true;
}

CWindowWnd* WindowTable::Find(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = windows_.find(Key(hwnd));
    return it == windows_.end() ? nullptr : it->second.window;
}

HWND WindowTable::FindWindow(const wchar_t* className, const wchar_t* title) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [id, state] : windows_) {
        // The map is ordered by id and ids grow, so the first match is the oldest window.
        if (className && state.className != className) {
            continue;
        }
        if (title && state.title != title) {
            continue;
        }
        return reinterpret_cast<HWND>(id);
    }
    return nullptr;
}

std::vector<HWND> WindowTable::TopLevelWindows() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<HWND> result;
    for (const auto& [id, state] : windows_) {
        if ((state.style & WS_CHILD) == 0) {
            result.push_back(reinterpret_cast<HWND>(id));
        }
    }
    return result;
}

std::vector<HWND> WindowTable::OwnedWindows(HWND owner) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<HWND> result;
    for (const auto& [id, state] : windows_) {
        // A null owner matches the windows that have none.
        if (state.owner == owner) {
            result.push_back(reinterpret_cast<HWND>(id));
        }
    }
    return result;
}

LRESULT WindowTable::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Find gives up the lock before it returns; holding it through Deliver would deadlock a
    // handler that asks the table something.
    CWindowWnd* window = Find(hwnd);
    if (!window) {
        return 0;
    }
    return CWindowWnd::Deliver(window, hwnd, msg, wParam, lParam);
}

}  // namespace platform::ui
