/*
 * Finds the factory registered under an entry's "model" text and lets it build the model; a
 * failure returns null with a reason the scenario reader can show.
 */
#include "devsim/ModelCatalog.h"

namespace devsim {

void ModelCatalog::Register(const std::string& name, Factory factory) {
    // A second registration under the same name replaces the first.
    factories_[name] = std::move(factory);
}

std::shared_ptr<DeviceModel> ModelCatalog::Create(const Json::Value& entry,
                                                  std::string& error) const {
    const Json::Value& model = entry["model"];
    if (!model.isString()) {
        error = "no \"model\" text";
        return nullptr;
    }
    auto found = factories_.find(model.asString());
    if (found == factories_.end()) {
        error = "unknown model \"" + model.asString() + "\"";
        return nullptr;
    }
    std::shared_ptr<DeviceModel> made = found->second(entry, error);
    // A factory may return null without a reason; the caller still gets one.
    if (!made && error.empty()) {
        error = "model \"" + model.asString() + "\" refused its entry";
    }
    return made;
}

}  // namespace devsim
