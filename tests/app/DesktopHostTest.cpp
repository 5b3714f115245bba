// With no Java VM (the desktop), the game's host requests go to the desktop stand-in: the quit
// confirmation is a dialog, the others one log line each.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AdmobHelper.h"
#include "app/GameCenterHelper.h"
#include "tern.h"

namespace {

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tern::JniHelper::getJavaVM(), nullptr); }
    void TearDown() override {
        tern::Dialog::setAnswerHook(nullptr);
        tern::Director::getInstance()->resetEndRequest();
        AdmobHelper::isAdShowing = true;
    }
};

}  // namespace

TEST_F(DesktopHostTest, EveryRequestButTheQuitConfirmationIsOneLogLine) {
    struct Case {
        void (*request)();
        const char* line;
    };
    const Case cases[] = {
        {&AdmobHelper::showAd, "Host request: showAd"},
        {&AdmobHelper::hideAd, "Host request: hideAd"},
        {&AdmobHelper::showFullAd, "Host request: showFullAd"},
        {&GameCenterHelper::showLeaderBoard, "Host request: showLeaderBoard"},
        {&GameCenterHelper::openRatePage, "Host request: openRatePage"},
        {[] { GameCenterHelper::submitScore(42); }, "Host request: submitScore 42"},
        {[] { GameCenterHelper::submitScore(-7); }, "Host request: submitScore -7"},
    };
    int dialogs = 0;
    tern::Dialog::setAnswerHook([&dialogs](const std::string&, const std::string&) {
        ++dialogs;
        return true;
    });
    for (const Case& c : cases) {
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
        ASSERT_EQ(asked.size(), 1u) << "answer " << answer;
        EXPECT_NE(asked[0].find("Quillane"), std::string::npos) << asked[0];
        EXPECT_EQ(tern::Director::getInstance()->isEndRequested(), answer);
        EXPECT_TRUE(log.lines().empty());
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
    AdmobHelper::showFullAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
    GameCenterHelper::showLeaderBoard();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}
