// The score, the end of a level won or lost, replay, quit and the advertisement cadence.
#include "PlayfieldFixture.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"

class EndOfLevelTest : public PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        forgetStars();
    }

    /// Level 1 never won: no stars saved for it.
    static void forgetStars() {
        tern::UserDefault::getInstance()->setIntegerForKey("starforlevel1", 0);
        tern::UserDefault::getInstance()->flush();
    }

    /// A cut in progress: up from (300, 13), then right at (300, 800).
    void cutWithOneTurn() {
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
    reachBorder();
    const float left = 100 - clearedPercent();
    ASSERT_LT(left, 100);

    cutWithOneTurn();
    // Both kind-2 balls hit the leg in the same step, from either side.
    tern::PhysicsSprite* normal = ballOfKind(BodyKind::Ball, 0);
    tern::PhysicsSprite* monster = ballOfKind(BodyKind::Ball, 1);
    normal->setPosition(tern::Vec2(250, 500));
    cpBodySetVelocity(normal->getCPBody(), cpv(300, 0));
    monster->setPosition(tern::Vec2(350, 500));
    cpBodySetVelocity(monster->getCPBody(), cpv(-300, 0));
    const unsigned fails = plays("fail.wav");
    const unsigned wins = plays("win.wav");
    tern::LogCapture log;
    tern::TestDriver::runFrames(12);

    EXPECT_TRUE(levelOver());
    EXPECT_FALSE(sparklesOn()) << "the cut's cues end with the level";
    EXPECT_TRUE(log.contains("Host request: showAd"));
    EXPECT_EQ(log.countOf("Stop game"), 2u);
    EXPECT_EQ(overlaysShown(), 1u);
    EXPECT_EQ(plays("fail.wav"), fails + 1);
    EXPECT_EQ(plays("win.wav"), wins);
    GameOverLayer* overlay = resultOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->getIsWin());
    EXPECT_FLOAT_EQ(overlay->getCompleteRate(), left);
    EXPECT_EQ(overlay->getLocalZOrder(), PlayfieldZ::ResultOverlay);
    EXPECT_EQ(GameManager::getInstance()->starScoreFromLevel(1), 0) << "a loss saves no stars";
    for (tern::PhysicsSprite* culprit : {normal, monster}) {
        EXPECT_FLOAT_EQ(culprit->getScale(), 1.0f);
        EXPECT_EQ(culprit->getLocalZOrder(), PlayfieldZ::Culprit);
        EXPECT_EQ(cpBodyGetVelocity(culprit->getCPBody()).x, 0);
    }
    // Play has stopped: the runner and the path stay as they were.
    const tern::Vec2 runnerWas = runnerAt();
    tern::TestDriver::runFrames(5);
    EXPECT_EQ(runnerAt(), runnerWas);
    EXPECT_EQ(legs().size(), 1u);
    EXPECT_TRUE(pathIsDrawn());
}

TEST_F(EndOfLevelTest, WinsAtTwentyPercentLeftAndNotAbove) {
    struct Case {
        float width, height;  // of the field left, against a starting area of 10000
        int stars;            // 0: not won
    };
    const Case cases[] = {{20, 100, 1}, {30, 67, 0}, {16, 100, 2}, {10, 100, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * c.height);
        const bool won = c.stars > 0;
        test_support::startFromProgress(1);
        forgetStars();
        startLevel(1);
        parkBalls(tern::Vec2(560, 1050));
        const unsigned wins = plays("win.wav");
        // A cut in progress, whose live leg a win takes away.
        beginCutAt(300);
        tern::TestDriver::runFrames(1);
        ASSERT_FALSE(liveLegCollapsed());
        setField({{100, 100}, {100 + c.width, 100}, {100 + c.width, 100 + c.height}, {100, 100 + c.height}}, 10000);
        layer->updateScore();
        EXPECT_EQ(levelOver(), won);
        EXPECT_EQ(overlaysShown(), won ? 1u : 0u);
        EXPECT_EQ(plays("win.wav"), wins + (won ? 1 : 0));
        EXPECT_EQ(scoreText(), scoreFor(100 - c.width * c.height / 100));
        EXPECT_EQ(liveLegCollapsed(), won);
        // The stars are saved, and the next level opened, as the overlay comes in.
        EXPECT_EQ(GameManager::getInstance()->starScoreFromLevel(1), c.stars);
        EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), won ? 2 : 1);
        if (won) {
            ASSERT_NE(resultOverlay(), nullptr);
            EXPECT_TRUE(resultOverlay()->getIsWin());
            EXPECT_FLOAT_EQ(resultOverlay()->getCompleteRate(), c.width * c.height / 100);
        }
        tern::TestDriver::reset();
    }
}

TEST_F(EndOfLevelTest, NewLevelShowsNumberAndZero) {
    startLevel(7);
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(levelText(), "7");
    EXPECT_EQ(layer->getChildByTag(PlayfieldTag::LevelLabel)->getLocalZOrder(), PlayfieldZ::Hud);
}

TEST_F(EndOfLevelTest, ReplayResetsTheLevelInPlace) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    const size_t atStart = shapesInSpace();
    layer->restructBorderLine();
    cutWithOneTurn();
    tern::TestDriver::runFrames(1);
    ASSERT_EQ(shapesInSpace(), atStart + 4 + 1);
    ASSERT_TRUE(pathIsDrawn());
    tern::PhysicsSprite* ball = ballOfKind(BodyKind::Ball);
    layer->processStopGame(ball);
    ASSERT_TRUE(levelOver());
    ASSERT_EQ(overlaysShown(), 1u);
    tern::TestDriver::runFrames(10);
    ASSERT_FLOAT_EQ(ball->getScale(), 1.0f);

    layer->replayCurrentLevel();
    EXPECT_FALSE(levelOver());
    EXPECT_FALSE(cutArmed());
    EXPECT_EQ(overlaysShown(), 0u);
    EXPECT_EQ(borderLineCount(), 0u);
    EXPECT_TRUE(legs().empty());
    EXPECT_FALSE(cutInProgress());
    EXPECT_FALSE(pathIsDrawn());
    EXPECT_TRUE(liveLegCollapsed());
    EXPECT_EQ(shapesInSpace(), atStart);
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(fieldPiecesDrawn(), 1u);
    EXPECT_FLOAT_EQ(ball->getScale(), 0.5f);
    EXPECT_EQ(ball->getLocalZOrder(), PlayfieldZ::Ball);
    EXPECT_NEAR(runnerAt().x, 320.73337f, 1e-3);
    EXPECT_NEAR(runnerVelocity().y, -500, 1e-9);
    EXPECT_FLOAT_EQ(runnerHeading(), 0);
    const cpVect v = cpBodyGetVelocity(ball->getCPBody());
    EXPECT_NEAR(cpvlength(v), 300, 1e-6);
    // And it plays on: the runner heads down, and turns either way (no leg of the old cut is
    // left to forbid an axis).
    tern::TestDriver::runFrames(3);
    EXPECT_LT(runnerAt().y, 100);
    swipeToward(Direction::Left);
    EXPECT_EQ(runnerVelocity().x, -500);
}

TEST_F(EndOfLevelTest, AWonLevelReplayedCanBeLost) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    setField({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
    layer->updateScore();
    ASSERT_NE(resultOverlay(), nullptr);
    ASSERT_TRUE(resultOverlay()->getIsWin());

    layer->replayCurrentLevel();
    EXPECT_FALSE(levelOver());
    EXPECT_EQ(scoreText(), "0.0");
    const unsigned fails = plays("fail.wav"), wins = plays("win.wav");
    layer->processStopGame(ballOfKind(BodyKind::Ball));
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_FALSE(resultOverlay()->getIsWin());
    EXPECT_FLOAT_EQ(resultOverlay()->getCompleteRate(), 100);
    EXPECT_EQ(plays("fail.wav"), fails + 1);
    EXPECT_EQ(plays("win.wav"), wins);
}

TEST_F(EndOfLevelTest, ReplayButtonOfTheOverlayRemovesItSafely) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    layer->processStopGame(ballOfKind(BodyKind::Ball));
    tern::TestDriver::runFrames(90);
    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    tern::TestDriver::tap(tern::Vec2(visible.width / 2 - 140, visible.height - 600));
    EXPECT_EQ(overlaysShown(), 0u);
    EXPECT_FALSE(levelOver());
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
            EXPECT_FALSE(levelOver());
            EXPECT_EQ(plays("tap.wav"), taps);
            tern::TestDriver::runFrames(1);
            tern::TestDriver::keyReleased(tern::KeyCode::KEY_BACK);
        } else {
            // Down and up without a frame between: the layer is still there to look at after.
            const tern::Vec2 quit(320, tern::Director::getInstance()->getVisibleSize().height - 40);
            tern::TestDriver::touchBegan(quit);
            tern::TestDriver::touchEnded(quit);
        }
        EXPECT_TRUE(levelOver());
        EXPECT_EQ(plays("tap.wav"), taps + 1);
        EXPECT_TRUE(log.contains("Host request: showAd"));
        EXPECT_EQ(overlaysShown(), 0u);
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
    layer->processStopGame(ballOfKind(BodyKind::Ball));  // the culprit starts growing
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
    // Two normal balls and round 1's two monsters.
    size_t balls = 0;
    for (tern::Node* child : next->getGameLayer()->getChildren()) balls += child->getLocalZOrder() == PlayfieldZ::Ball;
    EXPECT_EQ(balls, 4u);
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
