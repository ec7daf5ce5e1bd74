#pragma once
// The recoil files of the gun keys: their names, the check every file from outside passes
// before it replaces a gun's file, the bullet read from and written into a document, and the
// whole-file copy the editor's reset, import and export use.
//
// A gun's file is "ShootData_" + gun + ".Shoot": a JSON object whose "Events" array holds six
// macro events per bullet ({"Action", "Button", "Delay", "Type"}). The device keeps "Button" in
// 8 bits and "Delay" in 16 bits, so a file whose values do not fit is refused rather than sent
// cut down. No function here keeps state; UI thread or any other.

#include <json/value.h>

#include <cstddef>
#include <string>
#include <string_view>

constexpr int kRecoilGunCount = 4;
constexpr int kRecoilBulletCount = 30;
constexpr int kRecoilEventsPerBullet = 6;
constexpr int kRecoilMaxEvents = kRecoilBulletCount * kRecoilEventsPerBullet;
// A complete file in the styled layout is about 20 KB; anything far larger is not ours.
constexpr std::size_t kRecoilMaxFileBytes = 256 * 1024;
constexpr int kRecoilMaxDistance = 255;
constexpr int kRecoilMaxDelayMs = 65535;

// Why a file was refused (Ok when it was not).
enum class RecoilFileCheck {
    Ok,
    Unreadable,  // missing, not a regular file, or a read error
    TooLong,     // more bytes than kRecoilMaxFileBytes or more events than kRecoilMaxEvents
    Malformed,   // not JSON, no object, "Events" not an array, an event of the wrong shape
    OutOfRange,  // a distance, delay, type or action the device cannot hold
};
const char* RecoilFileCheckText(RecoilFileCheck check);

// "ShootData_<gun>.Shoot" for a gun of 0 to kRecoilGunCount - 1; empty for any other number,
// so no other file can be named through a gun number.
std::wstring RecoilFileName(int gun);

// Reads a file of at most kRecoilMaxFileBytes bytes whole.
RecoilFileCheck ReadRecoilFileBytes(const std::wstring& path, std::string& bytes);
// Parses and checks the bytes of a recoil file: a JSON object whose "Events", when present, is
// an array of at most kRecoilMaxEvents items, each null (a gap the editor leaves) or an event
// with "Action" "down" or "up" (any case), "Button" 0 to 255, "Delay" 0 to 65535 (a number or
// a decimal text) and "Type" 1, 4 or 5. Other members are carried over.
RecoilFileCheck CheckRecoilBytes(std::string_view bytes);

// One bullet as the editor shows it: the moves of events 6b + 2 (horizontal) and 6b + 3
// (vertical).
struct RecoilBullet {
    bool left = false;  // "Action" of the horizontal move is "down"
    bool up = false;    // "Action" of the vertical move is "down"
    int horizontal = 0;
    int vertical = 0;
    int delayMs = 0;
    bool operator==(const RecoilBullet&) const = default;
};

// Missing events or members, and members of another type, read as "up" and 0.
RecoilBullet ReadRecoilBullet(const Json::Value& document, int bullet);
// Writes the six events of the bullet (creating "Events" and the events before them as
// needed; other events and members untouched). Distances are kept to 0..255 and the delay to
// 0..65535, the ranges the device holds. False, document unchanged, when the document is
// neither null nor an object, when its "Events" is not an array, or the bullet is out of range.
bool WriteRecoilBullet(Json::Value& document, int bullet, const RecoilBullet& values);

// The bytes a text-mode copy writes: every line feed not already after a carriage return gets
// one, so copied files end their lines as the files we write do.
std::string RecoilTextLineEnds(std::string_view bytes);
// Replaces the target whole with these bytes (through a temporary file, so a failed write
// leaves the old file).
bool WriteRecoilFileBytes(const std::wstring& path, std::string_view bytes);
