// Level 1 played from its start to the result overlay with nothing but swipes, the way a
// player would: down to the bottom wall, along it, and one cut up across the whole field.
#include "PlayfieldFixture.h"
#include "ScriptedFrames.h"
#include "screens/GameOverLayer.h"

using test_support::fingerSwipe;

TEST_F(PlayfieldTest, PlaythroughWinsLevelOne) {
    startLevel(1, /*freeze=*/false);
    // Chance must not end the run: the balls wait, still, in the top right corner.
    parkBalls(tern::Vec2(560, 900));

    // The runner starts heading down and stops on the bottom wall, below the field.
    ASSERT_TRUE(runUntil([&] { return runnerVelocity().y == 0; }, 60));
    EXPECT_LT(runnerAt().y, 32);

    // Along the bottom wall to the right: an armed cut that lapses, since the runner stays out.
    fingerSwipe(tern::Vec2(80, 0));
    EXPECT_GT(runnerVelocity().x, 0);
    ASSERT_TRUE(runUntil([&] { return runnerAt().x >= 470; }, 60));
    EXPECT_FALSE(cutInProgress());
    EXPECT_FALSE(pathIsDrawn());

    // Up across the field: the cut begins inside and ends at the top wall.
    fingerSwipe(tern::Vec2(0, 80));
    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 10));
    EXPECT_TRUE(sparklesOn());
    const unsigned wins = plays("win.wav");
    ASSERT_TRUE(runUntil([&] { return levelOver(); }, 200));

    EXPECT_EQ(plays("win.wav"), wins + 1);
    EXPECT_EQ(plays("slide.wav"), 1u);
    EXPECT_EQ(piecesFlyingAway(), 1);
    ASSERT_EQ(fieldPieces(), 1);
    EXPECT_GE(clearedPercent(), 80);
    EXPECT_EQ(scoreText(), scoreFor(clearedPercent()));
    GameOverLayer* overlay = resultOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->getIsWin());
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 2);
    EXPECT_GE(GameManager::getInstance()->starScoreFromLevel(1), 1);

    // Let the overlay and the flying piece finish, then keep the picture.
    tern::TestDriver::runSeconds(2.0f);
    EXPECT_EQ(piecesFlyingAway(), 0);
    // Written beside the test program: a test run leaves the source tree as it found it.
    EXPECT_TRUE(tern::TestDriver::saveScreenshot(std::string(QUILLANE_TEST_BINARY_DIR) + "/playthrough_level1.png"));
}
