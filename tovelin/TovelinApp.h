#pragma once
// The updater's application object: it runs the main dialog modally until the user closes it,
// then starts the packaging tool when an administrator chose image files. The command line is
// not read (the configurator passes a parameter that means nothing here).

#include <filesystem>
#include <functional>
#include <string>

#include "tovelin/TovelinDlg.h"

namespace tovelin {

class CTovelinApp {
public:
    // The environment variable of the test hook: when it names a file, the dialog clicks Start
    // at once and closes when the run has ended, and the log is written to that file as one
    // line per coloured run ("RRGGBB<TAB>text", line breaks in the text written as \n).
    static constexpr const char* kTestDriveVariable = "TOVELIN_TEST_DRIVE";

    // Opens the screen before the first window: true when open, else false with the reason.
    using DisplayOpener = std::function<bool(std::string* message)>;

    // The program opens its window on the screen through `openDisplay`; under the test hook it
    // stays headless (the toolkit's own loop, no screen needed).
    explicit CTovelinApp(DisplayOpener openDisplay = {});

    // Runs the program; the process's exit code (0, or 1 when no screen could be opened;
    // under the test hook 0 for a successful update, 2 for any other outcome).
    int InitInstance();

private:
    DisplayOpener m_openDisplay;
};

// Writes the log's runs in the test hook's format.
bool WriteLogTranscript(const CTovelinDlg& dialog, const std::filesystem::path& file);

}  // namespace tovelin
