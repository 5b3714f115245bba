// The body-kind filter and the contact call-backs, on the playfield's own space.
#include "PlayfieldFixture.h"

namespace {

int beginCount = 0;

cpBool countBegin(cpArbiter*, cpSpace*, cpDataPointer) {
    ++beginCount;
    return cpTrue;
}

void stepSeconds(cpSpace* space, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 120) cpSpaceStep(space, 1.0 / 120);
}

}  // namespace

class KindFilterTest : public PlayfieldTest {
protected:
    void SetUp() override {
        PlayfieldTest::SetUp();
        startLevel(1);
        // Out of the way: the test bodies meet around (300, 600).
        parkBalls(tern::Vec2(560, 1050));
        placeRunner(tern::Vec2(80, 1050));
        // Let the parked balls' own contacts begin before counting.
        stepSeconds(PlayfieldTestAccess::space(*layer), 0.05);
        beginCount = 0;
        cpSpaceAddDefaultCollisionHandler(PlayfieldTestAccess::space(*layer))->beginFunc = countBegin;
    }

    /// A free body of the given kind: a ball's circle, or the runner's small one for the runner's kind.
    cpBody* addBody(BodyKind kind, cpVect at, cpVect velocity) {
        cpBody* body = cpSpaceAddBody(PlayfieldTestAccess::space(*layer), cpBodyNew(1, 1));
        cpBodySetPosition(body, at);
        cpBodySetVelocity(body, velocity);
        layer->setBodyKind(body, kind, nullptr);
        const bool runnerLike = kind == BodyKind::Runner;
        cpShape* shape =
            cpSpaceAddShape(PlayfieldTestAccess::space(*layer), cpCircleShapeNew(body, runnerLike ? 1 : 24, cpvzero));
        cpShapeSetCollisionType(shape, runnerLike ? CollisionType::Runner : CollisionType::Ball);
        cpShapeSetElasticity(shape, 1);
        cpShapeSetFriction(shape, 1);
        shapes_.push_back(shape);
        return body;
    }

    void removeBody(cpBody* body) {
        for (auto it = shapes_.begin(); it != shapes_.end();) {
            if (cpShapeGetBody(*it) == body) {
                cpSpaceRemoveShape(PlayfieldTestAccess::space(*layer), *it);
                cpShapeFree(*it);
                it = shapes_.erase(it);
            } else {
                ++it;
            }
        }
        cpSpaceRemoveBody(PlayfieldTestAccess::space(*layer), body);
        cpBodyFree(body);
    }

private:
    std::vector<cpShape*> shapes_;
};

TEST_F(KindFilterTest, BodiesBounceOrPassByKind) {
    struct Case {
        BodyKind mover, still;
        bool bounce;
    };
    const Case cases[] = {
        {BodyKind::Runner, BodyKind::Ball, false},         {BodyKind::Runner, BodyKind::HeavyBall, false},
        {BodyKind::Runner, BodyKind::GhostBall, false},    {BodyKind::Ball, BodyKind::Ball, false},
        {BodyKind::Ball, BodyKind::HeavyBall, true},       {BodyKind::HeavyBall, BodyKind::Ball, true},
        {BodyKind::Ball, BodyKind::GhostBall, false},      {BodyKind::HeavyBall, BodyKind::HeavyBall, true},
        {BodyKind::HeavyBall, BodyKind::GhostBall, false}, {BodyKind::GhostBall, BodyKind::GhostBall, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mover << " meets " << c.still);
        beginCount = 0;
        cpBody* mover = addBody(c.mover, cpv(230, 600), cpv(300, 0));
        cpBody* still = addBody(c.still, cpv(300, 600), cpvzero);
        stepSeconds(PlayfieldTestAccess::space(*layer), 0.25);
        const bool bounced = cpBodyGetVelocity(still).x > 100;
        EXPECT_EQ(bounced, c.bounce);
        if (!c.bounce) {
            EXPECT_NEAR(cpBodyGetVelocity(mover).x, 300, 1e-6);
        }
        // Detected either way: the begin call-back ran once.
        EXPECT_EQ(beginCount, 1);
        removeBody(mover);
        removeBody(still);
    }
}

TEST_F(KindFilterTest, BallsAgainstBorderLinesAndFrameWalls) {
    // A border line across the test area, and the left frame wall (its face at x 11).
    cpShape* line = layer->makeSegmentFromTwoPoints(tern::Vec2(300, 400), tern::Vec2(300, 800));
    struct Case {
        BodyKind kind;
        cpVect from, velocity;
        bool bounce;
    };
    const Case cases[] = {
        {BodyKind::Ball, cpv(240, 600), cpv(300, 0), true},
        {BodyKind::HeavyBall, cpv(240, 600), cpv(300, 0), true},
        {BodyKind::GhostBall, cpv(240, 600), cpv(300, 0), false},
        {BodyKind::Ball, cpv(60, 300), cpv(-300, 0), true},
        {BodyKind::GhostBall, cpv(60, 300), cpv(-300, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        beginCount = 0;
        cpBody* ball = addBody(c.kind, c.from, c.velocity);
        stepSeconds(PlayfieldTestAccess::space(*layer), 0.25);
        const bool reversed = cpBodyGetVelocity(ball).x * c.velocity.x < 0;
        EXPECT_EQ(reversed, c.bounce);
        EXPECT_EQ(beginCount, 1);
        removeBody(ball);
    }
    EXPECT_FALSE(levelOver());
    EXPECT_EQ(cpShapeGetCollisionType(line), CollisionType::Border);
}

TEST_F(KindFilterTest, BallThroughThePathLosesEvenWhenItPassesThrough) {
    // A leg of a cut in progress, and a kind-32 ball heading into it.
    beginCutAt(300);
    cutAlong({{{300, 800}, Direction::Right}});
    placeRunner(tern::Vec2(500, 800));
    tern::PhysicsSprite* ball = ballOfKind(BodyKind::GhostBall);
    ball->setPosition(tern::Vec2(240, 600));
    cpBodySetVelocity(ball->getCPBody(), cpv(300, 0));
    stepSeconds(PlayfieldTestAccess::space(*layer), 0.25);
    EXPECT_TRUE(levelOver());
    // The culprit stopped where it touched.
    EXPECT_EQ(cpBodyGetVelocity(ball->getCPBody()).x, 0);
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_FALSE(resultOverlay()->getIsWin());
}

TEST_F(PlayfieldTest, RunnerStopsAtAFrameWallWithNothingElseHappening) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    placeRunner(tern::Vec2(300, 300), cpv(0, -500));
    const float areaBefore = fieldArea();
    const unsigned slides = plays("slide.wav"), fails = plays("fail.wav");
    tern::TestDriver::runFrames(60);
    EXPECT_EQ(runnerVelocity().y, 0);
    EXPECT_NEAR(runnerAt().y, 12, 9);
    EXPECT_EQ(fieldArea(), areaBefore);
    EXPECT_EQ(scoreText(), "0.0");
    EXPECT_EQ(borderLineCount(), 0u);
    EXPECT_FALSE(cutInProgress());
    EXPECT_FALSE(levelOver());
    EXPECT_EQ(plays("slide.wav"), slides);
    EXPECT_EQ(plays("fail.wav"), fails);
}

TEST_F(PlayfieldTest, RunnerIntoItsOwnOlderLegLoses) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    // Up from the bottom, right, down, then left across the first leg.
    beginCutAt(200);
    cutAlong({{{200, 400}, Direction::Right}, {{300, 400}, Direction::Down}, {{300, 200}, Direction::Left}});
    const unsigned fails = plays("fail.wav");
    tern::TestDriver::runFrames(30);
    EXPECT_TRUE(levelOver());
    EXPECT_EQ(plays("fail.wav"), fails + 1);
    EXPECT_NEAR(runnerAt().x, 200, 10);
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_FALSE(resultOverlay()->getIsWin());
    // The runner is the culprit, shown at full size.
    tern::TestDriver::runFrames(10);
    EXPECT_FLOAT_EQ(layer->view().runner().getScale(), 1.0f);
    // The path stays as it was until the level is replayed.
    EXPECT_EQ(legs().size(), 3u);
}
