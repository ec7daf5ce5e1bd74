// ui_showlayout: shows one layout of a skin in a real window until the window is closed.
// Usage: ui_showlayout SKIN_DIR LAYOUT_FILE [--dpi N] [--title TEXT] [--exit-after-paint]
//                      [--print-notes] [--print-layout]
// LAYOUT_FILE is relative to SKIN_DIR (or an id of its res.xml). Once the first frame is on
// screen it prints "window 0xID WIDTHxHEIGHT" (the X window id), so scripts can find it.
// With --print-notes every notification prints "note TYPE SENDER [TEXT]" (a slider's or a
// progress bar's then also "value SENDER N"); with --print-layout
// the first frame is followed by "control NAME LEFT TOP RIGHT BOTTOM" for every named control
// (client pixels), then "layout end" (tests read them).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CProgressUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "platform/ui/displayfonts/PrivateFonts.h"

// The display libraries keep process-lifetime caches (fonts, the bus connection, type data)
// that the leak checker of the sanitizer build would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
           "leak:libgtk\nleak:libgdk\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\n";
}

namespace {

using namespace platform::ui;

void PrintControls(CControlUI* control) {
    if (!control) {
        return;
    }
    if (!control->GetName().empty()) {
        const RECT rc = control->GetPos();
        std::printf("control %s %d %d %d %d\n",
                    platform::Utf8FromWide(control->GetName()).c_str(), rc.left, rc.top,
                    rc.right, rc.bottom);
    }
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            PrintControls(container->GetItemAt(i));
        }
    }
}


class LayoutWindow final : public WindowImplBase {
public:
    LayoutWindow(std::wstring layout, bool exitAfterPaint, bool printNotes, bool printLayout)
        : layout_(std::move(layout)),
          exitAfterPaint_(exitAfterPaint),
          printNotes_(printNotes),
          printLayout_(printLayout) {}

    void Notify(TNotifyUI& msg) override {
        if (printNotes_ && msg.pSender) {
            std::printf("note %s %s %s\n", platform::Utf8FromWide(msg.sType).c_str(),
                        platform::Utf8FromWide(msg.pSender->GetName()).c_str(),
                        platform::Utf8FromWide(msg.pSender->GetText()).c_str());
            if (auto* progress =
                    static_cast<CProgressUI*>(msg.pSender->GetInterface(DUI_CTR_PROGRESS))) {
                std::printf("value %s %d\n", platform::Utf8FromWide(msg.pSender->GetName()).c_str(),
                            progress->GetValue());
            }
            std::fflush(stdout);
        }
        WindowImplBase::Notify(msg);
    }

    std::wstring GetWindowClassName() const override { return L"UiShowLayout"; }
    std::wstring GetSkinFile() override { return layout_; }

    // Reports the window once its first frame has reached the back buffer and the screen.
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        if (msg == WM_PAINT && !reported_) {
            const LRESULT result = WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
            MessageQueue::Instance().Post(*this, WM_USER + 1, 0, 0);
            return result;
        }
        if (msg == WM_USER + 1 && !reported_) {
            handled = TRUE;
            reported_ = true;
            RECT rc;
            GetWindowRect(*this, &rc);
            std::printf("window 0x%lx %dx%d\n", NativeWindowId(*this), rc.Width(), rc.Height());
            if (printLayout_) {
                PrintControls(GetPaintManager().GetRoot());
                std::printf("layout end\n");
            }
            std::fflush(stdout);
            if (exitAfterPaint_) {
                Close(0);
            }
            return 0;
        }
        return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, handled);
    }

    void OnFinalMessage(HWND hwnd) override {
        WindowImplBase::OnFinalMessage(hwnd);
        PostQuitMessage(0);
    }

private:
    std::wstring layout_;
    bool exitAfterPaint_;
    bool printNotes_;
    bool printLayout_;
    bool reported_ = false;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: ui_showlayout SKIN_DIR LAYOUT_FILE [--dpi N] [--title TEXT] "
                 "[--exit-after-paint] [--print-notes] [--print-layout]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::filesystem::path skin = std::filesystem::absolute(argv[1]);
    const std::wstring layout = platform::WideFromUtf8(argv[2]);
    int dpi = 96;
    std::wstring title = L"ui_showlayout";
    bool exitAfterPaint = false;
    bool printNotes = false;
    bool printLayout = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dpi" && i + 1 < argc) {
            dpi = std::atoi(argv[++i]);
        } else if (arg == "--title" && i + 1 < argc) {
            title = platform::WideFromUtf8(argv[++i]);
        } else if (arg == "--exit-after-paint") {
            exitAfterPaint = true;
        } else if (arg == "--print-notes") {
            printNotes = true;
        } else if (arg == "--print-layout") {
            printLayout = true;
        } else {
            return Usage();
        }
    }
    std::string message;
    if (!InitDisplay(&message)) {
        std::fprintf(stderr, "ui_showlayout: %s\n", message.c_str());
        return 1;
    }
    // The shipped fonts sit beside the skin folder in a program folder.
    LoadPrivateFonts((skin / "..").lexically_normal());
    std::wstring folder = skin.wstring();
    if (!folder.empty() && folder.back() != L'/') {
        folder += L'/';
    }
    CPaintManagerUI::SetResourcePath(folder);
    if (std::filesystem::exists(skin / "res.xml")) {
        CResourceManager::GetInstance().LoadResource(L"res.xml");
    }
    if (std::filesystem::exists(skin / "lan_en.xml")) {
        CResourceManager::GetInstance().LoadLanguage(L"lan_en.xml");
    }
    if (dpi != 96) {
        CPaintManagerUI::SetAllDPI(dpi);
        if (CPaintManagerUI::GetAllDPI() != dpi) {
            std::fprintf(stderr, "ui_showlayout: DPI %d is not one the toolkit takes\n", dpi);
            return 2;
        }
    }
    LayoutWindow window(layout, exitAfterPaint, printNotes, printLayout);
    if (!window.Create(nullptr, title, WS_POPUP | WS_VISIBLE, 0)) {
        std::fprintf(stderr, "ui_showlayout: cannot open a window for %s\n", argv[2]);
        return 1;
    }
    if (!window.GetPaintManager().GetRoot()) {
        std::fprintf(stderr, "ui_showlayout: %s builds no control\n", argv[2]);
        return 1;
    }
    window.CenterWindow();
    return CPaintManagerUI::MessageLoop();
}
