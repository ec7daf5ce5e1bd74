#pragma once
// Runs the tovelin program under its test hook against a devsim socket, in a private folder,
// and reads back its log transcript and standard output.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tovelintest {

struct LogRun {
    std::string colour;  // "RRGGBB"
    std::string text;    // UTF-8, line breaks restored
};

struct ProgramRun {
    int exitCode = -1;
    std::vector<LogRun> log;
    std::string output;  // standard output
    std::string LogText() const;
    // The colour of the run holding `text`, empty when the log has no such text.
    std::string ColourOf(const std::string& text) const;
};

// A fresh folder, removed when this object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts `program` with the parent's environment plus `environment`, waits for it to end.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& scratch,
                      const std::vector<std::string>& arguments = {});

std::string ReadFile(const std::filesystem::path& path);

}  // namespace tovelintest
