// The quillane program as a user starts it: its flags, its exit codes, a headless run that
// saves a screenshot, and a start without any display.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string PROGRAM = std::string(QUILLANE_TEST_BINARY_DIR) + "/../app/quillane";

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with the given arguments (shell words) after the given environment changes.
ProgramRun runProgram(const std::string& arguments, const std::string& environment = "") {
    const fs::path dir = fs::temp_directory_path() / ("quillane-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out", err = dir / "err";
    const std::string command = "env " + environment + " '" + PROGRAM + "' " + arguments + " >'" + out.string() +
                                "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    fs::remove_all(dir);
    return run;
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(PROGRAM)) GTEST_SKIP() << PROGRAM << " is not built";
    }
};

}  // namespace

TEST_F(CommandLineTest, InformationFlagsAndBadFlags) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* stdoutHas;
        const char* stderrHas;
    };
    const Case cases[] = {
        {"--version", 0, "quillane ", ""},          {"--help", 0, "--screenshot FILE", ""},
        {"--bogus", 2, "", "Usage: quillane"},      {"--headless extra", 2, "", "Usage: quillane"},
        {"--frames", 2, "", "Usage: quillane"},     {"--frames -1", 2, "", "Usage: quillane"},
        {"--frames 12x", 2, "", "Usage: quillane"}, {"--level 0", 2, "", "Usage: quillane"},
        {"--level", 2, "", "Usage: quillane"},      {"--screenshot", 2, "", "Usage: quillane"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << c.arguments << ": " << run.out;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << c.arguments << ": " << run.err;
    }
}

TEST_F(CommandLineTest, AHeadlessRunSavesItsLastFrameAsAPicture) {
    const fs::path shot = fs::temp_directory_path() / ("quillane-shot-" + std::to_string(::getpid()) + ".png");
    fs::remove(shot);
    ProgramRun run = runProgram("--headless --frames 3 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(readFile(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    fs::remove(shot);
}

TEST_F(CommandLineTest, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
    ProgramRun run = runProgram("--frames 3", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.find("no display"), run.err.rfind("no display")) << run.err;
    EXPECT_NE(run.err.find("quillane: no display"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}
