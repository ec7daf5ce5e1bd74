// Language files through the resource manager.
#include "FuzzSupport.h"
#include "platform/base/Folders.h"
#include "platform/ui/CResourceManager.h"

using platform::ui::CResourceManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::WriteFile("lan.xml", fuzz::Text(data, size));
    CResourceManager& resources = CResourceManager::GetInstance();
    if (resources.LoadLanguage(platform::WideFromPath(file))) {
        (void)resources.GetText(L"1");
        (void)resources.HasText(L"title");
    }
    // The manager is one instance for the whole process, so it is released after each input, also
    // when the load failed, before the next input uses it.
    resources.Release();
    return 0;
}
