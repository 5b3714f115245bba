// The one-line log, its captures and its file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tern.h"

using namespace tern;

// Text is fed to the log by direct calls, by an assert report and by writes to the process's
// standard streams, then read back through LogCapture or from files on disk. A capture collects
// lines while it lives, and captures nest, so an outer one also sees what an inner one caught. The
// log file is a setting of the whole process, so a test that sets it must also end it.
TEST(LogTest, CapturesSeeEachCallAsOneWholeLine) {
    LogCapture outer;
    {
        LogCapture inner;
        log("On menu button %d", 3);
        log("Stop game\n");
        EXPECT_EQ(inner.lines(), (std::vector<std::string>{"On menu button 3", "Stop game"}));
        EXPECT_TRUE(inner.contains("Stop game"));
        EXPECT_FALSE(inner.contains("Stop")) << "contains compares whole lines";
    }
    log("onStart");
    log("onStart");
    EXPECT_EQ(outer.countOf("onStart"), 2u);
    EXPECT_EQ(outer.lines().size(), 4u) << "the outer capture saw the nested lines too";
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST(LogTest, LongLinesAndAssertReportsArriveIntact) {
    LogCapture capture;
    // The tail after the 3000 characters shows that nothing was cut off: the whole line is 3004
    // characters long.
    std::string longText(3000, 'x');
    log("%s|end", longText.c_str());
    assertReport("the child is null");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], longText + "|end");
    EXPECT_EQ(capture.lines()[1], "Assert failed: the child is null");
}

TEST(OutputToLogTest, WhatALibraryPrintsBecomesLogLinesNotTerminalOutput) {
    tern::LogCapture capture;
    {
        // Locals are destroyed in reverse order, so err hands over its lines before out does. That
        // is why the expected list starts with the stderr lines although the printf came first;
        // swapping the two declarations would swap the groups.
        tern::OutputToLog out(1), err(2);
        std::printf("Initializing something - v1\n");
        std::fprintf(stderr, "probe: no device\nprobe: giving up\n");
        std::fputs("no newline at the end", stderr);
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"probe: no device", "probe: giving up",
                                                         "no newline at the end", "Initializing something - v1"}));
    // The streams are back: nothing more is caught.
    capture.clear();
    std::fprintf(stderr, "%s", "");
    EXPECT_TRUE(capture.lines().empty());
}

namespace {
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST(LogFileTest, TheFileIsRotatedWhenItPassesItsLimitWhileTheProgramRuns) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("quillane-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path path = dir / "state" / "game.log";
    const long limit = 1000;
    ASSERT_TRUE(setLogFile(path.string(), limit));
    // Each line takes at least 57 bytes with its newline, so 400 of them make over 22,000 bytes
    // against a limit of 1000. The file is rotated many times, and only the newest two stretches
    // are looked at.
    for (int i = 0; i < 400; ++i) log("line %03d of a long run of the game, said again and again", i);
    setLogFile("");
    const std::string now = fileText(path), older = fileText(path.string() + ".1");
    EXPECT_LE(now.size(), static_cast<size_t>(limit));
    EXPECT_LE(older.size(), static_cast<size_t>(limit));
    EXPECT_GT(older.size(), static_cast<size_t>(limit) / 2);
    // The newest lines are kept whole, the older file ends where the new one begins.
    EXPECT_NE(now.find("line 399 of a long run"), std::string::npos);
    EXPECT_EQ(now.back(), '\n');
    EXPECT_EQ(older.back(), '\n');
    const size_t lastOlder = older.rfind("line "), firstNow = now.find("line ");
    ASSERT_NE(lastOlder, std::string::npos);
    EXPECT_EQ(std::stoi(older.substr(lastOlder + 5, 3)) + 1, std::stoi(now.substr(firstNow + 5, 3)));

    // A link where the log should be is refused as it is: nothing is written through it, and
    // it is not moved aside either.
    fs::remove(path);
    {
        std::ofstream victim(dir / "victim");
        victim << "precious\n";
    }
    fs::create_symlink(dir / "victim", path);
    // The limit of 4 is below the 9 bytes of the link's target, so code that followed the link
    // would find the file too long and have a reason to rotate it.
    EXPECT_FALSE(setLogFile(path.string(), 4));
    EXPECT_EQ(getLogFile(), "");
    log("nowhere to go but the captures");
    EXPECT_EQ(fileText(dir / "victim"), "precious\n");
    EXPECT_TRUE(fs::is_symlink(path));
    fs::remove_all(dir);
}
