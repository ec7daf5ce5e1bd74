/*
 * Renders a JSON value as indented text with its comments, appending to one document string.
 * WriteValue dispatches on the type; scalars and empty containers go through PushValue, while
 * filled objects and arrays call back into WriteValue for their children. An array is first
 * measured by IsMultilineArray, which diverts PushValue into childValues_ so that the pieces can
 * be counted and then reused. Line breaks are decided by looking at the document's last character,
 * so the order in which blanks, breaks and comments are appended matters. The writer's members are
 * shared working state, reset at the start of each Write.
 */
#include "ondrel/device_model/StyledJsonWriter.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr size_t kIndentSize = 3;
// An array whose one-line form would reach this many characters is split; the current indentation
// is not counted.
constexpr size_t kRightMargin = 74;

bool HasComment(const Json::Value& value) {
    return value.hasComment(Json::commentBefore) ||
           value.hasComment(Json::commentAfterOnSameLine) || value.hasComment(Json::commentAfter);
}

}  // namespace

// Takes a range instead of a terminated string, so a zero byte inside the text is escaped like
// other control characters and does not end it.
std::string JsonQuotedString(const char* begin, const char* end) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(static_cast<size_t>(end - begin) + 2);
    out += '"';
    for (const char* c = begin; c != end; ++c) {
        // Made unsigned so that UTF-8 bytes from 0x80 up do not turn negative and pass the
        // control-character test below.
        const auto byte = static_cast<unsigned char>(*c);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0x0F];
                } else {
                    out += *c;  // UTF-8 bytes stay as they are
                }
                break;
        }
    }
    out += '"';
    return out;
}

std::string JsonDoubleToString(double value) {
    // JSON has no text for these; the forms chosen read back as null and as infinities.
    if (std::isnan(value)) {
        return "null";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-1e+9999" : "1e+9999";
    }
    char buffer[64];
    // Seventeen significant digits are enough for a double to read back as the same value, though
    // 0.1 is written as 0.10000000000000001.
    std::snprintf(buffer, sizeof(buffer), "%.17g", value);
    std::string text(buffer);
    for (char& c : text) {
        if (c == ',') {  // a locale's decimal comma
            c = '.';
        }
    }
    // Keeps a double looking like one, so it reads back as a double.
    if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) {
        // So 5 becomes 5.0, while 1e+20 already has an exponent and stays as it is.
        text += ".0";
    }
    return text;
}

// Returns the text by moving it out of the writer; the clearing at the top gives the next call a
// known start.
std::string StyledJsonWriter::Write(const Json::Value& root) {
    document_.clear();
    indentString_.clear();
    childValues_.clear();
    addChildValues_ = false;
    WriteCommentBeforeValue(root);
    WriteValue(root);
    WriteCommentAfterValueOnSameLine(root);
    // A same-line comment on the root has ended the line already.
    if (!root.hasComment(Json::commentAfterOnSameLine) || root.hasComment(Json::commentAfter)) {
        document_ += '\n';
    }
    return std::move(document_);
}

void StyledJsonWriter::WriteValue(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            PushValue("null");
            break;
        case Json::intValue:
            PushValue(std::to_string(value.asLargestInt()));
            break;
        case Json::uintValue:
            PushValue(std::to_string(value.asLargestUInt()));
            break;
        case Json::realValue:
            PushValue(JsonDoubleToString(value.asDouble()));
            break;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            // Gives the string's true begin and end, so embedded zero bytes are kept.
            if (value.getString(&begin, &end)) {
                PushValue(JsonQuotedString(begin, end));
            } else {
                PushValue("\"\"");
            }
            break;
        }
        case Json::booleanValue:
            PushValue(value.asBool() ? "true" : "false");
            break;
        case Json::arrayValue:
            WriteArrayValue(value);
            break;
        case Json::objectValue:
            WriteObjectValue(value);
            break;
    }
}

void StyledJsonWriter::WriteObjectValue(const Json::Value& value) {
    // The member names come in the order of the value's map: ascending byte order.
    const Json::Value::Members members = value.getMemberNames();
    if (members.empty()) {
        PushValue("{}");
        return;
    }
    // After a key the document ends in a blank, so WriteWithIndent adds no line break and the
    // brace stays on the key's line.
    WriteWithIndent("{");
    Indent();
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string& name = members[i];
        const Json::Value& child = value[name];
        WriteCommentBeforeValue(child);
        WriteWithIndent(JsonQuotedString(name.data(), name.data() + name.size()));
        document_ += " : ";
        WriteValue(child);
        // The comma goes before the same-line comment; after a line comment it would become part
        // of that comment.
        if (i + 1 < members.size()) {
            document_ += ',';
        }
        WriteCommentAfterValueOnSameLine(child);
    }
    Unindent();
    WriteWithIndent("}");
}

void StyledJsonWriter::WriteArrayValue(const Json::Value& value) {
    const Json::ArrayIndex size = value.size();
    if (size == 0) {
        PushValue("[]");
        return;
    }
    // Measuring must come first on both paths: it clears what an earlier array left in
    // childValues_ and, unless it stops early, fills it with this array's values.
    if (!IsMultilineArray(value)) {
        document_ += "[ ";
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (i > 0) {
                document_ += ", ";
            }
            // Values 1, 2 and 3 come out as [ 1, 2, 3 ]. No child here has a comment, since a
            // comment makes the array multiline.
            document_ += childValues_[i];
        }
        document_ += " ]";
        return;
    }
    WriteWithIndent("[");
    Indent();
    // Values already rendered while measuring are taken as they are; containers are written
    // in place (measuring stopped at them).
    const bool hasRendered = !childValues_.empty();
    // Takes this level's values out of the shared member, which a nested filled array uses again
    // for its own measuring.
    const std::vector<std::string> rendered = std::move(childValues_);
    childValues_.clear();
    for (Json::ArrayIndex i = 0; i < size; ++i) {
        const Json::Value& child = value[i];
        WriteCommentBeforeValue(child);
        if (hasRendered) {
            // The positions match because measuring pushes exactly one text for each child, with
            // an empty container giving [] or {}.
            WriteWithIndent(rendered[i]);
        } else {
            // A scalar does not start its own line, so the indentation is written here; a nested
            // container then finds the blank and adds no second break.
            WriteIndent();
            WriteValue(child);
        }
        if (i + 1 < size) {
            document_ += ',';
        }
        WriteCommentAfterValueOnSameLine(child);
    }
    Unindent();
    WriteWithIndent("]");
}

// Decides the layout in two stages. A long array or one with a filled container is multiline at
// once, with childValues_ left empty. Otherwise the children are rendered into childValues_, which
// stays filled whatever the answer, so the caller does not render them again.
bool StyledJsonWriter::IsMultilineArray(const Json::Value& value) {
    const Json::ArrayIndex size = value.size();
    // A value takes at least one character plus its separator, about three in all: 25 values give
    // 75 and split without rendering, 24 give 72 and are measured.
    bool isMultiline = static_cast<size_t>(size) * 3 >= kRightMargin;
    childValues_.clear();
    for (Json::ArrayIndex i = 0; i < size && !isMultiline; ++i) {
        const Json::Value& child = value[i];
        isMultiline = (child.isArray() || child.isObject()) && !child.empty();
    }
    if (isMultiline) {
        return true;
    }
    childValues_.reserve(size);
    // From here PushValue collects texts and leaves the document alone. It must be switched off
    // again before returning, or later output would go into the list.
    addChildValues_ = true;
    // "[ " + values joined by ", " + " ]"
    size_t lineLength = 4 + (static_cast<size_t>(size) - 1) * 2;
    for (Json::ArrayIndex i = 0; i < size; ++i) {
        const Json::Value& child = value[i];
        // Comments are written only in the multiline layout, so a single one forces it; the loop
        // still goes on so that each child has its text.
        if (HasComment(child)) {
            isMultiline = true;
        }
        WriteValue(child);
        lineLength += childValues_[i].size();
    }
    addChildValues_ = false;
    return isMultiline || lineLength >= kRightMargin;
}

void StyledJsonWriter::PushValue(const std::string& text) {
    if (addChildValues_) {
        childValues_.push_back(text);
    } else {
        document_ += text;
    }
}

// Moves to an indented position without doubling a break or an indentation that is already there,
// so it can be called twice in a row inside a container.
void StyledJsonWriter::WriteIndent() {
    if (!document_.empty()) {
        const char last = document_.back();
        if (last == ' ') {  // already indented, or right after "key" :
            return;
        }
        if (last != '\n') {  // a comment may have ended the line already
            document_ += '\n';
        }
    }
    document_ += indentString_;
}

void StyledJsonWriter::WriteWithIndent(const std::string& text) {
    WriteIndent();
    document_ += text;
}

void StyledJsonWriter::Indent() {
    indentString_.append(kIndentSize, ' ');
}

void StyledJsonWriter::Unindent() {
    // Stops at an empty indentation, so the unsigned length cannot wrap below zero.
    indentString_.resize(indentString_.size() >= kIndentSize ? indentString_.size() - kIndentSize
                                                             : 0);
}

void StyledJsonWriter::WriteCommentBeforeValue(const Json::Value& value) {
    if (!value.hasComment(Json::commentBefore)) {
        return;
    }
    // Ends the line in progress, so the WriteIndent that follows adds only the indentation.
    document_ += '\n';
    WriteIndent();
    const std::string comment = value.getComment(Json::commentBefore);
    for (size_t i = 0; i < comment.size(); ++i) {
        // Copied character by character to catch line ends; a further line that does not begin
        // with a slash, as inside a block comment, keeps its own spacing.
        document_ += comment[i];
        // Each further comment line starts at the value's indentation.
        if (comment[i] == '\n' && i + 1 < comment.size() && comment[i + 1] == '/') {
            WriteIndent();
        }
    }
    // The reader strips the comment's last line end.
    document_ += '\n';
}

void StyledJsonWriter::WriteCommentAfterValueOnSameLine(const Json::Value& value) {
    if (value.hasComment(Json::commentAfterOnSameLine)) {
        document_ += ' ';
        document_ += value.getComment(Json::commentAfterOnSameLine);
        // A line comment runs to the line end, so the next token must start a new line.
        // WriteIndent cannot tell on its own: a comment ending in a blank looks to it like
        // indentation already written.
        document_ += '\n';
    }
    if (value.hasComment(Json::commentAfter)) {
        // A same-line comment has just ended the line, so a second break here would leave a blank
        // line between the two comments.
        if (document_.back() != '\n') {
            document_ += '\n';
        }
        document_ += value.getComment(Json::commentAfter);
        document_ += '\n';
    }
}
