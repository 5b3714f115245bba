// Recordings made to hurt, and recordings a crash cut short, as the quillane program meets
// them: memory stays bounded, fingers past what a screen reports are dropped, a file that ends
// early plays what it holds, and what killed runs leave in the temporary folder goes.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramRunner.h"
#include "replay/ScratchDirectory.h"

namespace fs = std::filesystem;
using test_support::readFile;

namespace {

const std::string HEAD =
    "quillane-recording 1\ngame 1.0.0\nlevel 1\ndesign 640 1136\nwindow 640 1136\nrandom 000000000000\n"
    "setting runatfirsttime false\nbegin\n";

struct Measured {
    int exitCode = -1;  // -1: ended by a signal
    // Taken from ru_maxrss, which Linux gives in kilobytes.
    long maxResidentKb = 0;
    std::string err;
};

class HostileRecordingTest : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A skip in the base SetUp() returns from that function alone, so it is checked again
        // here. dir then stays empty and TearDown() removes nothing.
        if (IsSkipped()) return;
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir = fs::temp_directory_path() / ("quillane-hostile-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "tmp");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    // The paths stand in single quotes for the shell, so they must not contain one themselves. The
    // state folder is not made by SetUp(); logText() looks for the log below it.
    std::string environment() const {
        return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUILLANE_DATA_DIR='" + (dir / "home").string() +
               "' TMPDIR='" + (dir / "tmp").string() + "' XDG_STATE_HOME='" + (dir / "state").string() + "'";
    }
    // With exec the shell becomes env, and env becomes the program, all under one process id. The
    // pid from start() is therefore the program's own, so SIGKILL hits the program and not a shell
    // that would leave it running.
    std::string command(const std::string& arguments) const {
        return "exec env " + environment() + " '" + test_support::programPath() + "' " + arguments;
    }

    /// Starts the program in the background; its standard error goes to dir/err.
    pid_t start(const std::string& arguments) const {
        const std::string line =
            command(arguments) + " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "' </dev/null";
        const pid_t pid = ::fork();
        // execl() returns only on failure. The child then leaves by _exit(), which runs none of
        // the test process's exit handlers and flushes none of its copied buffers.
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    /// Runs the program to its end (killed after `seconds`, a guard against a hang) and reads the
    /// largest resident size it reached.
    Measured measure(const std::string& arguments, int seconds = 240) const {
        const pid_t pid = start(arguments);
        Measured result;
        int status = 0;
        rusage usage{};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // WNOHANG makes wait4() return 0 while the child still runs, which leaves room to check
        // the deadline. The call that reaps the child also fills in its status and resource usage.
        while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
            // After the kill a blocking wait4() reaps the child. It ended by a signal, so exitCode
            // becomes -1 and a hang fails the caller's exit code check.
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::wait4(pid, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.maxResidentKb = usage.ru_maxrss;
        result.err = readFile(dir / "err");
        return result;
    }

    std::string logText() const { return readFile(dir / "state" / "quillane" / "quillane.log"); }

    // rfind() with position 0 tests whether the name starts with the prefix. Directory order is
    // unspecified, so a caller that compares the whole list must sort it.
    std::vector<fs::path> scratchLeft() const {
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(dir / "tmp"))
            if (entry.path().filename().string().rfind(ScratchDirectory::kPrefix, 0) == 0) left.push_back(entry.path());
        return left;
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(dir / name, std::ios::binary);
        out << text;
    }

    fs::path dir;
};

// Puts all fingers down in frame 5 and lifts none. The 28 bytes reserved per finger are the length
// of a line with a six-digit id, such as "5 touch-down 999999 320 400" and its newline.
std::string fingersInOneFrame(long fingers) {
    std::string text = HEAD;
    text.reserve(text.size() + static_cast<size_t>(fingers) * 28);
    for (long i = 1; i <= fingers; ++i) text += "5 touch-down " + std::to_string(i) + " 320 400\n";
    return text + "8 end\n";
}

// Odd frames get the big square window and even ones the small, so the size changes on every
// frame. With 200 frames the end line is at 201.
std::string windowEveryFrame(int frames, int big, int small) {
    std::string text = HEAD;
    for (int frame = 1; frame <= frames; ++frame) {
        const int side = frame % 2 ? big : small;
        text += std::to_string(frame) + " window " + std::to_string(side) + " " + std::to_string(side) + "\n";
    }
    return text + std::to_string(frames + 1) + " end\n";
}

}  // namespace

TEST_F(HostileRecordingTest, HugeWindowsAndCrowdsOfFingersStayWithinMemoryAndAreDropped) {
    constexpr long LIMIT_KB = 1536L * 1024L;  // 1.5 GB
    std::string huge = HEAD;
    // The search includes the word "window" because the design line above holds the same two
    // numbers; 15 is the length of "window 640 1136".
    huge.replace(huge.find("window 640 1136"), 15, "window 16384 16384");
    write("huge.rec", huge + "20 end\n");
    std::string largest = HEAD;
    largest.replace(largest.find("window 640 1136"), 15, "window 8192 8192");
    write("largest.rec", largest + "10 end\n");
    // Alternating sizes made every old surface live on: 2.2 GB after 200 frames of this.
    write("flicker.rec", windowEveryFrame(200, 4096, 1));
    write("fingers160k.rec", fingersInOneFrame(160000));
    write("fingers1m.rec", fingersInOneFrame(1000000));

    struct Case {
        const char* file;
        int exitCode;
        const char* says;  // on standard error, or in the log ("" for nothing in particular)
        bool inLog;
    };
    const Case cases[] = {
        {"huge.rec", 2, "huge.rec:5: the window 16384x16384 is larger than any display gives", false},
        {"largest.rec", 0, "", false},
        {"flicker.rec", 0, "", false},
        {"fingers160k.rec", 0, "Touch 33 ignored: 32 fingers are already down", true},
        {"fingers1m.rec", 0, "Touch 33 ignored: 32 fingers are already down", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The log of the case before would still hold its "Touch 33 ignored" line, so the state
        // folder goes before each run.
        fs::remove_all(dir / "state");
        const Measured run = measure("--headless --replay '" + (dir / c.file).string() + "'");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_LT(run.maxResidentKb, LIMIT_KB);
        const std::string where = c.inLog ? logText() : run.err;
        EXPECT_NE(where.find(c.says), std::string::npos) << where.substr(0, 2000);
        // Ids start at 1, so 33 is the first finger past the 32 allowed. A line for 34 would mean
        // one log line per dropped finger, nearly a million in the largest case.
        if (c.inLog) {
            EXPECT_EQ(where.find("Touch 34 ignored"), std::string::npos) << "said once, not per finger";
        }
    }
}

TEST_F(HostileRecordingTest, ARecordingCutByACrashPlaysWhatItHoldsAndTheScratchOfTheKilledRunGoes) {
    const fs::path rec = dir / "killed.rec";
    const pid_t pid = start("--headless --bot --level 1 --levels 5 --record '" + rec.string() + "'");
    // Until the recorder has written a few seconds of play (the bot swipes as soon as it can).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Counts the newlines on disk, header included, by reading the file afresh at each call.
    const auto lines = [&rec] {
        const std::string text = readFile(rec);
        return std::count(text.begin(), text.end(), '\n');
    };
    while (lines() < 40 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Until waitpid() reaps it the child keeps its pid, so the kill cannot reach another process.
    // If the run had already ended by itself, the status shows a normal exit and the test stops
    // here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    const std::string cut = readFile(rec);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), '\n') << "the file ends inside a line";
    // The missing end line is what marks the recording as cut short.
    EXPECT_EQ(cut.find(" end\n"), std::string::npos);
    ASSERT_EQ(scratchLeft().size(), 1u) << "the killed run left no scratch directory to clean";

    // Others' scratch: one of a live process stays, an unowned one stays for a while, an old
    // unowned one (from before owners were noted) goes.
    const fs::path live = dir / "tmp" / "quillane-run-live", fresh = dir / "tmp" / "quillane-run-fresh",
                   old = dir / "tmp" / "quillane-run-old";
    for (const fs::path& p : {live, fresh, old}) fs::create_directories(p);
    {
        // The note names this test process, which is alive during the replay. fresh and old get no
        // note.
        std::ofstream note(live / ScratchDirectory::kOwnerFile);
        note << ScratchDirectory::ownerOf(::getpid()) << "\n";
    }
    // old now differs from fresh in its age alone: two hours.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));

    const Measured replay = measure("--headless --digest --replay '" + rec.string() + "'");
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_NE(replay.err.find("killed.rec: cut short"), std::string::npos) << replay.err;
    EXPECT_NE(readFile(dir / "out").find("\nend "), std::string::npos) << readFile(dir / "out");
    std::vector<fs::path> left = scratchLeft();
    std::sort(left.begin(), left.end());
    // Both the killed run's directory and old must be gone, and the replay must have removed its
    // own. Sorted by name, fresh comes before live.
    EXPECT_EQ(left, (std::vector<fs::path>{fresh, live}));
}

TEST_F(HostileRecordingTest, ALogFileThatIsASymbolicLinkIsRefusedAndTheLogGoesToTheTerminal) {
    fs::create_directories(dir / "state" / "quillane");
    write("victim", "not the log\n");
    // The link stands where the program would open its log, so a write that followed it would
    // change victim.
    fs::create_symlink(dir / "victim", dir / "state" / "quillane" / "quillane.log");
    const Measured run = measure("--headless --frames 2");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(dir / "victim"), "not the log\n");
    std::istringstream lines(run.err);
    int refusals = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("quillane.log") != std::string::npos) {
            // Any line that names the log file must be the refusal, and there must be exactly one,
            // so a repeated or different complaint fails too.
            ++refusals;
            EXPECT_NE(line.find("symbolic link"), std::string::npos) << line;
        }
    EXPECT_EQ(refusals, 1) << run.err;
    EXPECT_NE(run.err.find("starting"), std::string::npos) << "the log is on the terminal instead:\n" << run.err;
}
