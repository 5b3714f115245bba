// The quillane program run from a test as a user starts it: shell words for the arguments, the
// environment changes before them, and what it printed and how it ended.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace test_support {

/// The program the build makes, beside the test programs.
inline const std::string& programPath() {
    static const std::string path = std::string(QUILLANE_TEST_BINARY_DIR) + "/../app/quillane";
    return path;
}

/// Tests of the program as a whole; they are skipped where it was not built.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(programPath())) GTEST_SKIP() << programPath() << " is not built";
    }
};

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

/// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs `env <environment> quillane <arguments>` with nothing on standard input. What it prints
/// is caught in files in scratch (a directory of the call's own when none is given), removed
/// once read; an end by a signal counts as exit code -1.
inline ProgramRun runProgram(const std::string& arguments, const std::string& environment = "",
                             const std::filesystem::path& scratch = {}) {
    namespace fs = std::filesystem;
    const fs::path dir =
        scratch.empty() ? fs::temp_directory_path() / ("quillane-cli-" + std::to_string(::getpid())) : scratch;
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    const std::string command = "env " + environment + " '" + programPath() + "' " + arguments + " >'" + out.string() +
                                "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    if (scratch.empty()) {
        fs::remove_all(dir);
    } else {
        fs::remove(out);
        fs::remove(err);
    }
    return run;
}

}  // namespace test_support
