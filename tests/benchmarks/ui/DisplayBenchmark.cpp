// The real display (run on a desktop or under Xvfb; DISPLAY must be set):
//   FullRepaint: one full repaint of an 800 x 572 window holding 300 controls into its back
//     buffer with the cairo and pango painter. Goal: under 4 ms.
//   IdleWakeUps: loop iterations of an open, idle window over 10 s. Goal: none (the one
//     timer that ends the run is not counted).
//   StartToFirstFrame / BareGtkStartToFirstFrame: from starting ui_showlayout with a layout to
//     its first painted frame, and the same for a bare GTK 3 window. Goal: ratio under 1.5.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Folders.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "tests/platform/ui/display/XSession.h"

using namespace platform::ui;

namespace {

// 20 rows of 15 controls: labels, buttons, options, sliders and edits with colours and text.
std::filesystem::path WriteLayout() {
    std::string xml = "<Window size=\"800,572\"><Font name=\"Noto Sans\" size=\"12\" "
                      "default=\"true\"/><VerticalLayout bkcolor=\"#FF15171C\">";
    const char* kinds[] = {"Label", "Button", "Option", "Slider", "Edit"};
    for (int row = 0; row < 20; ++row) {
        xml += "<HorizontalLayout height=\"28\" childpadding=\"2\">";
        for (int col = 0; col < 15; ++col) {
            const char* kind = kinds[(row + col) % 5];
            xml += std::string("<") + kind + " width=\"50\" text=\"Item " +
                   std::to_string(row * 15 + col) +
                   "\" bkcolor=\"#FF262A33\" textcolor=\"#FFE7E9EE\" bordersize=\"1\" "
                   "bordercolor=\"#FF363C48\"/>";
        }
        xml += "</HorizontalLayout>";
    }
    xml += "</VerticalLayout></Window>";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ui_bench_skin";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "bench.xml") << xml;
    return folder;
}

class BenchWindow final : public WindowImplBase {
public:
    std::function<void()> onTimer;
    std::wstring GetWindowClassName() const override { return L"UiBench"; }
    std::wstring GetSkinFile() override { return L"bench.xml"; }
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        if (msg == WM_TIMER && onTimer) {
            onTimer();
        }
        return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
    }
};

bool OpenDisplay(benchmark::State& state) {
    std::string message;
    if (!InitDisplay(&message)) {
        state.SkipWithError(message.c_str());
        return false;
    }
    static const std::filesystem::path folder = WriteLayout();
    CPaintManagerUI::SetResourcePath(folder.wstring() + L"/");
    return true;
}

void FullRepaint(benchmark::State& state) {
    if (!OpenDisplay(state)) {
        return;
    }
    BenchWindow window;
    window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0);
    MessageQueue::Instance().PumpPending();
    for (auto _ : state) {
        InvalidateRect(window, nullptr, false);
        MessageQueue::Instance().PumpPending();
    }
    state.counters["frames"] = GetGtkWindowHost()->FramesPainted(window);
    DestroyWindow(window);
    MessageQueue::Instance().PumpPending();
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void IdleWakeUps(benchmark::State& state) {
    if (!OpenDisplay(state)) {
        return;
    }
    BenchWindow window;
    window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0);
    MessageQueue::Instance().PumpPending();
    int64_t wakeUps = 0;
    for (auto _ : state) {
        // Let the window settle (first paint, the window manager's events), then count.
        bool ended = false;
        const UINT_PTR kEnd = 77;
        window.onTimer = [&] { ended = true; };
        SetTimer(window, kEnd, 500);
        MessageQueue::Instance().RunUntil([&] { return ended; });
        ended = false;
        wakeUps = 0;
        SetTimer(window, kEnd, 10000);
        // Arming the timer wakes the loop once; that wake-up is ours, not the window's.
        MessageQueue::Instance().PumpPending();
        MessageQueue::Instance().RunUntil([&] {
            ++wakeUps;
            return ended;
        });
        KillTimer(window, kEnd);
        // The first look and the end timer's wake-up are not idle wake-ups.
        wakeUps = std::max<int64_t>(0, wakeUps - 2);
    }
    state.counters["wakeups_in_10s"] = static_cast<double>(wakeUps);
    DestroyWindow(window);
    MessageQueue::Instance().PumpPending();
}
BENCHMARK(IdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double StartToLine(const std::string& program, const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    platform::ui::test::ChildProcess child(program, args, {{"ASAN_OPTIONS", "detect_leaks=0"}});
    const auto line = child.WaitForLine(
        [](const std::string& l) { return l.rfind("window ", 0) == 0; }, 60000);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                start)
                          .count();
    child.Wait(10000);
    return line ? ms : -1;
}

void StartToFirstFrame(benchmark::State& state) {
    static const std::filesystem::path folder = WriteLayout();
    for (auto _ : state) {
        const double ms = StartToLine(UI_SHOWLAYOUT_PATH, {folder.string(), "bench.xml",
                                                           "--exit-after-paint"});
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BareGtkStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const double ms = StartToLine(BARE_GTK_WINDOW_PATH, {});
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BareGtkStartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
