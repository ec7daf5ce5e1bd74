// A recoil file from outside (an import, a hand-edited gun file). Input: the file; its length
// chooses the bullet the editor writes.
//
// Checked: the check that guards every import lets in only files the mouse takes whole; the
// editor shows every bullet as the mouse runs it (direction and distances); a bullet written
// into a file that passed the check keeps it passing, reads back as written, and writes the
// same bytes a second time.
#include "FuzzSupport.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/MacroBlock.h"
#include "ondrel/device_model/StyledJsonWriter.h"
#include "ondrel/editors/RecoilFile.h"
#include "platform/base/Folders.h"

namespace {

// The bullet as the mouse runs it, where its two moves are events of the file.
void CheckBulletAsSent(const Json::Value& document, const MacroEvents& sent, int bullet) {
    const RecoilBullet shown = ReadRecoilBullet(document, bullet);
    const Json::Value& events = document["Events"];
    const auto horizontal = static_cast<size_t>(bullet * kRecoilEventsPerBullet + 2);
    const auto vertical = horizontal + 1;
    if (vertical >= sent.size() || !events[static_cast<Json::ArrayIndex>(horizontal)].isObject() ||
        !events[static_cast<Json::ArrayIndex>(vertical)].isObject()) {
        return;
    }
    const MacroEventRecord& x = sent[horizontal];
    const MacroEventRecord& y = sent[vertical];
    if (shown.left != ((x.type & kMacroPressBit) != 0) || shown.up != ((y.type & kMacroPressBit) != 0)) {
        fuzz::Fail("the editor shows a direction the mouse does not move");
    }
    if (shown.horizontal != x.button || shown.vertical != y.button ||
        shown.delayMs != (y.delayLow | (y.delayHigh << 8))) {
        fuzz::Fail("the editor shows a distance or delay the mouse does not use");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int bullet = static_cast<int>(size % kRecoilBulletCount);
    const std::string_view bytes = fuzz::Text(data, size);
    if (CheckRecoilBytes(bytes) != RecoilFileCheck::Ok) {
        return 0;
    }
    const CJsonFile json;
    const std::wstring path = platform::WideFromPath(fuzz::WriteFile("ShootData_0.Shoot", bytes));
    Json::Value document = json.ReadJsonFile(path);
    const std::optional<MacroEvents> sent = ReadEventList(document, PressSpelling::DownAnyCase);
    if (!sent) {
        fuzz::Fail("a recoil file that passed the check is one the mouse refuses");
    }
    for (int b = 0; b < kRecoilBulletCount; ++b) {
        CheckBulletAsSent(document, *sent, b);
    }

    RecoilBullet values = ReadRecoilBullet(document, bullet);
    values.left = !values.left;
    values.horizontal = (values.horizontal + 7) % 256;
    if (!WriteRecoilBullet(document, bullet, values)) {
        fuzz::Fail("a file that passed the check takes no bullet");
    }
    const std::string written = StyledJsonWriter().Write(document);
    if (CheckRecoilBytes(written) != RecoilFileCheck::Ok) {
        fuzz::Fail("a written bullet makes the file fail the check");
    }
    json.WriteJsonFile(path, document);
    const Json::Value again = json.ReadJsonFile(path);
    if (!(ReadRecoilBullet(again, bullet) == values)) {
        fuzz::Fail("a written bullet reads back as another");
    }
    if (StyledJsonWriter().Write(again) != written) {
        fuzz::Fail("the second writing of a recoil file differs from the first");
    }
    return 0;
}
