/*
 * Runs the program from start to exit code: language, screen, modal main dialog, then the
 * packaging tool. When the test variable is set, the screen step is skipped and the log is saved
 * as a transcript that decides nothing about the exit code.
 */
#include "tovelin/TovelinApp.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/UiTypes.h"
#include "tovelin/ResourceAdder.h"
#include "tovelin/TovelinTexts.h"

namespace tovelin {

using namespace platform::ui;

CTovelinApp::CTovelinApp(DisplayOpener openDisplay) : m_openDisplay(std::move(openDisplay)) {}

int CTovelinApp::InitInstance() {
    // Comes before the dialog is built, since the dialog takes texts from the selected language.
    SelectTovelinLanguage(LocaleWantsChinese());

    const char* transcript = std::getenv(kTestDriveVariable);
    TovelinDlgOptions options;
    // An empty variable counts as unset.
    options.startAndClose = transcript && *transcript;
    if (!options.startAndClose && m_openDisplay) {
        std::string message;
        if (!m_openDisplay(&message)) {
            std::fprintf(stderr, "tovelin: %s\n", message.c_str());
            return 1;
        }
    }

    ChosenImageFiles chosen;
    int exitCode = 0;
    {
        // The inner scope destroys the dialog, and with it joins a worker still running, before
        // the tool is launched. What is needed later is copied out first.
        CTovelinDlg dialog(options);
        if (!dialog.Create(nullptr, L"tsnTovelin", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0)) {
            std::fputs("tovelin: the main dialog could not be built\n", stderr);
            return 1;
        }
        dialog.CenterWindow();
        dialog.ShowModal();
        chosen = dialog.ChosenFiles();
        if (options.startAndClose) {
            WriteLogTranscript(dialog, transcript);
            exitCode = dialog.LastRunOutcome() == 0 ? 0 : 2;
        }
    }
    LaunchResourceAdder(chosen, OwnExecutablePath(), platform::ProgramFolder());
    return exitCode;
}

bool WriteLogTranscript(const CTovelinDlg& dialog, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const CRichEditUI* log = dialog.Log();
    if (!out || !log) {
        return false;
    }
    for (const CRichEditUI::Run& run : log->GetRuns()) {
        char colour[8];
        // The mask drops the top byte, so 0xFF00FF00 is written as 00FF00; six digits and the
        // terminator fit the buffer.
        std::snprintf(colour, sizeof(colour), "%06X", static_cast<unsigned>(run.color & 0xFFFFFF));
        std::string text = platform::Utf8FromWide(run.text);
        std::string escaped;
        // Doubling the backslash keeps a literal \n in the text distinct from an escaped line
        // break. Going byte by byte works because UTF-8 uses neither value inside a longer
        // character.
        for (char c : text) {
            if (c == '\n') {
                escaped += "\\n";
            } else if (c == '\\') {
                escaped += "\\\\";
            } else {
                escaped += c;
            }
        }
        out << colour << '\t' << escaped << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace tovelin
