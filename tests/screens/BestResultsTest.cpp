// The local best results the leaderboard button opens on the desktop.
#include "ScreensFixture.h"
#include "app/DesktopHost.h"
#include "screens/BestResultsScene.h"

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
