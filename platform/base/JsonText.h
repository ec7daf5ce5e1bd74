#pragma once
// The one JSON reader of the project. The JSON library reports some faults (a document nested
// past the depth limit among them) by throwing; every caller here reads outside input, so all
// parsing goes through this function, which turns every such fault into a refusal.

#include <json/value.h>

#include <string>
#include <string_view>

namespace platform {

struct JsonReadRules {
    // Strict: no comments, the root must be an object or an array, nothing may follow the
    // document, duplicate member names are refused. Lenient: comments allowed, any root, text
    // after the document ignored.
    bool strict = false;
    // Keeps comments on the values so a writer can put them back (lenient reading only).
    bool keepComments = false;
    // Nesting depth (arrays and objects) past which the text is refused.
    int maxDepth = 1000;
};

// Parses the whole text into out. Never throws. On failure returns false, leaves out null and
// sets error to the parser's reason (one line, no trailing line end).
[[nodiscard]] bool ReadJsonText(std::string_view text, const JsonReadRules& rules, Json::Value& out,
                                std::string& error);

}  // namespace platform
