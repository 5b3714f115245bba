// With no Java VM (the desktop), the game's host requests go to the desktop stand-in: the quit
// confirmation is a dialog, the rating page opens the project's page with the desktop's opener,
// the others are one log line each.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FreshDataDirectory.h"
#include "app/AdmobHelper.h"
#include "app/DesktopHost.h"
#include "app/GameCenterHelper.h"
#include "tern.h"

namespace {

// The requests under test act on state the whole process shares: the answer hook of the dialogs,
// the director's end request and the banner flag. TearDown puts all three back, so the tests can
// run in any order.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tern::JniHelper::getJavaVM(), nullptr); }
    void TearDown() override {
        // The hooks set by the tests refer to local variables of the test body, which are gone by
        // now, so none may stay installed.
        tern::Dialog::setAnswerHook(nullptr);
        tern::Director::getInstance()->resetEndRequest();
        AdmobHelper::isAdShowing = true;
    }
};

}  // namespace

TEST_F(DesktopHostTest, EveryRequestButTheQuitConfirmationIsOneLogLine) {
    struct Case {
        // A plain function pointer is enough: the lambdas in the table capture nothing and convert
        // to one, which lets submitScore be called with a fixed number.
        void (*request)();
        const char* line;
    };
    const Case cases[] = {
        {&AdmobHelper::showAd, "Host request: showAd"},
        {&AdmobHelper::hideAd, "Host request: hideAd"},
        {&AdmobHelper::showFullAd, "Host request: showFullAd"},
        {&GameCenterHelper::showLeaderBoard, "Host request: showLeaderBoard"},
        {[] { GameCenterHelper::submitScore(42); }, "Host request: submitScore 42"},
        {[] { GameCenterHelper::submitScore(-7); }, "Host request: submitScore -7"},
    };
    int dialogs = 0;
    tern::Dialog::setAnswerHook([&dialogs](const std::string&, const std::string&) {
        ++dialogs;
        // Answers yes, so a request that wrongly asked would show up twice, in the count and as an
        // end request.
        return true;
    });
    for (const Case& c : cases) {
        // A new capture for each request, so the comparison sees the lines of that request alone
        // and an extra line fails it.
        tern::LogCapture log;
        c.request();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
}

TEST_F(DesktopHostTest, TheQuitConfirmationAsksAndEndsTheProgramOnlyOnYes) {
    for (bool answer : {false, true}) {
        std::vector<std::string> asked;
        tern::Dialog::setAnswerHook([&asked, answer](const std::string& title, const std::string& message) {
            asked.push_back(title);
            asked.back() += " | ";
            asked.back() += message;
            return answer;
        });
        tern::LogCapture log;
        GameCenterHelper::confirmQuit();
        // Stops the test here if nothing was asked, since the next line reads the first entry.
        ASSERT_EQ(asked.size(), 1u) << "answer " << answer;
        EXPECT_NE(asked[0].find("Quillane"), std::string::npos) << asked[0];
        EXPECT_EQ(tern::Director::getInstance()->isEndRequested(), answer);
        EXPECT_TRUE(log.lines().empty());
        // The end request outlasts the pass that made it, so it is cleared here before anything
        // else looks at it.
        tern::Director::getInstance()->resetEndRequest();
    }
}

TEST_F(DesktopHostTest, WithoutAnyoneToAnswerTheQuitDialogThePlayerStaysInTheGame) {
    tern::Dialog::setAnswerHook(nullptr);
    GameCenterHelper::confirmQuit();
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
}

TEST_F(DesktopHostTest, TheBannerFlagFollowsTheRequests) {
    tern::LogCapture quiet;
    EXPECT_TRUE(AdmobHelper::isAdShowing) << "initially true";
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    AdmobHelper::hideAd();
    // The banner was hidden just before, so the flag can only be true again because the full ad
    // set it.
    AdmobHelper::showFullAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    GameCenterHelper::showLeaderBoard();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

namespace {

// An opener that writes the number of its arguments and each of them, one a line, to a file.
struct RecordingOpener {
    // Declared first because the two paths below are built from it. It also removes the script and
    // its record when the opener goes out of scope.
    FreshDataDirectory dir;
    std::string program = dir.path() + "/opener";
    std::string record = dir.path() + "/opened";
    RecordingOpener() {
        // The script writes to a ".part" file and renames it when complete, so whoever sees the
        // record sees all of it. The stream is a temporary, closed at the end of this statement
        // and so before anything runs the script.
        std::ofstream(program) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << record
                               << ".part'\nmv '" << record << ".part' '" << record << "'\n";
        // A newly written file is not executable, and without that right the script could not be
        // started as a program.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    /// The lines it wrote; empty when it did not run within a few seconds.
    std::vector<std::string> lines() const {
        // Waits for the record because the opener may still be running when the request returns:
        // at most 500 rounds of 10 ms, about 5 seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

}  // namespace

TEST_F(DesktopHostTest, TheRatePageOpensTheProjectsPageWithTheOpener) {
    RecordingOpener opener;
    // The opener is a setting of the whole process, so the earlier one is kept and put back at the
    // end.
    const std::string before = DesktopHost::pageOpener();
    DesktopHost::setPageOpener(opener.program);
    tern::LogCapture log;
    GameCenterHelper::openRatePage();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Host request: openRatePage"});
    // The leading "1" is the script's count of its arguments: the address came alone and in one
    // piece.
    EXPECT_EQ(opener.lines(), (std::vector<std::string>{"1", DesktopHost::projectPage()}));
    EXPECT_EQ(std::string(DesktopHost::projectPage()).rfind("https://", 0), 0u);
    DesktopHost::setPageOpener(before);
}

TEST_F(DesktopHostTest, AnAddressReachesTheOpenerAsOneWordNeverThroughAShell) {
    RecordingOpener opener;
    const std::string marker = opener.dir.path() + "/ran";
    // Spaces would split the address into words, and a shell would act on the semicolon, the $( ),
    // the quotes and the backtick. Either touch command would then create the marker file.
    const std::string address = "https://example.org/a b?x=1;touch " + marker + "&y=$(touch " + marker + ")'\"`";
    ASSERT_TRUE(tern::Opener::open(opener.program, address));
    // Also waits until the opener has run, so the look for the marker below does not come too
    // early.
    EXPECT_EQ(opener.lines(), (std::vector<std::string>{"1", address}));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the address ran";
}

TEST_F(DesktopHostTest, WithNoOpenerTheRatePageIsOneMoreLogLineAndPlayGoesOn) {
    // Three ways to have no opener: a path that does not exist, a bare name that no program should
    // have, and no name at all.
    for (const std::string& missing :
         {std::string("/nonexistent/xdg-open"), std::string("quillane-no-such-opener"), std::string()}) {
        SCOPED_TRACE(missing);
        const std::string before = DesktopHost::pageOpener();
        DesktopHost::setPageOpener(missing);
        tern::LogCapture log;
        GameCenterHelper::openRatePage();
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "Host request: openRatePage");
        // The second line has to carry the page's address, so it can still be opened by hand.
        EXPECT_NE(log.lines()[1].find(DesktopHost::projectPage()), std::string::npos) << log.lines()[1];
        DesktopHost::setPageOpener(before);
    }
    EXPECT_FALSE(tern::Director::getInstance()->isEndRequested());
}
