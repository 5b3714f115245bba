// A completed cut: the band comes out of the field, empty pieces fly away, the border follows.
#include <memory>

#include "PlayfieldFixture.h"

TEST_F(PlayfieldTest, CutClosingOffAnEmptyCornerRemovesIt) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    const unsigned slides = plays("slide.wav");
    // From the left border line right along y 200, then down to the bottom wall.
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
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
    layPath({{{320, 11}, Direction::Up}}, {320, h - 12});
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
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(layer->removedSet->count(), 1);

    // A kind-2 ball in the same corner keeps it.
    layer->removedSet->clearAll();
    tern::PhysicsSprite* keeper = static_cast<tern::PhysicsSprite*>(layer->balls->objectAtIndex(0));
    keeper->setPosition(tern::Vec2(300, 100));
    layPath({{{11, 400}, Direction::Right}, {{400, 400}, Direction::Down}}, {400, 12});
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
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    // A ball touched the path earlier in the same step.
    layer->processStopGame(static_cast<tern::Sprite*>(layer->balls->objectAtIndex(0)));
    const float area = layer->fieldSet->area();
    layer->processCuttingRect(nullptr);
    EXPECT_EQ(layer->fieldSet->area(), area);
    EXPECT_EQ(layer->removedSet->count(), 0);
    EXPECT_EQ(layer->pathPoints->count(), 2u);
    EXPECT_FALSE(layer->levelWon);
}

// Cuts whose band edges lie on earlier notches, played on the layer: every piece is judged on
// its own, so a ball in one piece never keeps an empty piece that only touches it along a line.
TEST_F(PlayfieldTest, PiecesSeparatedAlongANotchAreKeptOrRemovedEachOnItsOwn) {
    struct Step {
        tern::Vec2 start;
        int direction;
        tern::Vec2 runnerAt;  // the path's last point is 15 back from it
    };
    const struct {
        const char* name;
        std::vector<tern::Vec2> field;
        Step first, second;
        std::vector<tern::Vec2> balls;
        std::vector<float> keptAreas;  // one per kept piece, in the order of the balls
        std::vector<float> removedAreas;
    } cases[] = {
        // The first band makes a notch x 120..160 down to y 690.5; the second band's top edge
        // lies on that floor. Above the band are two pieces, and only the left one has a ball.
        {"bridge along a notch floor",
         {{86, 131}, {454, 131}, {454, 731}, {86, 731}},
         {{140, 731}, 8, {140, 695.5f}},
         {{633, 670.5f}, 2, {-33, 670.5f}},
         {{300, 300}, {100, 720}},
         {368.f * 519.5f, 34.f * 40.5f},
         {294.f * 40.5f}},
        // The first band makes a notch x 100..140 down to y 120; the second ends flush with its
        // far side. The piece above the band has no ball and goes as a plain rectangle.
        {"band ending at a notch's far side",
         {{0, 0}, {200, 0}, {200, 200}, {0, 200}},
         {{120, 220}, 8, {120, 125}},
         {{-20, 100}, 1, {135, 100}},
         {{170, 40}},
         {200.f * 200.f - 100.f * 80.f - 40.f * 80.f - 140.f * 40.f},
         {100.f * 80.f}},
    };
    for (const auto& c : cases) {
        startLevel(1);
        setField(c.field);
        // Measured against this field, so that neither cut wins the level.
        layer->initialFieldArea = layer->fieldSet->area();
        parkBalls(c.balls[0]);
        for (size_t b = 1; b < c.balls.size(); ++b) layer->addNormalObjectToPos(c.balls[b]);
        for (const Step& step : {c.first, c.second}) {
            layPath({{step.start, step.direction}}, step.runnerAt);
            layer->processCuttingRect(nullptr);
        }
        ASSERT_EQ(layer->fieldSet->count(), static_cast<int>(c.keptAreas.size())) << c.name;
        for (size_t k = 0; k < c.keptAreas.size(); ++k) {
            bool found = false;
            for (int i = 0; i < layer->fieldSet->count(); ++i) {
                std::unique_ptr<GPCPolygon> piece(layer->fieldSet->polygonAtIndex(i));
                if (!piece->containtPosition(c.balls[k])) continue;
                found = true;
                EXPECT_FLOAT_EQ(piece->area(), c.keptAreas[k]) << c.name;
            }
            EXPECT_TRUE(found) << c.name << ": no kept piece holds ball " << k;
        }
        ASSERT_EQ(layer->removedSet->count(), static_cast<int>(c.removedAreas.size())) << c.name;
        for (size_t k = 0; k < c.removedAreas.size(); ++k) {
            std::unique_ptr<GPCPolygon> piece(layer->removedSet->polygonAtIndex(static_cast<int>(k)));
            EXPECT_EQ(piece->count(), 4) << c.name << ": a removed piece is a plain rectangle";
            EXPECT_FLOAT_EQ(piece->area(), c.removedAreas[k]) << c.name;
        }
        tern::TestDriver::reset();
    }
}
