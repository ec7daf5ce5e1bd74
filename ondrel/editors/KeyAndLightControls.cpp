/*
 * Enters the CreateInstance function of seven controls in the shared control factory, each under
 * its class name as a string. The compiler does not compare that string with the class, so
 * renaming a class leaves its key as it was. Registration has to come before the factory is asked
 * for one of these names.
 */
#include "ondrel/editors/KeyAndLightControls.h"

#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/editors/CHandImgButtonUI.h"
#include "ondrel/editors/CHandImgSelectButtonUI.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CLightControlUI.h"
#include "ondrel/editors/CMpDevicePowerUI.h"
#include "ondrel/editors/CRedioMacroButtonUI.h"
#include "platform/ui/CControlFactory.h"

void RegisterKeyAndLightControls() {
    auto& factory = platform::ui::CControlFactory::GetInstance();
    factory.RegistControl(L"CDeviceKeyButtonUI", &CDeviceKeyButtonUI::CreateInstance);
    factory.RegistControl(L"CHandImgButtonUI", &CHandImgButtonUI::CreateInstance);
    factory.RegistControl(L"CHandImgSelectButtonUI", &CHandImgSelectButtonUI::CreateInstance);
    factory.RegistControl(L"CRedioMacroButtonUI", &CRedioMacroButtonUI::CreateInstance);
    factory.RegistControl(L"CKeySetControlUI", &CKeySetControlUI::CreateInstance);
    factory.RegistControl(L"CLightControlUI", &CLightControlUI::CreateInstance);
    factory.RegistControl(L"CMpDevicePowerUI", &CMpDevicePowerUI::CreateInstance);
}
