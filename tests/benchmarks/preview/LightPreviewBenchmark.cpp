// The light preview of the mouse page on the real display (run on a desktop or under Xvfb;
// DISPLAY must be set), with the shipped skin at 144 DPI:
//   RepaintChangedLights: every LED button of the mouse picture (mousedevice_body.xml) takes
//     a new colour, as at a step of a running effect, and the buttons whose light changed are
//     repainted into the window's back buffer. Goal: under 0.5 ms. The counters say how many
//     image parts the timed repaints scaled or tinted (none once each colour was seen) and the
//     part of the window one repaint covered.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ondrel/editors/CDeviceKeyButtonUI.h"
#include "ondrel/shell/OndrelStartup.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/display/CairoPainter.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "platform/ui/displayfonts/PrivateFonts.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

// A program folder of our own: the staged skin with one more layout, a window holding the
// mouse page's body as the main window's page area does.
fs::path ProgramFolder() {
    const fs::path stage = ONDREL_STAGE_DIR;
    const fs::path folder = fs::temp_directory_path() /
                            ("light-preview-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "skin");
    for (const auto& entry : fs::directory_iterator(stage)) {
        if (entry.path().filename() != "skin") {
            fs::create_symlink(entry.path(), folder / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(stage / "skin")) {
        fs::create_symlink(entry.path(), folder / "skin" / entry.path().filename());
    }
    std::ofstream(folder / "skin" / "light_preview_bench.xml")
        << "<Window size=\"1000,640\"><VerticalLayout bkcolor=\"#FF15171C\" inset=\"16,136,16,40\">"
           "<Include source=\"XML\\DeviceXml\\mousedevice_body.xml\"/>"
           "</VerticalLayout></Window>";
    return folder;
}

class PageWindow final : public WindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return L"LightPreviewBench"; }
    std::wstring GetSkinFile() override { return L"light_preview_bench.xml"; }
};

void RepaintChangedLights(benchmark::State& state) {
    // Made for each run of the function (the framework runs it more than once), and removed
    // at its end.
    const fs::path folder = ProgramFolder();
    setenv("ONDREL_PROGRAM_DIR", folder.c_str(), 1);
    std::string message;
    if (!InitDisplay(&message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    LoadPrivateFonts(folder);
    CPaintManagerUI::SetInstance(nullptr);
    SetUpUiResources();
    CPaintManagerUI::SetAllDPI(144);
    PageWindow window;
    window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0);
    MessageQueue::Instance().PumpPending();
    CPaintManagerUI& manager = window.GetPaintManager();
    std::vector<CDeviceKeyButtonUI*> leds;
    for (CControlUI* control : manager.FindSubControlsByClass(manager.GetRoot(), L"DeviceKeyButton")) {
        if (control->GetName().rfind(L"light_", 0) == 0) {
            leds.push_back(static_cast<CDeviceKeyButtonUI*>(control));
        }
    }
    auto* painter = dynamic_cast<CairoPainter*>(GetGtkWindowHost()->PainterFor(window));
    if (leds.empty() || !painter || manager.GetDPI() != 144) {
        state.SkipWithError("the mouse page has no LED buttons, or no cairo painter at 144 DPI");
        return;
    }
    // A colour cycle: the wheel's 192 colours, every LED a few steps on from the last.
    int step = 0;
    auto nextFrame = [&] {
        ++step;
        for (size_t i = 0; i < leds.size(); ++i) {
            const int position = (step + static_cast<int>(i) * 12) % 192;
            const int third = position / 64, within = (position % 64) * 4;
            const DWORD rising = static_cast<DWORD>(within), falling = 255u - rising;
            const DWORD colour = third == 0   ? (falling | rising << 16)           // red -> green
                                 : third == 1 ? (falling << 16 | rising << 8)      // green -> blue
                                              : (falling << 8 | rising);           // blue -> red
            leds[i]->SetLight(colour, 255, true);
            leds[i]->InvalidateIfLightChanged();
        }
        MessageQueue::Instance().PumpPending();
    };
    for (int i = 0; i < 192; ++i) {
        nextFrame();  // every colour once: the tinted images are made here, not timed
    }
    const uint64_t madeBefore = painter->ScaledImagesMade();
    const int framesBefore = GetGtkWindowHost()->FramesPainted(window);
    for (auto _ : state) {
        nextFrame();
    }
    const RECT last = painter->LastFrameRect();
    state.counters["leds"] = static_cast<double>(leds.size());
    state.counters["frames"] = GetGtkWindowHost()->FramesPainted(window) - framesBefore;
    state.counters["images_scaled"] = static_cast<double>(painter->ScaledImagesMade() - madeBefore);
    state.counters["frame_px"] = static_cast<double>(last.Width()) * last.Height();
    DestroyWindow(window);
    MessageQueue::Instance().PumpPending();
    fs::remove_all(folder);
}
BENCHMARK(RepaintChangedLights)->Unit(benchmark::kMicrosecond);

}  // namespace
