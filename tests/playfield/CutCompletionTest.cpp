// A completed cut: the band comes out of the field, empty pieces fly away, the border follows.
#include "PlayfieldFixture.h"

namespace {

/// Lays a path on the layer as the frame update and the swipes would have: the points, the
/// direction of each leg, and the runner where the cut ends.
void layPath(MainGameLayer* layer, std::initializer_list<std::pair<tern::Vec2, int>> legs, tern::Vec2 runnerAt) {
    for (const auto& [point, code] : legs) {
        layer->pathPoints->addControlPoint(point);
        layer->pathDirections->addObject(tern::Integer::create(code));
    }
    layer->runner->setPosition(runnerAt);
}

}  // namespace

TEST_F(PlayfieldTest, CutClosingOffAnEmptyCornerRemovesIt) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    const unsigned slides = plays("slide.wav");
    // From the left border line right along y 200, then down to the bottom wall.
    layPath(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    layer->processCuttingRect(nullptr);

    ASSERT_EQ(layer->removedSet->count(), 1);
    const std::unique_ptr<GPCPolygon> corner(layer->removedSet->polygonAtIndex(0));
    EXPECT_FLOAT_EQ(corner->area(), 148 * 148);  // x 32..180, y 32..180
    EXPECT_TRUE(corner->containtPosition({100, 100}));
    // Away from the old field's centre, snapped to the axis: straight down, 60 long.
    EXPECT_EQ(layer->removedSet->removalVectorAtIndex(0), tern::Vec2(0, -60));
    EXPECT_EQ(layer->removalColor.a, 1.0f);
    EXPECT_EQ(layer->removalColor.r, 0.0f);
    EXPECT_EQ(plays("slide.wav"), slides + 1);

    ASSERT_EQ(layer->fieldSet->count(), 1);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%.1f", 100 - layer->leftPercent());
    EXPECT_EQ(scoreText(), expected);
    EXPECT_NE(scoreText(), "0.0");
    EXPECT_EQ(layer->fillNodes->count(), 1u);
    // The rest is an L of six edges, so six border lines.
    EXPECT_EQ(layer->borderLines->count(), 6u);
    EXPECT_EQ(layer->pathPoints->count(), 0u);
    EXPECT_EQ(layer->pathDirections->count(), 0u);
    EXPECT_FALSE(layer->cutParticles->isActive());

    // The piece slides and fades over 20 drawn frames, then the set is emptied.
    tern::TestDriver::runFrames(1);
    EXPECT_FLOAT_EQ(layer->removalColor.a, 0.95f);
    tern::TestDriver::runFrames(19);
    EXPECT_EQ(layer->removedSet->count(), 1);
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(layer->removedSet->count(), 0);
}

TEST_F(PlayfieldTest, StraightCutWithABallOnEachSideRemovesNothing) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    tern::PhysicsSprite* normal = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    normal->setPosition(tern::Vec2(150, 500));
    const unsigned slides = plays("slide.wav");
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    layPath(layer, {{{320, 11}, Direction::Up}}, {320, h - 12});
    layer->processCuttingRect(nullptr);

    EXPECT_EQ(layer->removedSet->count(), 0);
    EXPECT_EQ(plays("slide.wav"), slides);
    ASSERT_EQ(layer->fieldSet->count(), 2);
    // The band of 40 is gone from the field.
    const float bandArea = 40 * (h - 64);
    EXPECT_NEAR(layer->fieldSet->area(), layer->initialFieldArea - bandArea, 1);
    EXPECT_EQ(layer->fillNodes->count(), 2u);
    EXPECT_EQ(layer->borderLines->count(), 8u);
    EXPECT_NE(scoreText(), "0.0");
}

TEST_F(PlayfieldTest, KindThirtyTwoBallDoesNotSaveItsPiece) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    tern::PhysicsSprite* ghost = static_cast<tern::PhysicsSprite*>(layer->monsters->objectAtIndex(0));
    ASSERT_EQ(MainGameLayer::bodyKind(ghost->getCPBody()), BodyKind::GhostBall);
    ghost->setPosition(tern::Vec2(100, 100));
    layPath(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(layer->removedSet->count(), 1);

    // A kind-2 ball in the same corner keeps it.
    layer->removedSet->clearAll();
    tern::PhysicsSprite* keeper = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    keeper->setPosition(tern::Vec2(300, 100));
    layPath(layer, {{{11, 400}, Direction::Right}, {{400, 400}, Direction::Down}}, {400, 12});
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(layer->removedSet->count(), 0);
    EXPECT_EQ(layer->fieldSet->count(), 2);
}

TEST_F(PlayfieldTest, BorderTouchWithoutACutChangesNothing) {
    startLevel(1);
    layer->restructBorderLine();
    const auto before = borderSegments();
    const float area = layer->fieldSet->area();
    const std::string score = scoreText();
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(borderSegments(), before);
    EXPECT_EQ(layer->fieldSet->area(), area);
    EXPECT_EQ(scoreText(), score);
}

TEST_F(PlayfieldTest, CutDrivenByPhysicsEndsAtTheBorderLine) {
    startLevel(1);
    parkBalls(tern::Vec2(500, 900));
    // Up from below the field and on to the top wall: one leg across the whole field.
    placeRunner(tern::Vec2(200, 14));
    layer->didSwipe(Direction::Up);
    for (int frame = 0; frame < 200 && layer->removedSet->count() == 0; ++frame) tern::TestDriver::runFrames(1);
    EXPECT_EQ(runnerVelocity().y, 0);
    ASSERT_EQ(layer->removedSet->count(), 1);
    EXPECT_EQ(layer->removedSet->removalVectorAtIndex(0), tern::Vec2(-60, 0));
    EXPECT_EQ(layer->fieldSet->count(), 1);
    EXPECT_EQ(layer->borderLines->count(), 4u);
    EXPECT_EQ(layer->pathSegmentCount, 0);
}

TEST_F(PlayfieldTest, CutReachingTheBorderAfterTheLevelWasLostLeavesThePath) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    layPath(layer, {{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    // A ball touched the path earlier in the same step.
    layer->processStopGame(static_cast<tern::Sprite*>(layer->balls->objectAtIndex(0)));
    const float area = layer->fieldSet->area();
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(layer->fieldSet->area(), area);
    EXPECT_EQ(layer->removedSet->count(), 0);
    EXPECT_EQ(layer->pathPoints->count(), 2u);
    EXPECT_FALSE(layer->levelWon);
}
