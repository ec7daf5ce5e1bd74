// Building a 500-control layout, and the round trip of a message sent from a worker thread to
// the UI thread. Goals: build under 5 ms, send under 50 microseconds.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <thread>

#include "platform/base/Event.h"
#include "platform/base/Folders.h"
#include "platform/ui/CControlUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// 25 rows of 20 controls in the mix of a device page: labels, buttons, options, sliders and
// edits.
std::string FiveHundredControls() {
    std::string xml = "<Window size=\"1000,640\"><VerticalLayout name=\"root\">";
    // The root layout is counted first, so count covers layouts as well as controls. Each full row
    // adds 20 (its own layout plus 19 children). After 24 rows count is 481, the last row's layout
    // makes it 482, and the count < 500 test stops that row after 18 children, at exactly 500.
    int count = 1;
    for (int row = 0; row < 25; ++row) {
        xml += "<HorizontalLayout name=\"row_" + std::to_string(row) + "\" height=\"24\">";
        ++count;
        for (int i = 0; count < 500 && i < 19; ++i, ++count) {
            const std::string name = "c_" + std::to_string(row) + "_" + std::to_string(i);
            switch (i % 5) {
                case 0:
                    xml += "<Label name=\"" + name + "\" text=\"text\" width=\"40\"/>";
                    break;
                case 1:
                    xml += "<Button name=\"" + name + "\" text=\"ok\" normalimage=\"a.png\"/>";
                    break;
                case 2:
                    xml += "<Option name=\"" + name + "\" group=\"g" + std::to_string(row) + "\"/>";
                    break;
                case 3:
                    xml += "<Slider name=\"" + name + "\" min=\"0\" max=\"100\" value=\"5\"/>";
                    break;
                default:
                    xml += "<Edit name=\"" + name + "\" maxchar=\"5\" numberonly=\"true\"/>";
                    break;
            }
        }
        xml += "</HorizontalLayout>";
    }
    xml += "</VerticalLayout></Window>";
    return xml;
}

// The XML file is written once, ahead of the timed loop. Each iteration then times the build, one
// search by class and the destruction of the tree, because root goes out of scope inside the loop.
void BM_Build500ControlLayout(benchmark::State& state) {
    const std::filesystem::path file = platform::PrivateTempFolder() / "bench_500.xml";
    std::ofstream(file) << FiveHundredControls();
    CPaintManagerUI manager;
    for (auto _ : state) {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> root(
            builder.Create(platform::WideFromPath(file), {}, nullptr, &manager));
        if (!root) {
            state.SkipWithError("layout not built");
            break;
        }
        // The result is dropped on purpose: the search is here for its cost, as part of the
        // measured work.
        manager.FindSubControlsByClass(root.get(), L"LabelUI");
        benchmark::DoNotOptimize(root.get());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_Build500ControlLayout)->Unit(benchmark::kMillisecond);

// Answers WM_USER + 1 with wParam + 1, so a reply proves that the handler ran. Other messages go
// to the base class.
class EchoWnd : public CWindowWnd {
public:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_USER + 1) {
            return static_cast<LRESULT>(wParam + 1);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"EchoWnd"; }
};

// The window is created on the thread that runs the message loop, so each send has to cross
// threads. hwnd is written before ready.Set() and read only after ready.Wait(), which makes the
// plain variable sound to share.
void BM_CrossThreadSendRoundTrip(benchmark::State& state) {
    platform::Event ready;
    HWND hwnd = nullptr;
    std::thread ui([&] {
        EchoWnd window;
        hwnd = window.Create(nullptr, L"echo", WS_POPUP, 0);
        ready.Set();
        CPaintManagerUI::MessageLoop();
    });
    ready.Wait(platform::kInfinite);
    WPARAM value = 0;
    for (auto _ : state) {
        // Each reply becomes the next request's value, so no send can be skipped or reordered.
        value = static_cast<WPARAM>(SendMessage(hwnd, WM_USER + 1, value, 0));
    }
    benchmark::DoNotOptimize(value);
    // The loop must be told to quit before join(), which would otherwise wait forever. The queue
    // is reset only after the join, when the UI thread no longer uses it.
    PostQuitMessage(0);
    ui.join();
    MessageQueue::Instance().ResetForTests();
}
BENCHMARK(BM_CrossThreadSendRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
