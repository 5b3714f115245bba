// The score, the end of a level won or lost, replay, quit and the advertisement cadence.
#include "PlayfieldFixture.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"

namespace {

size_t overlays(MainGameLayer* layer) {
    size_t n = 0;
    for (tern::Node* child : layer->getChildren()) n += child->getTag() == PlayfieldTag::ResultOverlay;
    return n;
}

}  // namespace

class EndOfLevelTest : public PlayfieldTest {
protected:
    /// A cut in progress: up from (300, 13), then right at (300, 800).
    void cutInProgress() {
        beginCutAt(300);
        cutAlong({{{300, 800}, Direction::Right}});
        placeRunner(tern::Vec2(500, 800));
    }
};

TEST_F(EndOfLevelTest, BallTouchingThePathLosesWithOneOverlay) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    // A corner is cut off first, so that the share left is not the whole field.
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    layer->processCuttingRect(nullptr);
    const float left = layer->leftPercent();
    ASSERT_LT(left, 100);

    cutInProgress();
    // Both kind-2 balls hit the leg in the same step, from either side.
    auto* normal = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    auto* monster = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(1));
    normal->setPosition(tern::Vec2(250, 500));
    cpBodySetVelocity(normal->getCPBody(), cpv(300, 0));
    monster->setPosition(tern::Vec2(350, 500));
    cpBodySetVelocity(monster->getCPBody(), cpv(-300, 0));
    const unsigned fails = plays("fail.wav");
    const unsigned wins = plays("win.wav");
    tern::LogCapture log;
    tern::TestDriver::runFrames(12);

    EXPECT_TRUE(layer->gameStopped());
    EXPECT_FALSE(layer->levelWon);
    EXPECT_EQ(log.countOf("Stop game"), 2u);
    EXPECT_EQ(overlays(layer), 1u);
    EXPECT_EQ(plays("fail.wav"), fails + 1);
    EXPECT_EQ(plays("win.wav"), wins);
    auto* overlay = static_cast<GameOverLayer*>(layer->getChildByTag(PlayfieldTag::ResultOverlay));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->getIsWin());
    EXPECT_FLOAT_EQ(overlay->getCompleteRate(), left);
    EXPECT_EQ(overlay->getLocalZOrder(), PlayfieldZ::ResultOverlay);
    for (tern::PhysicsSprite* culprit : {normal, monster}) {
        EXPECT_FLOAT_EQ(culprit->getScale(), 1.0f);
        EXPECT_EQ(culprit->getLocalZOrder(), PlayfieldZ::Culprit);
        EXPECT_EQ(cpBodyGetVelocity(culprit->getCPBody()).x, 0);
    }
    // Play has stopped: the runner and the path stay as they were.
    const tern::Vec2 runnerAt = layer->runner->getPosition();
    tern::TestDriver::runFrames(5);
    EXPECT_EQ(layer->runner->getPosition(), runnerAt);
    EXPECT_EQ(layer->pathSegmentCount, 1);
}

TEST_F(EndOfLevelTest, WinsAtTwentyPercentLeftAndNotAbove) {
    struct Case {
        float width, height;  // of the field left, against a starting area of 10000
        bool won;
    };
    const Case cases[] = {{20, 100, true}, {30, 67, false}, {10, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * c.height);
        startLevel(1);
        parkBalls(tern::Vec2(560, 1050));
        const unsigned wins = plays("win.wav");
        layer->initialFieldArea = 10000;
        cpSegmentShapeSetEndpoints(layer->livePathSegment, cpv(5, 5), cpv(50, 50));
        setField({{100, 100}, {100 + c.width, 100}, {100 + c.width, 100 + c.height}, {100, 100 + c.height}});
        layer->updateScore();
        EXPECT_EQ(layer->levelWon, c.won);
        EXPECT_EQ(layer->gameStopped(), c.won);
        EXPECT_EQ(overlays(layer), c.won ? 1u : 0u);
        EXPECT_EQ(plays("win.wav"), wins + (c.won ? 1 : 0));
        char expected[16];
        std::snprintf(expected, sizeof expected, "%.1f", 100 - c.width * c.height / 100);
        EXPECT_EQ(scoreText(), expected);
        if (c.won) {
            auto* overlay = static_cast<GameOverLayer*>(layer->getChildByTag(PlayfieldTag::ResultOverlay));
            EXPECT_TRUE(overlay->getIsWin());
            EXPECT_FLOAT_EQ(overlay->getCompleteRate(), c.width * c.height / 100);
            // The live segment is collapsed on a win.
            EXPECT_EQ(cpSegmentShapeGetB(layer->livePathSegment).x, 0);
        }
        tern::TestDriver::reset();
    }
}

TEST_F(EndOfLevelTest, NewLevelShowsNumberAndZero) {
    startLevel(7);
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(static_cast<tern::LabelTTF*>(layer->getChildByTag(PlayfieldTag::LevelLabel))->getString(), "7");
    EXPECT_EQ(layer->getChildByTag(PlayfieldTag::LevelLabel)->getLocalZOrder(), PlayfieldZ::Hud);
}

TEST_F(EndOfLevelTest, ReplayResetsTheLevelInPlace) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    const size_t atStart = shapesInSpace();
    layer->restructBorderLine();
    cutInProgress();
    ASSERT_EQ(shapesInSpace(), atStart + 4 + 1);
    auto* ball = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    layer->processStopGame(ball);
    ASSERT_TRUE(layer->gameStopped());
    ASSERT_EQ(overlays(layer), 1u);
    tern::TestDriver::runFrames(10);

    layer->replayCurrentLevel();
    EXPECT_FALSE(layer->gameStopped());
    EXPECT_FALSE(layer->levelWon);
    EXPECT_FALSE(layer->cutStartPending);
    EXPECT_EQ(overlays(layer), 0u);
    EXPECT_EQ(layer->borderLines->count(), 0u);
    EXPECT_EQ(layer->pathSegmentCount, 0);
    EXPECT_EQ(layer->pathPoints->count(), 0u);
    EXPECT_EQ(layer->pathDirections->count(), 0u);
    EXPECT_EQ(shapesInSpace(), atStart);
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(layer->fillNodes->count(), 1u);
    EXPECT_FLOAT_EQ(ball->getScale(), 0.5f);
    EXPECT_EQ(ball->getLocalZOrder(), PlayfieldZ::Ball);
    EXPECT_NEAR(layer->runner->getPositionX(), 320.73337f, 1e-3);
    EXPECT_NEAR(runnerVelocity().y, -500, 1e-9);
    const cpVect v = cpBodyGetVelocity(ball->getCPBody());
    EXPECT_NEAR(cpvlength(v), 300, 1e-6);
    // And it plays on.
    tern::TestDriver::runFrames(3);
    EXPECT_LT(layer->runner->getPositionY(), 100);
}

TEST_F(EndOfLevelTest, ReplayButtonOfTheOverlayRemovesItSafely) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    layer->processStopGame(static_cast<tern::Sprite*>(layer->balls->objectAtIndex(0)));
    tern::TestDriver::runFrames(90);
    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    tern::TestDriver::tap(tern::Vec2(visible.width / 2 - 140, visible.height - 600));
    EXPECT_EQ(overlays(layer), 0u);
    EXPECT_FALSE(layer->gameStopped());
    tern::TestDriver::runFrames(5);
}

TEST_F(EndOfLevelTest, QuitButtonAndBackKeyReturnToTheSceneBelow) {
    struct Case {
        const char* name;
        bool backKey;
        bool fromLevelSelection;
    };
    const Case cases[] = {
        {"quit button, started from level selection", false, true},
        {"back key, started from level selection", true, true},
        {"back key, started with no selection scene recorded", true, false},
        {"quit button, started with no selection scene recorded", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tern::UserDefault::getInstance()->setIntegerForKey("bestlevel", 1);
        GameManager::getInstance()->reloadForTesting();
        LevelScene* selection = c.fromLevelSelection ? LevelScene::create() : nullptr;
        GameManager::getInstance()->setLevelScene(selection);
        startLevel(1, true, selection);
        const size_t levelsShown = selection ? selection->getLevelMenu()->getChildrenCount() : 0;
        // Level 2 was opened meanwhile: the list shows it once the player is back.
        GameManager::getInstance()->levelUpAuto();
        const unsigned taps = plays("tap.wav");
        tern::LogCapture log;
        if (c.backKey) {
            // The first press pauses the level; the second, on the pause overlay, leaves.
            tern::TestDriver::keyReleased(tern::KeyCode::KEY_BACK);
            EXPECT_TRUE(layer->isPaused());
            EXPECT_FALSE(layer->gameStopped());
            EXPECT_EQ(plays("tap.wav"), taps);
            tern::TestDriver::runFrames(1);
            tern::TestDriver::keyReleased(tern::KeyCode::KEY_BACK);
        } else {
            // Down and up without a frame between: the layer is still there to look at after.
            const tern::Vec2 quit(320, tern::Director::getInstance()->getVisibleSize().height - 40);
            tern::TestDriver::touchBegan(quit);
            tern::TestDriver::touchEnded(quit);
        }
        EXPECT_TRUE(layer->gameStopped());
        EXPECT_EQ(plays("tap.wav"), taps + 1);
        EXPECT_TRUE(log.contains("Host request: showAd"));
        EXPECT_EQ(overlays(layer), 0u);
        tern::TestDriver::runFrames(40);
        EXPECT_EQ(tern::Director::getInstance()->getRunningScene(), base);
        EXPECT_EQ(tern::Director::getInstance()->getSceneStackSize(), 1u);
        if (selection) {
            EXPECT_EQ(selection->getLevelMenu()->getChildrenCount(), levelsShown + 1);
        }
        GameManager::getInstance()->setLevelScene(nullptr);
        tern::TestDriver::reset();
    }
}

TEST_F(EndOfLevelTest, NextLevelReplacesTheSceneMidFadeSafely) {
    startLevel(1);
    auto* ball = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    layer->processStopGame(ball);  // the culprit starts growing
    layer->playNextLevel();
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 2);
    // Through the fade and beyond: the old layer and its bodies go while the new level plays.
    tern::TestDriver::runFrames(60);
    ASSERT_EQ(tern::Director::getInstance()->getSceneStackSize(), 2u);
    auto* next = dynamic_cast<MainScene*>(tern::Director::getInstance()->getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, scene);
    EXPECT_EQ(static_cast<tern::LabelTTF*>(next->getGameLayer()->getChildByTag(PlayfieldTag::LevelLabel))->getString(),
              "2");
    EXPECT_EQ(next->getGameLayer()->balls->count(), 3u);
}

TEST_F(EndOfLevelTest, FullScreenAdvertisementEveryFourthStartOnceLevelThreeIsReached) {
    struct Case {
        int highestLevel;
        std::vector<int> adsAfterEachStart;  // cumulative count after starts 1, 2, ...
    };
    const Case cases[] = {
        {3, {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {2, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highestLevel);
        // A fresh process: the count of level starts begins again at 0.
        tern::UserDefault::getInstance()->setIntegerForKey("bestlevel", c.highestLevel);
        GameManager::getInstance()->reloadForTesting();
        tern::LogCapture log;
        startLevel(1);
        for (size_t start = 0; start < c.adsAfterEachStart.size(); ++start) {
            SCOPED_TRACE(start + 1);
            // Starts after the first are replays, which count the same.
            if (start > 0) layer->replayCurrentLevel();
            EXPECT_EQ(log.countOf("Host request: showFullAd"), static_cast<size_t>(c.adsAfterEachStart[start]));
        }
        EXPECT_EQ(GameManager::getInstance()->getPlayCountForAd(), static_cast<int>(c.adsAfterEachStart.size()));
        tern::TestDriver::reset();
    }
}
