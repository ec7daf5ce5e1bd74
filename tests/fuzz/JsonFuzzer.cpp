// The JSON reader, and the round trip a rewritten profile takes: whatever it reads, the styled
// writer's text must read back as an equal value and be written the same way again.
#include "FuzzSupport.h"
#include "ondrel/device_model/StyledJsonWriter.h"
#include "platform/base/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    platform::JsonReadRules strict;
    strict.strict = true;
    Json::Value value;
    std::string error;
    (void)platform::ReadJsonText(text, strict, value, error);

    platform::JsonReadRules lenient;
    lenient.keepComments = true;
    if (!platform::ReadJsonText(text, lenient, value, error)) {
        return 0;
    }
    const std::string written = StyledJsonWriter().Write(value);
    Json::Value again;
    if (!platform::ReadJsonText(written, lenient, again, error)) {
        fuzz::Fail(("written document does not read back: " + error).c_str());
    }
    if (!(again == value)) {
        fuzz::Fail("written document reads back as another value");
    }
    if (StyledJsonWriter().Write(again) != written) {
        fuzz::Fail("the second writing differs from the first");
    }
    return 0;
}
