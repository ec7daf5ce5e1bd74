/*
 * Fills the caller's catalog with the factories that turn a scenario entry into a device model.
 * The serve path in main runs this before Scenario::Load, which is handed the same catalog.
 */
#include "devsim/ModelCatalog.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "devsim/models/vendor/VendorScenario.h"

namespace devsim {

// One line per model of devsim/models/: the name scenarios use and the model's factory.
void RegisterBuiltInModels(ModelCatalog& catalog) {
    catalog.Register("generic", &GenericTestDevice::FromScenario);
    catalog.Register("cfu", &CfuUpdateTarget::FromScenario);
    catalog.Register("vendor-mouse", &VendorMouseFromScenario);
    catalog.Register("vendor-receiver", &VendorReceiverFromScenario);
    catalog.Register("vendor-keyboard", &VendorKeyboardFromScenario);
    catalog.Register("vendor-keyboard-receiver", &VendorKeyboardReceiverFromScenario);
    catalog.Register("vendor-mousepad", &VendorMousePadFromScenario);
    catalog.Register("vendor-headset", &VendorHeadsetFromScenario);
}

}  // namespace devsim
