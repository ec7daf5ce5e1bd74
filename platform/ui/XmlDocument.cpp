/*
 * Builds a tree of XmlNode from expat's callbacks. ParseFile checks the size, reads the bytes and
 * hands them to ParseText, which runs the parser over a ParseState on its own stack frame.
 * OnStart, OnText and OnEnd share that state: the top of its stack is the innermost open element,
 * which receives text and children.
 */
#include "platform/ui/XmlDocument.h"

#include <expat.h>

#include <fstream>
#include <iterator>

#include "platform/base/Utf.h"

namespace platform::ui {

namespace {

// 16 MiB, which also keeps the length within the int that XML_Parse takes.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

struct ParseState {
    XmlNode root;
    std::vector<XmlNode*> stack;
    bool hasRoot = false;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    XmlNode node;
    node.name = WideFromUtf8(name);
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        node.attributes.emplace_back(WideFromUtf8(attributes[i]), WideFromUtf8(attributes[i + 1]));
    }
    if (state->stack.empty()) {
        state->root = std::move(node);
        state->hasRoot = true;
        state->stack.push_back(&state->root);
        return;
    }
    XmlNode* parent = state->stack.back();
    parent->children.push_back(std::move(node));
    // The pointer stays valid while it is on the stack: the parent's vector grows only when a
    // sibling starts, and by then OnEnd has popped this child.
    state->stack.push_back(&parent->children.back());
}

void XMLCALL OnEnd(void* data, const XML_Char* /*name*/) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->stack.empty()) {
        state->stack.pop_back();
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->stack.empty() && length > 0) {
        // Appended, because expat may deliver one text in pieces; <a>x<b/>y</a> leaves "xy" in a.
        state->stack.back()->text +=
            WideFromUtf8(std::string_view(text, static_cast<size_t>(length)));
    }
}

}  // namespace

const std::wstring* XmlNode::Attribute(std::wstring_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) {
            // An attribute written with an empty value gives a pointer to an empty string, not
            // nullptr.
            return &value;
        }
    }
    return nullptr;
}

std::optional<XmlNode> XmlDocument::ParseText(std::string_view utf8, std::string* error) {
    // The encoding given here overrides the one the document declares.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        if (error) {
            *error = "xml parser: out of memory";
        }
        return std::nullopt;
    }
    ParseState state;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    const bool ok =
        utf8.size() <= kMaxFileBytes &&
        XML_Parse(parser, utf8.data(), static_cast<int>(utf8.size()), 1) == XML_STATUS_OK;
    // The error position is read from the parser, so this must come before XML_ParserFree.
    if (!ok && error) {
        *error = utf8.size() > kMaxFileBytes
                     ? std::string("xml: text too long")
                     : "xml line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                           XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    if (!ok || !state.hasRoot) {
        return std::nullopt;
    }
    return std::move(state.root);
}

std::optional<XmlNode> XmlDocument::ParseFile(const std::filesystem::path& path,
                                              std::string* error) {
    std::error_code ec;
    // The size is checked before reading, so an oversized file is not loaded into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        if (error) {
            *error = "xml file " + path.string() + ": " + (ec ? ec.message() : "too large");
        }
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "xml file " + path.string() + ": cannot open";
        }
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseText(bytes, error);
}

}  // namespace platform::ui
