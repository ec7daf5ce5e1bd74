#include "ondrel/device_io/DeviceCaptureThread.h"

#include <string>

#include "ondrel/device_io/DeviceAccessRule.h"
#include "ondrel/device_io/DevicePath.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/base/Utf.h"
#include "platform/hid/HidBackend.h"
#include "platform/hid/HidDevice.h"
#include "platform/ui/WindowApi.h"

namespace {

// Paths are built of ASCII only; anything else cannot name a present connection.
bool NarrowPath(const std::wstring& wide, std::string& out) {
    out.clear();
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        if (c <= 0 || c > 0x7F) {
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
    return true;
}

bool StopRequested(platform::Event* stop) {
    return stop && stop->Wait(0) == platform::WaitResult::Signaled;
}

}  // namespace

DeviceCaptureTarget DeviceCaptureTargetForWindow(platform::ui::HWND mainWindow,
                                                 platform::ui::UINT appInstanceMsg) {
    DeviceCaptureTarget target;
    target.send = [mainWindow](platform::ui::UINT msg, platform::ui::WPARAM slot) {
        platform::ui::SendMessage(mainWindow, msg, slot, 0);
    };
    target.firstPassDone = [mainWindow, appInstanceMsg] {
        platform::ui::PostMessage(mainWindow, appInstanceMsg, 0, 0);
    };
    return target;
}

DeviceCaptureThread::DeviceCaptureThread(DeviceSlotVector& slots, DeviceCaptureTarget target)
    : slots_(slots), target_(std::move(target)) {}

DeviceCaptureThread::~DeviceCaptureThread() {
    Stop(1000);
}

bool DeviceCaptureThread::Start() {
    return worker_.Start([this](platform::Event& stop) { Body(stop); });
}

bool DeviceCaptureThread::Stop(int boundMs) {
    return worker_.Stop(boundMs);
}

void DeviceCaptureThread::Body(platform::Event& stop) {
    platform::ui::ScopedSendStop sends(stop);
    // A cycle's 1 ms look at the exit event and its 100 ms sleep are one wait on the event:
    // the same cadence and the same prompt exit, with one wake-up per cycle instead of two.
    uint32_t waitMs = 1;
    for (;;) {
        if (platform::WaitForAnyEvent({&stop}, static_cast<int>(waitMs)) == 0) {
            platform::DebugOutput("抓取设备线程设定退出\n");
            return;
        }
        RunPass(&stop);
        waitMs = kCycleMs + 1;
    }
}

void DeviceCaptureThread::RunPass(platform::Event* stop) {
    // Read before listing: a change that lands during the pass moves it again, so the next
    // pass lists once more.
    const uint64_t generation = platform::hid::HidHotplugGeneration();
    const bool changed = !haveGeneration_ || generation != generation_;
    if (!changed && !workLeft_ && !firstPass_) {
        return;  // nothing came or went since the last look
    }
    haveGeneration_ = true;
    generation_ = generation;
    workLeft_ = false;
    if (!slots_.AllSlotsTaken()) {
        ListAndClaim(stop);
    }
    CheckPresence(stop);
}

void DeviceCaptureThread::ListAndClaim(platform::Event* stop) {
    if (!endpoint_.BeginEnumeration()) {
        // A listing that fails now may work later (a restarted emulator, a transient error):
        // keep trying every cycle rather than giving up discovery for the rest of the run.
        if (!listFailureLogged_) {
            platform::DebugOutput("device capture: listing the HID interfaces failed\n");
            listFailureLogged_ = true;
        }
        workLeft_ = true;
        return;
    }
    listFailureLogged_ = false;
    ++listings_;
    DeviceSlot probe;
    while (const wchar_t* path = endpoint_.NextInterfacePath()) {
        if (StopRequested(stop)) {
            break;
        }
        probe = DeviceSlot{};
        probe.vid = ParseVidFromPath(path);
        probe.pid = ParsePidFromPath(path);
        probe.collection = ParseCollectionFromPath(path);
        probe.interfaceNumber = ParseInterfaceFromPath(path);
        probe.devicePath = path;
        if (!slots_.FindFreeSlot(probe)) {
            continue;
        }
        if (endpoint_.Open(path, 1, 0, 1, 0) != 1) {
            workLeft_ = true;  // tried again next cycle while its slot stays free
            if (platform::hid::LastHidOpenFailure() == platform::hid::HidOpenFailure::AccessDenied &&
                deniedPathsTold_.insert(path).second) {
                platform::DebugOutput(DeviceAccessHint(platform::Utf8FromWide(path)));
            }
            continue;
        }
        probe.vid = endpoint_.Attributes().vendorId;
        probe.pid = endpoint_.Attributes().productId;
        probe.usagePage = endpoint_.Caps().usagePage;
        probe.usage = endpoint_.Caps().usage;
        endpoint_.Close();
        int index = -1;
        if (slots_.ClaimSlot(probe, index) && target_.send) {
            target_.send(WM_DEVICE_ARRIVED_MSG, static_cast<platform::ui::WPARAM>(index));
        }
    }
    endpoint_.FreeInterfaceList();
    if (firstPass_) {
        firstPass_ = false;
        if (target_.firstPassDone) {
            target_.firstPassDone();
        }
    }
}

void DeviceCaptureThread::CheckPresence(platform::Event* stop) {
    std::string narrow;
    for (const auto& [index, path] : slots_.PresentSlots()) {
        if (StopRequested(stop)) {
            return;
        }
        if (NarrowPath(path, narrow) && platform::hid::IsHidPathPresent(narrow)) {
            continue;
        }
        // Cleared before the message, so the handler finds the slot free and nothing uses the
        // gone connection afterwards; the freed slot (and a receiver whose partner left) is
        // looked for again at the next cycle.
        if (slots_.ClearSlot(index, path)) {
            workLeft_ = true;
            if (target_.send) {
                target_.send(WM_DEVICE_REMOVED_MSG, static_cast<platform::ui::WPARAM>(index));
            }
        }
    }
}
