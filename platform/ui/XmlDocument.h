#pragma once
// A small XML tree read with expat: element names, attributes in document order, the text
// directly inside an element, and the children. Layout, resource-index, language and menu
// files are read through it. Texts are wide.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct XmlNode {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::wstring text;
    std::vector<XmlNode> children;

    // The attribute's value, or nullptr when the element has no such attribute (exact name).
    const std::wstring* Attribute(std::wstring_view attributeName) const;
};

class XmlDocument {
public:
    // nullopt, with the reason in *error, when the text is not well-formed XML.
    static std::optional<XmlNode> ParseText(std::string_view utf8, std::string* error = nullptr);
    // nullopt when the file cannot be read or parsed; files are at most a few megabytes.
    static std::optional<XmlNode> ParseFile(const std::filesystem::path& path,
                                            std::string* error = nullptr);
};

}  // namespace platform::ui
