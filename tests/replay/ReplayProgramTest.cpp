// Recording, replay, digest and the bot as a user runs them: the quillane program, headless.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

// Made by `quillane --headless --bot --level 1 --record` and kept: its digest must not depend
// on the build type, the compiler's optimisation or the sanitizers.
const std::string LEVEL1 = std::string(QUILLANE_TEST_SOURCE_DIR) + "/data/level1-bot.rec";
// What a Release build prints at the end of `quillane --headless --replay level1-bot.rec
// --digest`. A change to how the game plays changes it: check the replay still wins, then
// put the new value here.
// (The win now also saves the best share cleared beside the stars.)
const char* const LEVEL1_FINAL_DIGEST = "end 630 7d4c57c4450c2e6f";

using test_support::ProgramRun;
using test_support::readFile;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Lines of standard output that start with a frame count or "end": the digest lines.
std::vector<std::string> digestLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line.rfind("end ", 0) == 0))
            lines.push_back(line);
    return lines;
}

class ReplayProgramTest : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        dir = fs::temp_directory_path() / ("quillane-replay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "home");
        // A player's saved progress, which no replay or bot run may change.
        writeFile(dir / "home" / "settings.xml",
                  "<?xml version=\"1.0\"?>\n<settings><entry key=\"bestlevel\" value=\"5\"/></settings>\n");
        saved = readFile(dir / "home" / "settings.xml");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    /// Headless, with the fixture's home for saved progress and its directory as the temporary one.
    ProgramRun run(const std::string& arguments) {
        return test_support::runProgram(arguments,
                                        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUILLANE_DATA_DIR='" +
                                            (dir / "home").string() + "' TMPDIR='" + dir.string() + "'",
                                        dir);
    }

    /// Nothing left behind in the temporary directory but the test's own files.
    void expectNoScratchLeft() {
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().rfind("quillane-run-", 0), std::string::npos)
                << "scratch directory left: " << entry.path();
    }

    fs::path dir;
    std::string saved;
};

}  // namespace

TEST_F(ReplayProgramTest, RecordedGamesReplayToTheSameDigestsAndOneUnitOfATouchChangesThem) {
    const std::string rec = (dir / "game.rec").string();
    // From a random start of its own, which the recording's header keeps.
    ProgramRun played = run("--headless --bot --level 1 --random f1bbcdcbfa53 --digest --record '" + rec + "'");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.out.find("level 1 won"), std::string::npos) << played.out;
    EXPECT_NE(readFile(rec).find("\nrandom f1bbcdcbfa53\n"), std::string::npos);

    ProgramRun first = run("--headless --digest --replay '" + rec + "'");
    ProgramRun second = run("--headless --digest --replay '" + rec + "'");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> lines = digestLines(first.out);
    ASSERT_GE(lines.size(), 3u) << first.out;
    EXPECT_EQ(lines.back().rfind("end ", 0), 0u);
    EXPECT_EQ(lines, digestLines(second.out));
    // The recording is the game the bot played, to the last frame.
    EXPECT_EQ(lines, digestLines(played.out));

    // Scripted swipes: a finger dragged 32 units is just short of a swipe, 33 make one.
    const std::string script =
        "quillane-recording 1\ngame 1.0.0\nlevel 1\ndesign 640 1136\nwindow 640 1136\nrandom 000000000000\n"
        "setting runatfirsttime false\nbegin\n30 touch-down 0 320 400\n30 touch-move 0 {x} 400\n31 touch-up 0 {x} 400\n"
        "90 touch-down 0 320 400\n90 touch-move 0 320 480\n91 touch-up 0 320 480\n240 end\n";
    std::vector<std::string> scripted[2];
    for (int i = 0; i < 2; ++i) {
        std::string text = script;
        for (size_t at; (at = text.find("{x}")) != std::string::npos;) text.replace(at, 3, i == 0 ? "288" : "287");
        const std::string file = (dir / ("script" + std::to_string(i) + ".rec")).string();
        writeFile(file, text);
        ProgramRun replay = run("--headless --digest --replay '" + file + "'");
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        scripted[i] = digestLines(replay.out);
        ASSERT_EQ(scripted[i].size(), 5u) << replay.out;
        EXPECT_EQ(scripted[i], digestLines(run("--headless --digest --replay '" + file + "'").out));
    }
    // Only the swipe moved the runner: from the line after it on, the games differ.
    EXPECT_NE(scripted[0][0], scripted[1][0]);
    EXPECT_NE(scripted[0].back(), scripted[1].back());

    EXPECT_EQ(readFile(dir / "home" / "settings.xml"), saved) << "a replay or bot run changed saved progress";
    expectNoScratchLeft();
}

TEST_F(ReplayProgramTest, TheKeptRecordingPrintsTheDigestOfTheReleaseBuild) {
    ProgramRun replay = run("--headless --digest --replay '" + LEVEL1 + "'");
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const std::vector<std::string> lines = digestLines(replay.out);
    ASSERT_FALSE(lines.empty()) << replay.out;
    EXPECT_EQ(lines.back(), LEVEL1_FINAL_DIGEST);
}

TEST_F(ReplayProgramTest, ADataDirectoryGivenIsUsedAndKept) {
    const fs::path mine = dir / "mine";
    ProgramRun bot = run("--headless --bot --data-dir '" + mine.string() + "'");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    // The bot's win was saved where it was told, and only there.
    EXPECT_NE(readFile(mine / "settings.xml").find("bestlevel"), std::string::npos);
    EXPECT_EQ(readFile(dir / "home" / "settings.xml"), saved);
}

TEST_F(ReplayProgramTest, BadReplaysAndBadCombinationsStopWithExitCodeTwoAndTouchNothing) {
    const std::string head =
        "quillane-recording 1\ngame 1.0.0\nlevel 1\ndesign 640 1136\nwindow 640 1136\nrandom 000000000000\n";
    writeFile(dir / "version.rec", "quillane-recording 9\n");
    writeFile(dir / "garbage.rec", head + "begin\n\x01\x02\xff\xfe\n30 end\n");
    writeFile(dir / "range.rec", head + "begin\n12 touch-down 0 320 1e9\n30 end\n");
    writeFile(dir / "backwards.rec", head + "begin\n12 touch-down 0 320 400\n11 touch-up 0 320 400\n30 end\n");
    writeFile(dir / "design.rec",
              "quillane-recording 1\ngame 1\nlevel 1\ndesign 320 480\nwindow 320 480\nrandom 000000000000\nbegin\n"
              "3 end\n");
    writeFile(dir / "level.rec", "quillane-recording 1\ngame 1\nlevel 5000\ndesign 640 1136\n");
    fs::create_directories(dir / "folder.rec");
    struct Case {
        std::string arguments;
        std::string says;
    };
    const std::string d = dir.string() + "/";
    const Case cases[] = {
        {"--replay '" + d + "missing.rec'", d + "missing.rec: cannot be read"},
        {"--replay '" + d + "folder.rec'", d + "folder.rec: cannot be read"},
        {"--replay '" + d + "version.rec'", d + "version.rec:1: format version 9"},
        {"--replay '" + d + "garbage.rec'", d + "garbage.rec:8:"},
        {"--replay '" + d + "range.rec'", d + "range.rec:8: the touch position"},
        {"--replay '" + d + "backwards.rec'", d + "backwards.rec:9: frame 11 comes after frame 12"},
        {"--replay '" + d + "design.rec'", d + "design.rec:4: recorded with the design size 320x480"},
        {"--replay '" + d + "level.rec'", d + "level.rec:3: starts at level 5000"},
        {"--replay '" + LEVEL1 + "' --bot", "--bot and --replay cannot be used together"},
        {"--replay '" + LEVEL1 + "' --record '" + d + "x.rec'", "--record and --replay cannot be used together"},
        {"--replay '" + LEVEL1 + "' --level 3", "--level cannot be used with --replay"},
        {"--levels 3", "--levels needs --bot"},
        {"--digest", "--digest needs --replay or --bot"},
        {"--bot --levels 0", "--levels must be 1 to"},
        {"--random 0123456789ab", "--random needs --bot"},
        {"--replay '" + LEVEL1 + "' --random 0123456789ab", "--random needs --bot"},
        {"--bot --random 12345", "--random must be 12 hexadecimal digits"},
        {"--bot --random 0123456789abc", "--random must be 12 hexadecimal digits"},
        {"--bot --random 0x23456789ab", "--random must be 12 hexadecimal digits"},
        {"--replay", "--replay needs a value"},
        {"--record=", "--record needs a file or directory name"},
    };
    for (const Case& c : cases) {
        // No --headless: a replay that got as far as opening a window would fail differently.
        ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.arguments << "\n" << result.err;
        EXPECT_EQ(result.err.rfind("quillane: " + c.says, 0), 0u) << c.arguments << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << c.arguments << "\n" << result.out;
    }
    EXPECT_EQ(readFile(dir / "home" / "settings.xml"), saved);
    EXPECT_FALSE(fs::exists(dir / "x.rec"));
    expectNoScratchLeft();
}
