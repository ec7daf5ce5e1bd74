#include "ondrel/editors/PanelLayout.h"

#include "platform/base/DebugOutput.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CDialogBuilder.h"

using namespace platform::ui;

bool BuildPanelLayout(CContainerUI& panel, std::wstring_view layoutFile, CPaintManagerUI* manager) {
    CDialogBuilder builder;
    // With the panel as parent the builder adds the content to it.
    if (!builder.Create(layoutFile, {}, nullptr, manager, &panel)) {
        platform::DebugOutputW(L"panel layout not built: " + std::wstring(layoutFile));
        return false;
    }
    return true;
}
