#pragma once
// A shared library loaded at run time (LoadLibraryExW and GetProcAddress on Windows): loaded
// by path with every symbol bound at once and none made visible to other libraries, unloaded
// when the object is destroyed. Failures return null and write dlerror's text to the debug sink.

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    // Null when the library cannot be loaded. A path without "/" is searched for as dlopen
    // searches; the system always passes a full path.
    static std::unique_ptr<DynamicLibrary> Load(const std::filesystem::path& file);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol, or null when there is none of that name. Valid while
    // this object lives.
    void* FindSymbol(const std::string& name) const;

    // FindSymbol as a function pointer of the entry point's type.
    template <typename Function>
    Function* FindFunction(const std::string& name) const {
        return reinterpret_cast<Function*>(FindSymbol(name));
    }

    const std::filesystem::path& File() const { return file_; }

private:
    DynamicLibrary(void* handle, std::filesystem::path file);
    void* handle_;
    std::filesystem::path file_;
};

}  // namespace platform
