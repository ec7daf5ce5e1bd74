#pragma once
// What the paint managers of the process share: the list of live managers, the process-wide
// DPI that every manager (and every one made later) takes, the instance and the resource path
// and type.
//
// Threads: any; the managers it hands out are used on the UI thread only.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class CPaintManagerUI;

class PaintManagerRegistry {
public:
    static PaintManagerRegistry& Instance();

    // Adds a new manager and gives it the process-wide DPI.
    int Add(CPaintManagerUI* manager);
    void Remove(CPaintManagerUI* manager);
    std::vector<CPaintManagerUI*> Managers() const;

    int GetAllDpi() const;
    // Keeps dpi for the managers made from now on and gives the live ones.
    std::vector<CPaintManagerUI*> SetAllDpi(int dpi);

    void SetInstance(void* instance);
    void* GetInstance() const;
    // Kept with a final separator, so file names can follow it.
    void SetResourcePath(std::wstring_view path);
    std::wstring GetResourcePath() const;
    void SetResourceType(int type);
    int GetResourceType() const;

private:
    PaintManagerRegistry() = default;

    mutable std::mutex lock_;
    std::vector<CPaintManagerUI*> managers_;
    std::wstring resourcePath_;
    void* instance_ = nullptr;
    int resourceType_ = 1;
    int allDpi_ = 96;
};

}  // namespace platform::ui
