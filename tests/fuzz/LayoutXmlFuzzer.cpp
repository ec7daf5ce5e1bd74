// Layout files through the dialog builder: the controls a layout names are made and their
// attributes applied, without a window.
#include "FuzzSupport.h"
#include "platform/base/Utf.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/CDialogBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The builder reads text that starts with '<' as the layout itself.
    std::wstring layout = platform::WideFromUtf8(std::string(fuzz::Text(data, size)));
    if (layout.empty() || layout[0] != L'<') {
        layout.insert(layout.begin(), L'<');
    }
    platform::ui::CDialogBuilder builder;
    platform::ui::CControlUI* root = builder.Create(layout);
    delete root;
    return 0;
}
