#pragma once
// The device models a scenario can name, each made by a factory from its scenario entry.
// RegisterBuiltInModels (models/BuiltInModels.cpp) lists every model of this folder; a new
// model adds one line there.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <json/json.h>

#include "devsim/DeviceModel.h"

namespace devsim {

class ModelCatalog {
public:
    // Makes a model from its scenario entry, or null with `error` saying what is wrong.
    using Factory =
        std::function<std::shared_ptr<DeviceModel>(const Json::Value& entry, std::string& error)>;

    void Register(const std::string& name, Factory factory);
    // The model named by entry["model"].
    std::shared_ptr<DeviceModel> Create(const Json::Value& entry, std::string& error) const;

private:
    std::map<std::string, Factory> factories_;
};

void RegisterBuiltInModels(ModelCatalog& catalog);

}  // namespace devsim
