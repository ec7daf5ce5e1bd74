#include "platform/base/JsonText.h"

#include <json/reader.h>

#include <exception>
#include <memory>

namespace platform {

bool ReadJsonText(std::string_view text, const JsonReadRules& rules, Json::Value& out,
                  std::string& error) {
    out = Json::Value();
    error.clear();
    try {
        Json::CharReaderBuilder builder;
        if (rules.strict) {
            Json::CharReaderBuilder::strictMode(&builder.settings_);
        } else {
            builder["collectComments"] = rules.keepComments;
            builder["allowComments"] = true;
            builder["allowTrailingCommas"] = false;
            builder["strictRoot"] = false;
            builder["allowDroppedNullPlaceholders"] = false;
            builder["allowNumericKeys"] = false;
            builder["allowSingleQuotes"] = false;
            builder["failIfExtra"] = false;
            builder["rejectDupKeys"] = false;
            builder["allowSpecialFloats"] = false;
        }
        builder["stackLimit"] = rules.maxDepth;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value document;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) {
            error = errors.empty() ? std::string("not JSON") : errors;
        } else {
            out = std::move(document);
        }
    } catch (const std::exception& fault) {
        error = fault.what();
    } catch (...) {
        error = "not JSON";
    }
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) {
        error.pop_back();
    }
    for (char& c : error) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return error.empty();
}

}  // namespace platform
