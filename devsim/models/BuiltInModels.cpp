#include "devsim/ModelCatalog.h"
#include "devsim/models/GenericTestDevice.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"

namespace devsim {

// One line per model of devsim/models/: the name scenarios use and the model's factory.
void RegisterBuiltInModels(ModelCatalog& catalog) {
    catalog.Register("generic", &GenericTestDevice::FromScenario);
    catalog.Register("cfu", &CfuUpdateTarget::FromScenario);
}

}  // namespace devsim
