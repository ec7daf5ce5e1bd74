/*
 * Handles recoil files at two levels, raw bytes and a parsed JSON document. ReadRecoilFileBytes
 * loads a path, CheckRecoilBytes decides whether bytes are acceptable, and WriteRecoilFileBytes
 * stores what it is given without looking at it, so a caller has to run the check in between.
 * ReadRecoilBullet and WriteRecoilBullet work on a document the caller has already parsed. They
 * share one layout: bullet b owns events 6b to 6b + 5, and only 6b + 2 and 6b + 3 carry values the
 * reader returns.
 */
#include "ondrel/editors/RecoilFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <json/reader.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>

#include "ondrel/device_model/TextConversions.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/base/ScopedFd.h"
#include "platform/base/TextCase.h"

namespace {

// Types of the events a recoil file holds: a mouse button, a horizontal and a vertical move.
constexpr int kEventTypeButton = 1;
constexpr int kEventTypeHorizontalMove = 4;
constexpr int kEventTypeVerticalMove = 5;
// The button bit of the left button, the first row of the mouse message table.
constexpr int kLeftButtonBit = 1;
// Delays of the fixed events of a bullet: the press holds 10 ms, the horizontal move 5 ms.
constexpr int kPressDelayMs = 10;
constexpr int kHorizontalMoveDelayMs = 5;
// Nesting far deeper than an event object is not a recoil file.
constexpr int kMaxNestingDepth = 16;

using platform::ScopedFd;

// The member of an object, or null when it has none (the object must be an object).
const Json::Value* FindMember(const Json::Value& object, std::string_view name) {
    return object.find(name.data(), name.data() + name.size());
}

// Ten characters can spell 9999999999, too much for int, hence the long long sum. Leading zeros
// count towards the ten; a sign, a space or an empty text fails.
bool IsDecimalText(const std::string& text, int maxValue) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value <= maxValue;
}

// An integer member within 0..maxValue. A member of another type is malformed, one outside the
// range out of range.
RecoilFileCheck CheckIntegerMember(const Json::Value& event, const char* name, int maxValue,
                                   bool textAllowed) {
    const Json::Value* member = event.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr) {
        return RecoilFileCheck::Malformed;
    }
    if (member->isString()) {
        if (!textAllowed) {
            return RecoilFileCheck::Malformed;
        }
        // A text that is no number at all, such as "5ms", is also reported as out of range, not as
        // malformed.
        return IsDecimalText(member->asString(), maxValue) ? RecoilFileCheck::Ok
                                                           : RecoilFileCheck::OutOfRange;
    }
    if (!member->isNumeric() || member->isBool()) {
        return RecoilFileCheck::Malformed;
    }
    // The fallback -1 lies below the accepted range, so a negative result can only mean that the
    // value was not accepted.
    return platform::JsonIntegerOr(*member, 0, maxValue, -1) >= 0 ? RecoilFileCheck::Ok
                                                                  : RecoilFileCheck::OutOfRange;
}

RecoilFileCheck CheckEvent(const Json::Value& event) {
    // WriteRecoilBullet leaves null items when it writes a later bullet into a short list, so they
    // have to pass.
    if (event.isNull()) {
        return RecoilFileCheck::Ok;
    }
    if (!event.isObject()) {
        return RecoilFileCheck::Malformed;
    }
    const Json::Value* action = FindMember(event, "Action");
    if (action == nullptr || !action->isString()) {
        return RecoilFileCheck::Malformed;
    }
    const std::string actionText = action->asString();
    // Any letter case, as the editor and the mouse read a press (PressSpelling::DownAnyCase).
    if (!platform::EqualsIgnoringCase(actionText, "down") &&
        !platform::EqualsIgnoringCase(actionText, "up")) {
        return RecoilFileCheck::OutOfRange;
    }
    // The member holds a button bit or a move distance depending on "Type", so both kinds get the
    // same limit of 255.
    RecoilFileCheck check = CheckIntegerMember(event, "Button", kRecoilMaxDistance, false);
    if (check != RecoilFileCheck::Ok) {
        return check;
    }
    check = CheckIntegerMember(event, "Delay", kRecoilMaxDelayMs, true);
    if (check != RecoilFileCheck::Ok) {
        return check;
    }
    check = CheckIntegerMember(event, "Type", 255, false);
    if (check != RecoilFileCheck::Ok) {
        return check;
    }
    const auto type = platform::JsonIntegerOr(event["Type"], 0, 255, -1);
    if (type != kEventTypeButton && type != kEventTypeHorizontalMove &&
        type != kEventTypeVerticalMove) {
        return RecoilFileCheck::OutOfRange;
    }
    return RecoilFileCheck::Ok;
}

// Returns a pointer into the document, valid only as long as the document is not changed. A
// missing list, an index past the end and a null gap all give null, which ReadRecoilBullet reads
// as "up" and 0.
const Json::Value* EventAt(const Json::Value& document, int index) {
    if (!document.isObject()) {
        return nullptr;
    }
    const Json::Value* events = FindMember(document, "Events");
    if (events == nullptr || !events->isArray() || index < 0 ||
        static_cast<Json::ArrayIndex>(index) >= events->size()) {
        return nullptr;
    }
    const Json::Value& event = (*events)[static_cast<Json::ArrayIndex>(index)];
    return event.isObject() ? &event : nullptr;
}

// The lenient counterpart of CheckIntegerMember: what cannot be read becomes 0. Numbers are not
// held to the file's ranges here, so a "Button" of 300 in an unchecked document is returned as
// 300; WriteRecoilBullet would clamp it to 255.
int IntegerMember(const Json::Value* event, const char* name) {
    if (event == nullptr) {
        return 0;
    }
    const Json::Value* member = event->find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr) {
        return 0;
    }
    if (const std::optional<int> number = platform::JsonIntegerOf<int>(*member)) {
        return *number;
    }
    if (member->isString()) {
        // The macro files' delay form: a decimal text.
        const std::string text = member->asString();
        // The check has to come first because std::stoi throws on text without digits and on
        // overflow. "120" gives 120, while "70000" exceeds 65535 and gives 0.
        return IsDecimalText(text, kRecoilMaxDelayMs) ? std::stoi(text) : 0;
    }
    return 0;
}

// An existing object is reused so that its other members survive. An item of another type is
// replaced first, since jsoncpp accepts named members only on an object or null.
void SetEvent(Json::Value& event, const char* action, int button, int delayMs, int type) {
    if (!event.isObject()) {
        event = Json::Value(Json::objectValue);
    }
    event["Action"] = action;
    event["Button"] = button;
    event["Delay"] = delayMs;
    event["Type"] = type;
}

}  // namespace

const char* RecoilFileCheckText(RecoilFileCheck check) {
    switch (check) {
        case RecoilFileCheck::Ok:
            return "ok";
        case RecoilFileCheck::Unreadable:
            return "cannot be read";
        case RecoilFileCheck::TooLong:
            return "too long";
        case RecoilFileCheck::Malformed:
            return "malformed";
        case RecoilFileCheck::OutOfRange:
            return "value out of range";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "unknown";
}

std::wstring RecoilFileName(int gun) {
    if (gun < 0 || gun >= kRecoilGunCount) {
        return {};
    }
    return L"ShootData_" + std::to_wstring(gun) + L".Shoot";
}

// The output is cleared at the start and again on a read failure, so the caller gets the whole
// file or nothing. An empty file gives Ok with no bytes, which CheckRecoilBytes then refuses.
RecoilFileCheck ReadRecoilFileBytes(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) {
        return RecoilFileCheck::Unreadable;
    }
    // Non-blocking, so a FIFO named by a hostile path cannot hang the UI thread at open.
    ScopedFd fd(open(platform::PathFromWide(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        return RecoilFileCheck::Unreadable;
    }
    struct stat info {};
    // Asking the open descriptor instead of the path ensures that the file examined is the one
    // read below.
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return RecoilFileCheck::Unreadable;
    }
    if (static_cast<unsigned long long>(info.st_size) > kRecoilMaxFileBytes) {
        return RecoilFileCheck::TooLong;
    }
    // Read to the end rather than trusting the size: the file may grow while it is read.
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd.Get(), chunk, sizeof(chunk));
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            bytes.clear();
            return RecoilFileCheck::Unreadable;
        }
        if (got == 0) {
            return RecoilFileCheck::Ok;
        }
        bytes.append(chunk, static_cast<size_t>(got));
        // Testing after each chunk bounds the buffer's content: at most 262144 + 16384 = 278528
        // bytes are held before the file is refused.
        if (bytes.size() > kRecoilMaxFileBytes) {
            bytes.clear();
            return RecoilFileCheck::TooLong;
        }
    }
}

RecoilFileCheck CheckRecoilBytes(std::string_view bytes) {
    if (bytes.size() > kRecoilMaxFileBytes) {
        return RecoilFileCheck::TooLong;
    }
    // The jsoncpp tokenizer takes a zero character for the end of the text, so content behind one
    // could otherwise go unnoticed.
    if (bytes.find('\0') != std::string_view::npos) {
        return RecoilFileCheck::Malformed;
    }
    // Stricter than the jsoncpp defaults: text after the root object and a key named twice in one
    // object are errors, so no part of the file is silently dropped.
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["strictRoot"] = true;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = true;
    builder["allowSpecialFloats"] = false;
    builder["stackLimit"] = kMaxNestingDepth;
    Json::Value document;
    // Exceeding stackLimit makes jsoncpp throw instead of returning false, so both ways of failing
    // must be handled.
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &document, &errors)) {
            return RecoilFileCheck::Malformed;
        }
    } catch (const std::exception&) {
        return RecoilFileCheck::Malformed;
    }
    if (!document.isObject()) {
        return RecoilFileCheck::Malformed;
    }
    const Json::Value* events = FindMember(document, "Events");
    if (events == nullptr) {
        return RecoilFileCheck::Ok;
    }
    // An explicit null is refused here too, although WriteRecoilBullet would turn one into an
    // array.
    if (!events->isArray()) {
        return RecoilFileCheck::Malformed;
    }
    if (events->size() > static_cast<Json::ArrayIndex>(kRecoilMaxEvents)) {
        return RecoilFileCheck::TooLong;
    }
    for (const Json::Value& event : *events) {
        const RecoilFileCheck check = CheckEvent(event);
        if (check != RecoilFileCheck::Ok) {
            return check;
        }
    }
    return RecoilFileCheck::Ok;
}

// For bullet 2 the moves are events 14 and 15. An index outside the range returns the same default
// values as a bullet without events, so the result alone does not tell them apart.
RecoilBullet ReadRecoilBullet(const Json::Value& document, int bullet) {
    RecoilBullet values;
    if (bullet < 0 || bullet >= kRecoilBulletCount) {
        return values;
    }
    const Json::Value* horizontal = EventAt(document, bullet * kRecoilEventsPerBullet + 2);
    const Json::Value* vertical = EventAt(document, bullet * kRecoilEventsPerBullet + 3);
    // The mouse reads the press the same way when the files are sent (SendShootData).
    values.left = horizontal != nullptr && IsPressAction(*horizontal, PressSpelling::DownAnyCase);
    values.up = vertical != nullptr && IsPressAction(*vertical, PressSpelling::DownAnyCase);
    values.horizontal = IntegerMember(horizontal, "Button");
    values.vertical = IntegerMember(vertical, "Button");
    // Only the vertical move's delay is read, because WriteRecoilBullet gives the horizontal move
    // a fixed one.
    values.delayMs = IntegerMember(vertical, "Delay");
    return values;
}

bool WriteRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values) {
    if (bullet < 0 || bullet >= kRecoilBulletCount) {
        return false;
    }
    if (!document.isNull() && !document.isObject()) {
        return false;
    }
    if (document.isObject()) {
        const Json::Value* events = FindMember(document, "Events");
        if (events != nullptr && !events->isNull() && !events->isArray()) {
            return false;
        }
    }
    // From here on the document changes: this access turns a null document into an object and adds
    // the member if it is missing. Every refusal therefore has to come before it.
    Json::Value& events = document["Events"];
    if (events.isNull()) {
        events = Json::Value(Json::arrayValue);
    }
    const int horizontal = std::clamp(values.horizontal, 0, kRecoilMaxDistance);
    const int vertical = std::clamp(values.vertical, 0, kRecoilMaxDistance);
    const int delayMs = std::clamp(values.delayMs, 0, kRecoilMaxDelayMs);
    const char* horizontalAction = values.left ? "down" : "up";
    const char* verticalAction = values.up ? "down" : "up";
    // For bullet 2 this is 12; writing there in an empty array leaves items 0 to 11 null.
    const auto first = static_cast<Json::ArrayIndex>(bullet * kRecoilEventsPerBullet);
    // With left true, up false, distances 3 and 7 and a delay of 20, the six events are button
    // down (10 ms), button up (0 ms), horizontal "down" 3 (5 ms), vertical "up" 7 (20 ms), then
    // both moves again with distance and delay 0.
    SetEvent(events[first], "down", kLeftButtonBit, kPressDelayMs, kEventTypeButton);
    SetEvent(events[first + 1], "up", kLeftButtonBit, 0, kEventTypeButton);
    SetEvent(events[first + 2], horizontalAction, horizontal, kHorizontalMoveDelayMs,
             kEventTypeHorizontalMove);
    SetEvent(events[first + 3], verticalAction, vertical, delayMs, kEventTypeVerticalMove);
    // The closing pair repeats the directions above with zero distance; ReadRecoilBullet does not
    // look at it.
    SetEvent(events[first + 4], horizontalAction, 0, 0, kEventTypeHorizontalMove);
    SetEvent(events[first + 5], verticalAction, 0, 0, kEventTypeVerticalMove);
    return true;
}

// "a\nb\r\n" becomes "a\r\nb\r\n", and a second pass changes nothing. A lone carriage return is
// kept as it is.
std::string RecoilTextLineEnds(std::string_view bytes) {
    std::string out;
    // Leaves room for one added byte per 16; text with shorter lines only costs a reallocation.
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            out += '\r';
        }
        out += bytes[i];
    }
    return out;
}

bool WriteRecoilFileBytes(const std::wstring& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    return platform::WriteFileAtomically(platform::PathFromWide(path), bytes);
}
