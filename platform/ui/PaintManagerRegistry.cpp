/*
 * Holds process-wide settings and the list of managers behind one mutex, which every method but
 * Instance takes for its whole body. Getters return copies, so callers go through the managers or
 * use the path with the lock released, and may call back into the registry meanwhile.
 */
#include "platform/ui/PaintManagerRegistry.h"

#include <algorithm>

namespace platform::ui {

PaintManagerRegistry& PaintManagerRegistry::Instance() {
    static PaintManagerRegistry registry;
    return registry;
}

int PaintManagerRegistry::Add(CPaintManagerUI* manager) {
    std::lock_guard<std::mutex> guard(lock_);
    // Joining the list and reading the DPI happen under one lock, so no manager misses a change.
    // If SetAllDpi(144) runs first, Add returns 144; if it runs second, Add returns the old 96,
    // but the manager is in the list SetAllDpi gives back for updating.
    managers_.push_back(manager);
    return allDpi_;
}

void PaintManagerRegistry::Remove(CPaintManagerUI* manager) {
    std::lock_guard<std::mutex> guard(lock_);
    managers_.erase(std::remove(managers_.begin(), managers_.end(), manager), managers_.end());
}

std::vector<CPaintManagerUI*> PaintManagerRegistry::Managers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return managers_;
}

int PaintManagerRegistry::GetAllDpi() const {
    std::lock_guard<std::mutex> guard(lock_);
    return allDpi_;
}

std::vector<CPaintManagerUI*> PaintManagerRegistry::SetAllDpi(int dpi) {
    std::lock_guard<std::mutex> guard(lock_);
    allDpi_ = dpi;
    return managers_;
}

void PaintManagerRegistry::SetInstance(void* instance) {
    std::lock_guard<std::mutex> guard(lock_);
    instance_ = instance;
}

void* PaintManagerRegistry::GetInstance() const {
    std::lock_guard<std::mutex> guard(lock_);
    return instance_;
}

void PaintManagerRegistry::SetResourcePath(std::wstring_view path) {
    std::lock_guard<std::mutex> guard(lock_);
    resourcePath_ = path;
    // "res" becomes "res/", while a path already ending in either slash is kept as it is. An empty
    // path stays empty, since adding a slash would turn it into the root folder.
    if (!resourcePath_.empty() && resourcePath_.back() != L'/' && resourcePath_.back() != L'\\') {
        resourcePath_ += L'/';
    }
}

std::wstring PaintManagerRegistry::GetResourcePath() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resourcePath_;
}

void PaintManagerRegistry::SetResourceType(int type) {
    std::lock_guard<std::mutex> guard(lock_);
    resourceType_ = type;
}

int PaintManagerRegistry::GetResourceType() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resourceType_;
}

}  // namespace platform::ui
