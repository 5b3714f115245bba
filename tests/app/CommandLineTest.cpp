// The quillane program as a user starts it: its flags, its exit codes, a headless run that
// saves a screenshot, and a start without any display.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

using test_support::ProgramRun;
using test_support::readFile;
using test_support::runProgram;
using CommandLineTest = test_support::ProgramTest;

}  // namespace

// Each row starts the program once and compares its exit code and a piece of each output stream.
// An empty expected text is found at position 0 of any output, so "" in a row means that stream is
// not checked, not that it must be empty.
TEST_F(CommandLineTest, InformationFlagsAndBadFlags) {
    struct Case {
        const char* arguments;
        // In these rows 0 stands for a run or an information flag that worked, 2 for a command
        // line the program refused.
        int exitCode;
        const char* stdoutHas;
        const char* stderrHas;
    };
    const Case cases[] = {
        {"--version", 0, "quillane ", ""},
        {"-V", 0, "quillane ", ""},
        {"--help", 0, "--screenshot=FILE", ""},
        {"-h", 0, "Controls:", ""},
        // Every key in one line, right under the usage.
        {"--help", 0, "Usage: quillane [options]\nKeys: arrows/WASD steer, P pause, R restart, Esc back, M sound", ""},
        // --help wins over the flags around it and still runs nothing.
        {"--headless --help", 0, "Usage: quillane", ""},
        {"--bogus", 2, "", "unknown option \"--bogus\""},
        {"-x", 2, "", "unknown option \"-x\""},
        {"--headless extra", 2, "", "unexpected argument \"extra\""},
        {"--frames", 2, "", "--frames needs a value (N)"},
        {"--frames -1", 2, "", "--frames must be a whole number from 0"},
        {"--frames=12x", 2, "", "--frames must be a whole number from 0"},
        // Level numbers out of range are brought to the nearest level, as a saved one is.
        {"--headless --frames 1 --level 0", 0, "", "there is no level 0; starting at level 1"},
        {"--headless --frames 1 --level=1000", 0, "", "there is no level 1000; starting at level 999"},
        {"--headless --frames 1 --level=99999999999999999999999", 0, "", "starting at level 999"},
        {"--headless --frames 1 --level=-5", 0, "", "starting at level 1"},
        {"--level=", 2, "", "--level must be a whole number (levels are 1 to 999)"},
        {"--level=5x", 2, "", "--level must be a whole number (levels are 1 to 999)"},
        {"--level", 2, "", "--level needs a value (N)"},
        {"--screenshot", 2, "", "--screenshot needs a value (FILE)"},
        {"--screenshot=", 2, "", "--screenshot needs a file name"},
        {"--mute=yes", 2, "", "--mute takes no value"},
        {"--help=1", 2, "", "--help takes no value"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << c.arguments << ": " << run.out;
        EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << c.arguments << ": " << run.err;
        // A refusal must print the usage on standard error along with its own message, so this
        // holds for each row with exit code 2 without being repeated in the table.
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find("Usage: quillane"), std::string::npos) << c.arguments;
        }
    }
}

TEST_F(CommandLineTest, ValuesFollowAnEqualsSignOrComeAsTheNextWord) {
    // Each form runs one frame and exits cleanly; a value the parser lost would be refused.
    for (const char* arguments :
         {"--headless --frames=1 --level=5", "--headless --frames 1 --level 5", "--headless --frames 1 --mute",
          "--headless --frames=1 --windowed --verbose", "--headless --frames 1 --fullscreen"}) {
        ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
    }
}

TEST_F(CommandLineTest, HelpNamesTheControlsAndWhereProgressIsSaved) {
    // The process id keeps test processes running side by side apart. Nothing here creates the
    // directory, so the last check can tell whether the program did.
    const fs::path data = fs::temp_directory_path() / ("quillane-help-" + std::to_string(::getpid()));
    ProgramRun run = runProgram("--help", "QUILLANE_DATA_DIR='" + data.string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"--level=N", "--fullscreen", "--windowed", "--mute", "--verbose", "-h, --help",
                             "-V, --version", "arrow keys or WASD", "F11", "Esc", "gamepad"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    EXPECT_NE(run.out.find("Progress is saved in " + data.string() + "/settings.xml"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(data)) << "--help must not create the data directory";
}

TEST_F(CommandLineTest, AHeadlessRunSavesItsLastFrameAsAPicture) {
    const fs::path shot = fs::temp_directory_path() / ("quillane-shot-" + std::to_string(::getpid()) + ".png");
    // A picture left under the same name by an earlier process would make the checks below pass
    // without this run having written anything.
    fs::remove(shot);
    ProgramRun run = runProgram("--headless --frames 3 --screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(shot));
    // Every PNG file opens with these eight bytes, so an empty file or a picture in another format
    // fails here. Only the signature is checked, not the image behind it.
    EXPECT_EQ(readFile(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    fs::remove(shot);
}

TEST_F(CommandLineTest, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
    // The -u words are written as env takes them and remove the variables that would lead the
    // program to a display or choose a video driver for it. There is no --headless here, so the
    // program has to look for one.
    ProgramRun run = runProgram("--frames 3", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 1);
    // The first and the last match are the same only if the text occurs at most once. They are
    // also equal when it is missing, both being npos, so the next check is needed to show that it
    // is there.
    EXPECT_EQ(run.err.find("no display"), run.err.rfind("no display")) << run.err;
    EXPECT_NE(run.err.find("quillane: no display"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

namespace {

// A state directory of its own, for the log file, and a run of the first level.
struct LoggedRun {
    // Every LoggedRun made in one process gets this same path. That is why the directory is
    // removed both before and after use: a log left over from one test would be counted in the
    // next.
    fs::path state = fs::temp_directory_path() / ("quillane-log-" + std::to_string(::getpid()));
    // Built from state, so it has to stay declared after it; members are initialised in the order
    // of their declaration.
    fs::path log = state / "quillane" / "quillane.log";
    LoggedRun() { fs::remove_all(state); }
    ~LoggedRun() { fs::remove_all(state); }
    // May be called several times on one object: the directory stays between the runs, so later
    // runs find the log of the earlier ones.
    ProgramRun run(const std::string& arguments, const std::string& environment = "") const {
        return runProgram(arguments, "XDG_STATE_HOME='" + state.string() + "' " + environment);
    }
};

}  // namespace

TEST_F(CommandLineTest, TheTerminalStaysQuietAndTheLogGoesToItsFile) {
    LoggedRun logged;
    // A level: the physics library's banner and the host's requests are all it would print.
    ProgramRun quiet = logged.run("--headless --frames 30 --level 1");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    // Read before the louder runs below, which share the state directory, so these lines can only
    // come from the quiet run.
    const std::string log = readFile(logged.log);
    for (const char* line : {"quillane 1.0.0 starting", "Host request: hideAd", "Initializing cpSpace"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // Asked for, the same lines reach the terminal too, and only once each.
    for (const char* how : {"--verbose", ""}) {
        SCOPED_TRACE(*how ? how : "QUILLANE_LOG=stderr");
        ProgramRun loud =
            logged.run(std::string("--headless --frames 30 --level 1 ") + how, *how ? "" : "QUILLANE_LOG=stderr");
        EXPECT_EQ(loud.exitCode, 0);
        EXPECT_NE(loud.err.find("Host request: hideAd"), std::string::npos) << loud.err;
        // Equal positions rule out a second copy of the line, as would appear if it reached the
        // terminal by two routes. The check after it rules out that the line is missing
        // altogether.
        EXPECT_EQ(loud.err.find("Initializing cpSpace"), loud.err.rfind("Initializing cpSpace")) << loud.err;
        EXPECT_NE(loud.err.find("Initializing cpSpace"), std::string::npos) << loud.err;
        EXPECT_EQ(loud.out, "") << "standard output stays for --help and --version";
    }
}

TEST_F(CommandLineTest, AFullLogIsMovedAsideAtStartUp) {
    LoggedRun logged;
    fs::create_directories(logged.log.parent_path());
    {
        // The inner block closes the stream, and so writes out its buffer, before the program
        // starts and looks at the size of the file.
        std::ofstream big(logged.log);
        // 400 * 1024 is 409600 bytes of filler. The line at the end marks this content, so that it
        // can be recognised in the file it is moved to.
        big << std::string(400 * 1024, 'x') << "\nthe old run\n";
    }
    ProgramRun run = logged.run("--headless --frames 2");
    EXPECT_EQ(run.exitCode, 0);
    const fs::path older = logged.log.string() + ".1";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_NE(readFile(older).find("the old run"), std::string::npos);
    // The new log must be a fresh file: the old content alone is about a hundred times this limit.
    EXPECT_LT(fs::file_size(logged.log), 4096u);
    EXPECT_NE(readFile(logged.log).find("starting"), std::string::npos);
    // A log still small is appended to.
    run = logged.run("--headless --frames 2");
    const std::string log = readFile(logged.log);
    // Different positions mean at least two starts in the file, so the second run kept the line of
    // the first. With one start, or none, both searches would give the same result.
    EXPECT_NE(log.find("starting"), log.rfind("starting"));
}

TEST_F(CommandLineTest, TheManPageDescribesEveryOption) {
    ProgramRun help = runProgram("--help");
    const std::string man = readFile(fs::path(QUILLANE_SOURCE_DIR) / "app" / "data" / "quillane.6");
    ASSERT_FALSE(man.empty());
    // Every long option --help lists, as roff writes it (\-\-name).
    size_t options = 0;
    // Walks through each "--" in the help text and takes the letters, digits and dashes behind it
    // as the name. From "--level=N" it stops at the equals sign and gets "level". The search goes
    // on right after the two dashes, and an option mentioned twice is simply checked twice.
    for (size_t at = help.out.find("--"); at != std::string::npos; at = help.out.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < help.out.size() &&
               (std::isalnum(static_cast<unsigned char>(help.out[end])) || help.out[end] == '-'))
            ++end;
        const std::string name = help.out.substr(at + 2, end - at - 2);
        // Two dashes with no name behind them are punctuation, not an option.
        if (name.empty()) continue;
        ++options;
        std::string roff = "\\-\\-";
        // Dashes inside a name are escaped as well, so a-b is looked for as \-\-a\-b.
        for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(roff), std::string::npos) << "--" << name << " is not in the man page";
    }
    // Without a lower limit, a help text that came out empty would let the loop pass having
    // compared nothing.
    EXPECT_GE(options, 10u);
}
