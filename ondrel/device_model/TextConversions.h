#pragma once
// The conversions used at the configurator's boundaries: UI strings are wide texts
// (std::wstring stands for the UI toolkit's and the class library's string types), JSON
// documents and files hold UTF-8, and the installed version is read as "ANSI" text, which is
// UTF-8 on this system. Also the control-name splitter and the two JSON item decoders.
// None of these keeps state; any thread may call them.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"

// Splits the name of a repeated control ("DPI_slider_3") at its last underscore into the
// prefix, underscore kept ("DPI_slider_"), and the decimal index after it, read as the C
// library's _wtoi reads it (leading white space and a sign accepted, reading stops at the
// first non-digit, no digits give 0: "key_Op_tab" gives index 0). Returns false, leaving both
// outputs untouched, when the name holds no underscore, and also when the index is negative
// or does not fit an int, since such an index would address no control.
bool SplitNameIndex(std::wstring name, std::wstring& prefix, int& index);

// How "Action" tells a press: macro files press with exactly "down"; recoil files with "down"
// in any letter case, as the recoil editor shows them.
enum class PressSpelling { ExactDown, DownAnyCase };

// Whether the event's "Action" is a text that says a press.
bool IsPressAction(const Json::Value& event, PressSpelling spelling);

// The event's delay as every reader takes it: a missing or null "Delay" is 0; a decimal text
// is read as the C library's atoi reads it (leading blanks, a sign, digits up to the first
// other character, kept within the int range); a number is taken without its fraction, kept
// within the int range. Nothing for a delay of another type.
std::optional<int> ReadEventDelay(const Json::Value& event);
// The event's "Button" or "Type": 0 when missing or null, a number without its fraction;
// nothing for another type or a number outside the int range.
std::optional<int> ReadEventNumber(const Json::Value& event, const char* key);

// Decodes one macro or recoil event {"Action", "Button", "Delay", "Type"} into its device
// record: delay in 16 bits, "Type" with kMacroPressBit when "Action" says a press, "Button" in
// 8 bits. Returns false, leaving the record zero, when the event is not an object or a value
// does not fit its field: "Button" 0 to 255, "Type" 0 to 127 (bit 7 of the field is the press
// bit), the delay 0 to 65535, "Action" missing or a text. A file holding such an event is
// refused whole rather than sent cut down to another macro than the one shown.
bool ReadMacroEvent(const Json::Value& event, MacroEventRecord& record,
                    PressSpelling spelling = PressSpelling::ExactDown);

// Fills records 0 to count - 1 from the items of a profile's "LightList": mode, brightness,
// speed, direction, multicolour, red, green, blue, and setFlag = 1 for an item present. For a
// missing item (past the end of the list, or no array at all) or an item that is not an object
// (null included) those fields and setFlag are 0. The other bytes of each record are left as
// they were. Members of a wrong type read as 0 or false. Records past the end of the vector
// are not touched. Always true.
bool ReadLedEffectList(const Json::Value& list, std::vector<LightInfo>& records, int count);

// UTF-8 (up to its first zero byte) as a UI string. Ill-formed sequences become U+FFFD.
std::wstring Utf8ToUi(std::string utf8);
std::wstring Utf8ToCString(std::string_view utf8);
// A UI string (up to its first zero character) as UTF-8. Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);
// The text in the "ANSI" code page (UTF-8 here) in a new buffer with two zero bytes after it
// (an empty text gives just those two); null for a null argument.
std::unique_ptr<char[]> WideToAnsi(const wchar_t* wide);

// Exactly 8 upper-case hexadecimal digits, most significant first: 0x1A2B gives "00001A2B".
std::string FormatHex8(uint32_t value);

// Removes every occurrence of c from the zero-terminated text in place ("1.2.30" without '.'
// gives "1230"); returns a pointer to the new terminating zero (null for a null text).
char* RemoveChar(char* text, char c);

// True when the text is empty or only white space: the C locale's (space, tab, line feed,
// vertical tab, form feed, carriage return) and the Unicode space characters.
bool IsBlank(std::wstring text);
