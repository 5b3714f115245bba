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
        EXPECT_FALSE(layer->cutStartPending);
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
        tern::Vec2 at;
        int code;
    };
    const Case refused[] = {{{w - 10, 500}, Direction::Right},
                            {{10, 500}, Direction::Left},
                            {{300, h - 10}, Direction::Up},
                            {{300, 10}, Direction::Down}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.code);
        placeRunner(c.at, cpv(7, 7));
        layer->didSwipe(c.code);
        EXPECT_EQ(runnerVelocity().x, 7);
        EXPECT_EQ(runnerVelocity().y, 7);
    }
    // 20 from the edge is far enough.
    placeRunner(tern::Vec2(w - 20, 500), cpv(7, 7));
    layer->didSwipe(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, 500);
    EXPECT_FLOAT_EQ(layer->runner->getRotation(), 90);
    layer->didSwipe(Direction::Right | Direction::Left);  // no direction at all
    EXPECT_EQ(runnerVelocity().x, 500);
}

TEST_F(PlayfieldTest, ReversalIsAllowedBeforeACutButNotAlongTheAxisWhileCutting) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(320, 600), cpv(500, 0));
    layer->didSwipe(Direction::Right);
    layer->didSwipe(Direction::Left);
    EXPECT_EQ(runnerVelocity().x, -500);

    // Cutting upwards: down and up are refused, a quarter turn lays one leg.
    layPath({{{320, 500}, Direction::Up}}, {320, 600}, cpv(0, 500));
    layer->didSwipe(Direction::Down);
    layer->didSwipe(Direction::Up);
    EXPECT_EQ(runnerVelocity().y, 500);
    EXPECT_EQ(layer->pathPoints->count(), 1u);
    EXPECT_EQ(layer->pathSegmentCount, 0);
    layer->didSwipe(Direction::Left);
    EXPECT_EQ(runnerVelocity().x, -500);
    EXPECT_EQ(layer->pathPoints->count(), 2u);
    EXPECT_EQ(layer->pathDirections->count(), 2u);
    EXPECT_EQ(layer->pathSegmentCount, 1);
    EXPECT_FALSE(layer->cutStartPending);
}

TEST_F(PlayfieldTest, StoppedGameIgnoresSwipes) {
    startLevel(1);
    placeRunner(tern::Vec2(320, 600), cpv(0, -500));
    layer->gameOver = true;
    layer->didSwipe(Direction::Right);
    EXPECT_EQ(runnerVelocity().x, 0);
}

TEST_F(PlayfieldTest, ArmedCutBeginsOnceTheRunnerIsInsideTheField) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    const unsigned swipes = plays("swipe2.wav");
    // Below the field (its bottom edge is at y 32), moving up.
    placeRunner(tern::Vec2(200, 14), cpvzero);
    layer->didSwipe(Direction::Up);
    ASSERT_TRUE(layer->cutStartPending);
    EXPECT_EQ(layer->cutDirection, Direction::Up);
    EXPECT_EQ(layer->cutStartPoint, tern::Vec2(200, 14));
    EXPECT_EQ(layer->pathPoints->count(), 0u);

    for (int frame = 0; frame < 10 && layer->pathPoints->count() == 0; ++frame) tern::TestDriver::runFrames(1);
    ASSERT_EQ(layer->pathPoints->count(), 1u);
    EXPECT_FALSE(layer->cutStartPending);
    // The first point is the arming point moved back 1 against the direction.
    EXPECT_EQ(layer->pathPoints->getControlPointAtIndex(0), tern::Vec2(200, 13));
    EXPECT_GE(layer->runner->getPositionY(), 14 + 24);
    EXPECT_EQ(plays("swipe2.wav"), swipes + 1);
    EXPECT_TRUE(layer->cutParticles->isVisible());
    EXPECT_TRUE(layer->cutParticles->isActive());

    // The live segment runs from 30 past the first point to the runner.
    tern::TestDriver::runFrames(1);
    EXPECT_TRUE(layer->pathFillNode->isVisible());
    const cpVect a = cpSegmentShapeGetA(layer->livePathSegment);
    EXPECT_FLOAT_EQ(a.x, 200);
    EXPECT_FLOAT_EQ(a.y, 43);
    EXPECT_NEAR(cpSegmentShapeGetB(layer->livePathSegment).y, layer->runner->getPositionY(), 9);
}

TEST_F(PlayfieldTest, ArmedCutLapsesAlongTheBorder) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    // Sliding right below the field: the side probes (y 14 +- 14) never reach y 32.
    placeRunner(tern::Vec2(200, 14), cpvzero);
    layer->didSwipe(Direction::Right);
    ASSERT_TRUE(layer->cutStartPending);
    tern::TestDriver::runFrames(8);
    EXPECT_FALSE(layer->cutStartPending);
    EXPECT_EQ(layer->pathPoints->count(), 0u);
    EXPECT_FALSE(layer->pathFillNode->isVisible());
}

TEST_F(PlayfieldTest, SwipeInsideTheFieldOnlySteers) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(300, 300), cpvzero);
    layer->didSwipe(Direction::Right);
    EXPECT_FALSE(layer->cutStartPending);
    tern::TestDriver::runFrames(10);
    EXPECT_EQ(layer->pathPoints->count(), 0u);
}

TEST_F(PlayfieldTest, FirstSwipeFadesTheGuideEvenWhenRefused) {
    tern::UserDefault::getInstance()->setBoolForKey("runatfirsttime", true);
    GameManager::getInstance()->loadConfig();
    startLevel(1);
    ASSERT_TRUE(layer->guideShown);
    tern::Node* guide = layer->getChildByTag(PlayfieldTag::FirstRunGuide);
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(GameManager::getInstance()->gameFirstRun());
    placeRunner(tern::Vec2(630, 500), cpvzero);
    layer->didSwipe(Direction::Right);  // refused: too near the right edge
    EXPECT_EQ(runnerVelocity().x, 0);
    EXPECT_FALSE(layer->guideShown);
    tern::TestDriver::runFrames(30);
    EXPECT_EQ(guide->getOpacity(), 0);
}
