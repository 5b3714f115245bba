// The local best results the leaderboard button opens on the desktop.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "ScreensFixture.h"
#include "app/DesktopHost.h"
#include "screens/BestResultsScene.h"
#include "screens/LevelScene.h"

using namespace tern;

namespace {

// Tests the best results list as text, as a scene opened by a host request, and as a scrolling
// view. Progress is set through the fixture and read back by the scene, so no level is played. The
// host's handler is static and would outlive a test, so it is cleared after each one, before the
// fixture's own teardown.
class BestResultsTest : public ScreensTest {
protected:
    void TearDown() override {
        DesktopHost::setHandler("showLeaderBoard", nullptr);
        ScreensTest::TearDown();
    }
};

}  // namespace

TEST_F(BestResultsTest, ListsTheHighestLevelStarsPerRoundAndInAllAndBestShares) {
    // Eight levels reached allow 8 * 3 = 24 stars, and 3 + 1 + 2 + 3 = 9 are won. Level 8 has no
    // entry, so it must show as not won.
    setProgress(8, {{1, 3}, {2, 1}, {3, 2}, {7, 3}});
    // A win of level 2 clearing 86.25 % of the field, then a poorer one that must not replace it.
    GameManager* manager = GameManager::getInstance();
    manager->selectCurrentLevel(2);
    manager->recordClearedShareForCurrentLevel(86.25f);
    manager->recordClearedShareForCurrentLevel(81.f);
    // Shares are kept in tenths of a percent: 86.25 becomes 862.5 and rounds to 863, shown as
    // 86.3%.
    EXPECT_EQ(manager->bestClearedTenthsForLevel(2), 863);
    const std::vector<std::string> lines = BestResultsScene::resultLines();
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Highest level: 8"));
    EXPECT_TRUE(has("Stars in all: 9 of 24"));
    EXPECT_TRUE(has("#Start: 6 of 18 stars")) << "levels 1 to 6";
    EXPECT_TRUE(has("#Move: 3 of 6 stars")) << "levels 7 and 8 reached so far";
    EXPECT_TRUE(has("Level 1   ***"));
    EXPECT_TRUE(has("Level 2   *--   best 86.3% cleared"));
    EXPECT_TRUE(has("Level 8   not won yet"));
}

TEST_F(BestResultsTest, TheLeaderboardRequestOpensItAndTheBackKeyCloses) {
    setProgress(3, {{1, 2}});
    DesktopHost::setHandler("showLeaderBoard", [] { BestResultsScene::show(); });
    Scene* below = Scene::create();
    runScene(below);
    LogCapture log;
    DesktopHost::request("showLeaderBoard");
    // The new scene is looked for only after a frame has run, and likewise after the back key.
    TestDriver::runFrames(1);
    EXPECT_TRUE(log.contains("Host request: showLeaderBoard")) << "still one log line";
    auto* results = dynamic_cast<BestResultsScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(results, nullptr);
    // Asked again while it shows: not a second one.
    DesktopHost::request("showLeaderBoard");
    TestDriver::runFrames(1);
    // Two scenes are the one below and a single results scene; a second copy would make three.
    EXPECT_EQ(Director::getInstance()->getSceneStackSize(), 2u);
    TestDriver::keyReleased(KeyCode::KEY_BACK);
    TestDriver::runFrames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), below);
}

TEST_F(BestResultsTest, ALongListScrollsWithinItsEnds) {
    std::map<int, int> stars;
    // Levels 1 to 59 get one to three stars, so level 60 is reached but not won.
    for (int level = 1; level < 60; ++level) stars[level] = 1 + level % 3;
    setProgress(60, stars);
    BestResultsScene* results = BestResultsScene::create();
    runScene(results);
    ScrollView* scroller = results->getScroller();
    // The offset is negative at the top of the list and rises to 0 at its end.
    const float top = scroller->getContentOffset().y;
    EXPECT_LT(top, -1000) << "the list is longer than the screen and opens at its top";
    TestDriver::scroll(3);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, top) << "nothing above the top";
    TestDriver::keyPressed(KeyCode::KEY_PAGE_DOWN);
    EXPECT_GT(scroller->getContentOffset().y, top);
    // Far more presses than the list needs, so the offset has to stop at the end.
    for (int i = 0; i < 40; ++i) TestDriver::keyPressed(KeyCode::KEY_PAGE_DOWN);
    EXPECT_FLOAT_EQ(scroller->getContentOffset().y, 0) << "and nothing past the end";
}

// A settings file edited by hand (or by anyone) may hold any number for a level's stars or best
// share: every screen that shows them reads 0..3 stars and at most the whole field, and none
// of them fails.
TEST_F(BestResultsTest, SavedStarsAndSharesOutOfRangeAreShownWithinIt) {
    struct Case {
        const char* stars;
        const char* share;
        const char* line;  // level 1's row in the list
        int total;         // stars in all, of levels 1 and 2
    };
    const Case cases[] = {
        {"4", "1001", "Level 1   ***   best 100.0% cleared", 4},
        {"2147483647", "2147483647", "Level 1   ***   best 100.0% cleared", 4},
        {"99999999999999999999", "5000", "Level 1   ***   best 100.0% cleared", 4},
        {"-1", "-5", "Level 1   not won yet", 1},
        {"-2147483648", "-2147483648", "Level 1   not won yet", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        setProgress(2, {{2, 1}});
        UserDefault::getInstance()->setStringForKey(starKey(1), c.stars);
        UserDefault::getInstance()->setStringForKey("bestclearedforlevel1", c.share);
        ASSERT_TRUE(UserDefault::getInstance()->flush());
        GameManager* manager = GameManager::getInstance();
        const int stars = manager->starScoreFromLevel(1);
        EXPECT_GE(stars, 0);
        EXPECT_LE(stars, 3);

        const std::vector<std::string> lines = BestResultsScene::resultLines();
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(has(c.line)) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has("Stars in all: " + std::to_string(c.total) + " of 6")) << ::testing::PrintToString(lines);
        // The whole screen, as the trophy button opens it, and level selection's tiles.
        runScene(LevelScene::create());
        BestResultsScene::show();
        TestDriver::runFrames(2);
        EXPECT_NE(dynamic_cast<BestResultsScene*>(Director::getInstance()->getRunningScene()), nullptr);
        TestDriver::reset();
    }
}

TEST_F(BestResultsTest, LevelsShowTheirStarsAsPicturesInColumnsAndNothingWraps) {
    std::map<int, int> stars;
    for (int level = 1; level < 52; ++level) stars[level] = 1 + level % 3;
    setProgress(52, stars);
    GameManager::getInstance()->selectCurrentLevel(50);
    GameManager::getInstance()->recordClearedShareForCurrentLevel(91.25f);
    BestResultsScene* results = BestResultsScene::create();
    runScene(results);
    if (getenv("QUILLANE_SHOT")) TestDriver::saveScreenshot(getenv("QUILLANE_SHOT"));
    Node* list = results->getScroller()->getContainer();
    ASSERT_NE(list, nullptr);
    std::map<float, int> starColumns;  // x -> stars drawn there
    int lit = 0, dim = 0;
    for (Node* child : list->getChildren()) {
        if (child->getName() == "star") {
            ++starColumns[child->getPositionX()];
            lit += usesTexture(child, "start_small.png");
            dim += usesTexture(child, "start_small_dim.png");
            continue;
        }
        auto* label = dynamic_cast<LabelTTF*>(child);
        if (!label) continue;
        EXPECT_EQ(label->getString().find('*'), std::string::npos) << "stars as text: " << label->getString();
        // One line each: the text's ink is no taller than a line of its size, and no wider
        // than its box.
        EXPECT_LE(label->getTextRect().size.height, label->getDimensions().height) << label->getString();
        EXPECT_LE(label->getTextRect().size.width, label->getDimensions().width) << label->getString();
    }
    // 51 won levels, three pictures each, in exactly three columns.
    EXPECT_EQ(starColumns.size(), 3u);
    for (const auto& [x, count] : starColumns) EXPECT_EQ(count, 51) << "column at x " << x;
    int expectedLit = 0;
    for (int level = 1; level < 52; ++level) expectedLit += 1 + level % 3;
    EXPECT_EQ(lit, expectedLit);
    EXPECT_EQ(dim, 3 * 51 - expectedLit);
}
