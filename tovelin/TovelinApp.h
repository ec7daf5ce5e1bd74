#pragma once
// The updater's application object: it runs the main dialog modally until the user closes it,
// then starts the packaging tool when an administrator chose image files. The command line is
// not read (the configurator passes a parameter that means nothing here).

#include <filesystem>
#include <string>

#include "tovelin/TovelinDlg.h"

namespace tovelin {

class CTovelinApp {
public:
    // The environment variable of the test hook: when it names a file, the dialog clicks Start
    // at once and closes when the run has ended, and the log is written to that file as one
    // line per coloured run ("RRGGBB<TAB>text", line breaks in the text written as \n).
    static constexpr const char* kTestDriveVariable = "TOVELIN_TEST_DRIVE";

    // Runs the program; the process's exit code (0; under the test hook 0 for a successful
    // update, 2 for any other outcome).
    int InitInstance();

private:
    // The one place a display backend connects the toolkit to a screen before the first
    // window. Headless until one is available: windows then run on the toolkit's own loop.
    void ConnectDisplay();
};

// Writes the log's runs in the test hook's format.
bool WriteLogTranscript(const CTovelinDlg& dialog, const std::filesystem::path& file);

}  // namespace tovelin
