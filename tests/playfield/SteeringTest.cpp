// Swipe recognition, the steering rules, and how a cut is armed, begun or lapses.
#include "PlayfieldFixture.h"

namespace {

// The runner's velocity before each swipe: along no axis, so that every turn changes it.
const cpVect kDrift = cpv(7, 7);

struct SwipeCase {
    const char* name;
    tern::Vec2 delta;
    cpVect velocity;  // the runner's velocity after the frame; kDrift means no swipe
};

}  // namespace

TEST_F(PlayfieldTest, SwipeThresholdsAndDirections) {
    // The threshold is 5 % of the 640-wide gesture area: 32 units.
    const SwipeCase cases[] = {
        {"right at the threshold", {32, 0}, kDrift},
        {"right just past it", {32.5f, 0}, cpv(500, 0)},
        {"left just past it", {-32.5f, 0}, cpv(-500, 0)},
        {"up at the threshold", {0, 32}, kDrift},
        {"up just past it", {0, 32.5f}, cpv(0, 500)},
        {"down past it", {0, -40}, cpv(0, -500)},
        {"down at the threshold", {0, -32}, kDrift},
        {"left at the threshold", {-32, 0}, kDrift},
        {"left and down alike: horizontal wins", {-40, -40}, cpv(-500, 0)},
        {"right and up alike: horizontal wins", {40, 40}, cpv(500, 0)},
    };
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In the middle of the field: a swipe only steers.
        placeRunner(tern::Vec2(320, 600), kDrift);
        swipe(c.delta);
        const cpVect v = runnerVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-6);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-6);
        EXPECT_FALSE(cutArmed());
    }
}

TEST_F(PlayfieldTest, OneSwipePerTouch) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(320, 600), cpv(0, -500));
    const tern::Vec2 from(320, 600);
    tern::TestDriver::touchBegan(from);
    tern::TestDriver::touchMoved(from + tern::Vec2(40, 0));
    tern::TestDriver::runFrames(1);
    ASSERT_EQ(runnerVelocity().x, 500);
    // The finger stays down and moves on, far up: no second swipe.
    tern::TestDriver::touchMoved(from + tern::Vec2(40, 200));
    tern::TestDriver::runFrames(2);
    EXPECT_EQ(runnerVelocity().x, 500);
    EXPECT_EQ(runnerVelocity().y, 0);
    tern::TestDriver::touchEnded(from + tern::Vec2(40, 200));
    // A fresh touch swipes again.
    swipe(tern::Vec2(0, 40));
    EXPECT_EQ(runnerVelocity().y, 500);
}

TEST_F(PlayfieldTest, EdgeMarginRefusesTurnsTowardANearEdge) {
    startLevel(1);
    parkBalls(tern::Vec2(320, 600));
    const float w = 640, h = tern::Director::getInstance()->getVisibleSize().height;
    struct Case {
        const char* name;
        tern::Vec2 at;
        Direction code;
        cpVect velocity;  // kDrift: refused
        float heading;
    };
    // The margin is 16; the drift moves the runner 0.1 toward the top right in the frame.
    const Case cases[] = {
        {"right, 15.5 from the edge", {w - 15.5f, 500}, Direction::Right, kDrift, 0},
        {"right, 17 from the edge", {w - 17, 500}, Direction::Right, cpv(500, 0), 90},
        {"left, 15.5 from the edge", {15.5f, 500}, Direction::Left, kDrift, 0},
        {"left, 17 from the edge", {17, 500}, Direction::Left, cpv(-500, 0), -90},
        {"up, 15.5 from the edge", {300, h - 15.5f}, Direction::Up, kDrift, 0},
        {"up, 17 from the edge", {300, h - 17}, Direction::Up, cpv(0, 500), 0},
        {"down, 15.5 from the edge", {300, 15.5f}, Direction::Down, kDrift, 0},
        {"down, 17 from the edge", {300, 17}, Direction::Down, cpv(0, -500), 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeRunner(c.at, kDrift);
        PlayfieldTestAccess::runner(*layer)->setRotation(45);
        swipeToward(c.code);
        EXPECT_NEAR(runnerVelocity().x, c.velocity.x, 1e-9);
        EXPECT_NEAR(runnerVelocity().y, c.velocity.y, 1e-9);
        EXPECT_FLOAT_EQ(runnerHeading(), c.velocity.x == kDrift.x ? 45 : c.heading);
    }
    // A code that is no direction (a key or a replay could send one) is ignored.
    placeRunner(tern::Vec2(300, 500), kDrift);
    layer->didSwipe(static_cast<Direction>(3));
    EXPECT_EQ(runnerVelocity().x, kDrift.x);
    EXPECT_EQ(runnerVelocity().y, kDrift.y);
}

TEST_F(PlayfieldTest, ReversalIsAllowedBeforeACutButNotAlongTheAxisWhileCutting) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(320, 600), cpv(500, 0));
    swipeToward(Direction::Left);
    EXPECT_EQ(runnerVelocity().x, -500);

    // Cutting upwards: down and up are refused, a quarter turn lays one leg.
    layPath({{{320, 500}, Direction::Up}}, {320, 600}, cpv(0, 500));
    swipeToward(Direction::Down);
    swipeToward(Direction::Up);
    EXPECT_EQ(runnerVelocity().y, 500);
    EXPECT_EQ(pathCorners().size(), 1u);
    EXPECT_TRUE(legs().empty());
    swipeToward(Direction::Left);
    EXPECT_EQ(runnerVelocity().x, -500);
    ASSERT_EQ(pathCorners().size(), 2u);
    EXPECT_EQ(pathCorners()[1].x, 320);
    EXPECT_EQ(legs().size(), 1u);
    EXPECT_FALSE(cutArmed());
    // Now along the horizontal axis: right is refused, up turns again.
    swipeToward(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, -500);
    swipeToward(Direction::Up);
    EXPECT_EQ(runnerVelocity().y, 500);
    EXPECT_EQ(legs().size(), 2u);
}

TEST_F(PlayfieldTest, EndedLevelIgnoresSwipesAndKeys) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(320, 600), cpv(0, -500));
    layer->processStopGame(nullptr);
    ASSERT_TRUE(levelOver());
    swipeToward(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, 0);
    // A key reaches the steering without the frame update.
    layer->didSwipe(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, 0);
    EXPECT_EQ(runnerVelocity().y, -500);
    EXPECT_FLOAT_EQ(runnerHeading(), 0);
}

TEST_F(PlayfieldTest, ArmedCutBeginsOnceTheRunnerIsInsideTheField) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    const unsigned swipes = plays("swipe2.wav");
    // Below the field (its bottom edge is at y 32), still.
    placeRunner(tern::Vec2(200, 14), cpvzero);
    swipeToward(Direction::Up);
    ASSERT_TRUE(cutArmed());
    EXPECT_FALSE(cutInProgress());
    EXPECT_EQ(plays("swipe2.wav"), swipes) << "arming is silent";

    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 10));
    ASSERT_EQ(pathCorners().size(), 1u);
    EXPECT_FALSE(cutArmed());
    // The first point is the arming point moved back 1 against the direction.
    EXPECT_EQ(pathCorners()[0], tern::Vec2(200, 13));
    EXPECT_GE(runnerAt().y, 14 + 24);
    EXPECT_EQ(plays("swipe2.wav"), swipes + 1);
    EXPECT_TRUE(sparklesOn());

    // The live leg runs from 30 past the first point (in the arming direction) to the runner.
    tern::TestDriver::runFrames(1);
    EXPECT_TRUE(pathIsDrawn());
    const auto [from, to] = liveLeg();
    EXPECT_FLOAT_EQ(from.x, 200);
    EXPECT_FLOAT_EQ(from.y, 43);
    EXPECT_NEAR(to.y, runnerAt().y, 9);
}

TEST_F(PlayfieldTest, ArmedCutBeginsOnlyAfterTwentyFourOfTravel) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    // Just left of the field, heading up beside it: a side probe is in the field at once, but
    // the cut waits for 24 of travel.
    placeRunner(tern::Vec2(20, 300), cpvzero);
    swipeToward(Direction::Up);
    ASSERT_TRUE(cutArmed());
    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 10));
    EXPECT_GE(runnerAt().y, 300 + 24);
    EXPECT_LT(runnerAt().y, 300 + 24 + 500.f / 60);
    EXPECT_EQ(pathCorners()[0], tern::Vec2(20, 299));
}

TEST_F(PlayfieldTest, ArmedCutLapsesAlongTheBorder) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    // Sliding right below the field: the side probes (y 14 +- 14) never reach y 32.
    placeRunner(tern::Vec2(200, 14), cpvzero);
    swipeToward(Direction::Right);
    ASSERT_TRUE(cutArmed());
    tern::TestDriver::runFrames(8);
    EXPECT_FALSE(cutArmed());
    EXPECT_FALSE(cutInProgress());
    EXPECT_FALSE(pathIsDrawn());
    EXPECT_FALSE(sparklesOn());
}

TEST_F(PlayfieldTest, SwipeInsideTheFieldOnlySteers) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(300, 300), cpvzero);
    swipeToward(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, 500);
    EXPECT_FALSE(cutArmed());
    tern::TestDriver::runFrames(10);
    EXPECT_FALSE(cutInProgress());
    EXPECT_FALSE(sparklesOn());
}

TEST_F(PlayfieldTest, FirstSwipeFadesTheGuideEvenWhenRefused) {
    tern::UserDefault::getInstance()->setBoolForKey("runatfirsttime", true);
    GameManager::getInstance()->loadConfig();
    startLevel(1);
    tern::Node* guide = layer->getChildByTag(PlayfieldTag::FirstRunGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getOpacity(), 255);
    EXPECT_FALSE(GameManager::getInstance()->gameFirstRun());
    EXPECT_FALSE(tern::UserDefault::getInstance()->getBoolForKey("runatfirsttime", true)) << "saved at once";
    placeRunner(tern::Vec2(627, 500), cpvzero);
    swipeToward(Direction::Right);  // refused: too near the right edge
    EXPECT_EQ(runnerVelocity().x, 0);
    tern::TestDriver::runFrames(30);
    EXPECT_EQ(guide->getOpacity(), 0);
}
