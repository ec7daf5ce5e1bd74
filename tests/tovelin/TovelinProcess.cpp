/*
 * Runs a program as a child process and turns what it leaves behind into a ProgramRun with its
 * exit code, its standard output and its log. RunProgram names a transcript file in the child's
 * environment, sends standard output to a second file in the scratch folder, waits for the child
 * to end and only then reads both. ScratchFolder provides such a folder and removes it when it
 * goes out of scope.
 */
#include "TovelinProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace tovelintest {

std::string ProgramRun::LogText() const {
    std::string text;
    for (const LogRun& run : log) {
        text += run.text;
    }
    return text;
}

// Searches one run at a time, so a text split over two runs is not found even though LogText shows
// it whole. The first match wins; no match gives an empty string.
std::string ProgramRun::ColourOf(const std::string& text) const {
    for (const LogRun& run : log) {
        if (run.text.find(text) != std::string::npos) {
            return run.colour;
        }
    }
    return {};
}

// mkdtemp replaces the six X characters in the string itself, so it needs a writable copy. On
// failure the path stays empty and the destructor removes nothing.
ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovelin-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        // The overload with an error code does not throw for a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
}

// A missing file reads as an empty string, so a child that wrote no transcript simply has an empty
// log.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& scratch,
                      const std::vector<std::string>& arguments) {
    const std::filesystem::path transcript = scratch / "log.txt";
    const std::filesystem::path output = scratch / "stdout.txt";
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string pair = *entry;
        // Splits at the first equals sign only: "A=b=c" becomes A with the value "b=c".
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            merged[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
    }
    for (const auto& [key, value] : environment) {
        merged[key] = value;
    }
    // Set after the caller's entries, so they cannot redirect the transcript.
    merged["TOVELIN_TEST_DRIVE"] = transcript.string();
    std::vector<std::string> pairs;
    for (const auto& [key, value] : merged) {
        pairs.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    // The pointers lead into `pairs`, which must not change from here until the child is started.
    for (std::string& pair : pairs) {
        envp.push_back(pair.data());
    }
    envp.push_back(nullptr);
    std::string path = program.string();
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1. If it fails, or a signal ends the child,
    // exitCode keeps its initial value.
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);

    run.output = ReadFile(output);
    std::istringstream lines(ReadFile(transcript));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        LogRun logRun{line.substr(0, tab), {}};
        for (size_t i = tab + 1; i < line.size(); ++i) {
            // Undoes the transcript's escapes: a backslash and n become a line break, and a
            // backslash before another character gives that character. A single backslash at the
            // end of the line is kept.
            if (line[i] == '\\' && i + 1 < line.size()) {
                logRun.text += line[i + 1] == 'n' ? '\n' : line[i + 1];
                ++i;
            } else {
                logRun.text += line[i];
            }
        }
        run.log.push_back(std::move(logRun));
    }
    return run;
}

}  // namespace tovelintest
