// "Language.config" of the default data, as the main window reads it at every start and every
// language change. Input: the file.
//
// Checked: reading never throws (an id of any size or type); the index found for an id is an
// index of the list, or 0, and names an entry with that id whenever one has it; every entry
// reads, with an id only when the settings store can hold it.
#include <set>

#include "FuzzSupport.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/LanguageList.h"
#include "platform/base/Folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json::Value config = CJsonFile().ReadJsonFile(
        platform::WideFromPath(fuzz::WriteFile("Language.config", fuzz::Text(data, size))));
    const int count = LanguageCount(config);
    std::set<uint32_t> ids = {520, 1033, 2052, 0, 0xFFFFFFFFu};
    for (int index = -1; index <= count; ++index) {
        const LanguageEntry entry = LanguageEntryAt(config, index);
        if ((index < 0 || index >= count) && (entry.id || !entry.file.empty())) {
            fuzz::Fail("an index outside the list reads as a language");
        }
        if (entry.id) {
            ids.insert(*entry.id);
        }
    }
    for (uint32_t id : ids) {
        const int found = FindLanguageIndex(config, id);
        if (found < 0 || (found > 0 && found >= count)) {
            fuzz::Fail("the index found for an id is outside the list");
        }
        bool named = false;
        for (int index = 0; index < count && !named; ++index) {
            named = LanguageEntryAt(config, index).id == id;
        }
        if (named && LanguageEntryAt(config, found).id != id) {
            fuzz::Fail("the index found does not name the entry with the id");
        }
    }
    return 0;
}
