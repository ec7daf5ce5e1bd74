#pragma once
// The styled layout in which the configurator has always written its JSON files, so files
// written here compare byte for byte with the ones users already have:
// - three spaces of indentation per level; objects and arrays that hold anything open on the
//   line of their key and close on a line of their own;
// - an array stays on one line ("[ 1, 2, 3 ]") when it holds only simple values (or empty
//   containers), fewer than 25 of them, and the line would stay below the right margin of 74
//   columns; otherwise one value per line;
// - members in ascending byte order of their keys, written as "key" : value;
// - text as raw UTF-8 bytes; only the quotation mark, the backslash and control characters
//   are escaped (\b \t \n \f \r by name, others as \u00XX with upper-case hex digits);
// - doubles with 17 significant digits (".0" added when that looks like an integer);
// - comments kept by the reader are written back where they were;
// - the document ends with one line feed.
// Line ends are LF here; the file layer decides how they are stored.

#include <json/value.h>

#include <string>
#include <vector>

class StyledJsonWriter {
public:
    [[nodiscard]] std::string Write(const Json::Value& root);

private:
    void WriteValue(const Json::Value& value);
    void WriteArrayValue(const Json::Value& value);
    void WriteObjectValue(const Json::Value& value);
    bool IsMultilineArray(const Json::Value& value);
    void PushValue(const std::string& text);
    void WriteIndent();
    void WriteWithIndent(const std::string& text);
    void Indent();
    void Unindent();
    void WriteCommentBeforeValue(const Json::Value& value);
    void WriteCommentAfterValueOnSameLine(const Json::Value& value);

    std::string document_;
    std::string indentString_;
    // While an array is measured for one line, its values are rendered here instead.
    std::vector<std::string> childValues_;
    bool addChildValues_ = false;
};

// Text forms of single values, as the styled layout writes them.
std::string JsonQuotedString(const char* begin, const char* end);
std::string JsonDoubleToString(double value);
