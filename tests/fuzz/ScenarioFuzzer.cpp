// devsim scenario files.
#include "FuzzSupport.h"
#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"

// Parses the input as a scenario against a catalogue of built-in models made once per process;
// acceptance and refusal both pass, but a refusal must carry an error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const devsim::ModelCatalog catalog = [] {
        devsim::ModelCatalog made;
        devsim::RegisterBuiltInModels(made);
        return made;
    }();
    devsim::Scenario scenario;
    std::string error;
    if (!devsim::Scenario::Parse(fuzz::Text(data, size), catalog, scenario, error) &&
        error.empty()) {
        fuzz::Fail("a refused scenario has no reason");
    }
    return 0;
}
