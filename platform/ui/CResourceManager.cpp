/*
 * Keeps the ids of layouts, images and texts as maps in one process-wide object, with a single
 * mutex guarding every member. Both loaders parse their file before taking the lock, so a slow or
 * failed parse neither blocks readers nor changes the maps. Loading an index merges into the maps,
 * while loading a language replaces the text map as a whole. A text lookup tries the map, then the
 * query interface, then falls back to the id itself.
 */
#include "platform/ui/CResourceManager.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiInterfaces.h"
#include "platform/ui/XmlDocument.h"

namespace platform::ui {

std::filesystem::path ResolveResourceFile(std::wstring_view file) {
    std::filesystem::path path = PathFromWide(file);
    if (path.is_absolute()) {
        return path;
    }
    return PathFromWide(CPaintManagerUI::GetResourcePath()) / path;
}

CResourceManager& CResourceManager::GetInstance() {
    static CResourceManager manager;
    return manager;
}

bool CResourceManager::LoadResource(std::wstring_view file, const wchar_t* /*type*/) {
    std::string error;
    std::optional<XmlNode> root = XmlDocument::ParseFile(ResolveResourceFile(file), &error);
    if (!root) {
        DebugOutput("resource index: " + error + "\n");
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    for (const XmlNode& node : root->children) {
        const std::wstring* id = node.Attribute(L"id");
        const std::wstring* path = node.Attribute(L"file");
        if (!id || !path) {
            continue;
        }
        if (node.name == L"Layout") {
            // An id seen before is overwritten, also across calls, so a second index can replace
            // single entries of the first and leave the others.
            layouts_[*id] = *path;
        } else if (node.name == L"Image") {
            images_[*id] = *path;
        }
    }
    return true;
}

std::wstring CResourceManager::GetXmlPath(std::wstring_view id) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = layouts_.find(id);
    return it == layouts_.end() ? std::wstring() : it->second;
}

std::wstring CResourceManager::GetImagePath(std::wstring_view id) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = images_.find(id);
    return it == images_.end() ? std::wstring() : it->second;
}

void CResourceManager::SetLanguage(std::wstring_view name) {
    std::lock_guard<std::mutex> guard(lock_);
    language_ = name;
}

std::wstring CResourceManager::GetLanguage() const {
    std::lock_guard<std::mutex> guard(lock_);
    return language_;
}

bool CResourceManager::LoadLanguage(std::wstring_view file) {
    if (file.empty()) {
        return false;
    }
    std::string error;
    std::optional<XmlNode> root = XmlDocument::ParseFile(ResolveResourceFile(file), &error);
    if (!root) {
        DebugOutput("language file: " + error + "\n");
        return false;
    }
    std::map<std::wstring, std::wstring, std::less<>> texts;
    for (const XmlNode& node : root->children) {
        const std::wstring* id = node.Attribute(L"id");
        if (node.name != L"Text" || !id) {
            continue;
        }
        const std::wstring* value = node.Attribute(L"value");
        // An empty "value" still wins over the node's text; the text counts only when the
        // attribute is absent.
        texts[*id] = value ? *value : node.text;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The old map leaves with the local variable, which was declared before the guard and so is
    // freed after the lock is released.
    texts_.swap(texts);
    languageFile_ = file;
    // The file's name only fills an empty language, so a name given through SetLanguage stays.
    if (const std::wstring* name = root->Attribute(L"name"); name && language_.empty()) {
        language_ = *name;
    }
    return true;
}

void CResourceManager::ReloadText() {
    std::wstring file;
    {
        // Copy the name and let go of the lock first: LoadLanguage takes the same non-recursive
        // mutex and would deadlock otherwise.
        std::lock_guard<std::mutex> guard(lock_);
        file = languageFile_;
    }
    if (!file.empty()) {
        LoadLanguage(file);
    }
    CPaintManagerUI::InvalidateAll();
}

std::wstring CResourceManager::GetText(std::wstring_view id, std::wstring_view type) const {
    IQueryControlText* query = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = texts_.find(id);
        if (it != texts_.end()) {
            // A text found in the map is returned even when it is empty; only an empty answer of
            // the query interface leads on to the id.
            return it->second;
        }
        query = query_;
    }
    if (query) {
        // Called without the lock, so an implementation may itself call lookups of this manager.
        std::wstring text = query->QueryControlText(std::wstring(id), std::wstring(type));
        if (!text.empty()) {
            return text;
        }
    }
    return std::wstring(id);
}

bool CResourceManager::HasText(std::wstring_view id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return texts_.find(id) != texts_.end();
}

void CResourceManager::SetTextQueryInterface(IQueryControlText* query) {
    std::lock_guard<std::mutex> guard(lock_);
    query_ = query;
}

void CResourceManager::ForgetTextQueryInterface(IQueryControlText* query) {
    std::lock_guard<std::mutex> guard(lock_);
    // The comparison keeps an interface that another window has set in the meantime.
    if (query_ == query) {
        query_ = nullptr;
    }
}

void CResourceManager::Release() {
    std::lock_guard<std::mutex> guard(lock_);
    layouts_.clear();
    images_.clear();
    texts_.clear();
    language_.clear();
    languageFile_.clear();
    query_ = nullptr;
}

}  // namespace platform::ui
