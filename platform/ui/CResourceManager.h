#pragma once
// The resource index and the language texts of the process.
//
// The resource index ("res.xml" beside the skin, format in README.md) turns ids such as
// "XML_MAIN" into layout files. The language file holds the texts of one language by id; a
// control in resource-text mode shows the text of its id, looked up when it is read, so
// loading another language and ReloadText changes every such control at once. An id missing
// from the language is asked of the text query interface, and shown as the id itself when
// that has no text either. Used on the UI thread; lookups are also safe from other threads.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::ui {

class IQueryControlText;

class CResourceManager {
public:
    static CResourceManager& GetInstance();

    // Loads the resource index (a file relative to the resource path, or absolute). False when
    // the file is missing or broken; the ids loaded before stay.
    bool LoadResource(std::wstring_view file, const wchar_t* type = nullptr);
    // The layout file of an id, relative to the resource path, or empty when unknown.
    std::wstring GetXmlPath(std::wstring_view id) const;
    std::wstring GetImagePath(std::wstring_view id) const;

    void SetLanguage(std::wstring_view name);
    std::wstring GetLanguage() const;
    // Replaces the texts by those of the file. False (texts kept) when it cannot be read.
    bool LoadLanguage(std::wstring_view file);
    // Reads the last loaded language file again and repaints every window.
    void ReloadText();
    std::wstring GetText(std::wstring_view id, std::wstring_view type = {}) const;
    bool HasText(std::wstring_view id) const;
    void SetTextQueryInterface(IQueryControlText* query);
    // Drops the query interface when it is this one (its window is going away).
    void ForgetTextQueryInterface(IQueryControlText* query);

    // Forgets the index, the texts and the query interface.
    void Release();

private:
    mutable std::mutex lock_;
    std::map<std::wstring, std::wstring, std::less<>> layouts_;
    std::map<std::wstring, std::wstring, std::less<>> images_;
    std::map<std::wstring, std::wstring, std::less<>> texts_;
    std::wstring language_;
    std::wstring languageFile_;
    IQueryControlText* query_ = nullptr;
};

// A file named by the program ("skin\\XML\\a.xml", "XML/a.xml") as a path: relative names are
// taken under the resource path; both separators are accepted.
std::filesystem::path ResolveResourceFile(std::wstring_view file);

}  // namespace platform::ui
