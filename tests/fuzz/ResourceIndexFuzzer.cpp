// The resource index (res.xml) through the resource manager.
#include "FuzzSupport.h"
#include "platform/base/Folders.h"
#include "platform/ui/CResourceManager.h"

using platform::ui::CResourceManager;

// Loads the input as a resource index, looks up one layout and one image path if the load
// succeeds, and releases the shared manager either way before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::WriteFile("res.xml", fuzz::Text(data, size));
    CResourceManager& resources = CResourceManager::GetInstance();
    if (resources.LoadResource(platform::WideFromPath(file))) {
        (void)resources.GetXmlPath(L"XML_MAIN");
        (void)resources.GetImagePath(L"IMG_LOGO");
    }
    resources.Release();
    return 0;
}
