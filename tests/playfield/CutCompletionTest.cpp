// A completed cut: the band comes out of the field, empty pieces fly away, the border follows.
#include <cmath>

#include "PlayfieldFixture.h"

namespace {

float startingArea() { return 576 * (std::trunc(tern::Director::getInstance()->getVisibleSize().height) - 64); }

}  // namespace

TEST_F(PlayfieldTest, CutClosingOffAnEmptyCornerRemovesIt) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    const unsigned slides = plays("slide.wav");
    // From the left border line right along y 200, then down to the bottom wall.
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    reachBorder();

    ASSERT_EQ(piecesFlyingAway(), 1);
    EXPECT_FLOAT_EQ(flyingPieceArea(0), 148 * 148);  // x 32..180, y 32..180
    EXPECT_TRUE(flyingPieceCovers(0, {100, 100}));
    // Away from the old field's centre, snapped to the axis: straight down, 60 long.
    EXPECT_EQ(flyingPieceHeading(0), tern::Vec2(0, -60));
    EXPECT_EQ(flyingPiecesColour().a, 1.0f);
    EXPECT_EQ(flyingPiecesColour().r, 0.0f);
    EXPECT_EQ(plays("slide.wav"), slides + 1);

    // Cleared: the corner and the band inside the field (x 32..220 by 40, and x 180..220 from
    // y 32 to 180).
    ASSERT_EQ(fieldPieces(), 1);
    EXPECT_FALSE(fieldCovers({100, 100}));
    EXPECT_FALSE(fieldCovers({200, 100}));
    EXPECT_TRUE(fieldCovers({230, 100}));
    const float cleared = (148 * 148 + 188 * 40 + 40 * 148) * 100.f / startingArea();
    EXPECT_NEAR(clearedPercent(), cleared, 1e-3);
    EXPECT_EQ(scoreText(), scoreFor(clearedPercent()));
    EXPECT_EQ(fieldPiecesDrawn(), 1u);
    // The rest is an L of six edges, so six border lines.
    EXPECT_EQ(borderLineCount(), 6u);
    EXPECT_FALSE(cutInProgress());

    // The piece slides and fades over 20 drawn frames, then it is gone.
    tern::TestDriver::runFrames(1);
    EXPECT_FLOAT_EQ(flyingPiecesOpacity(), 0.95f);
    tern::TestDriver::runFrames(19);
    EXPECT_EQ(piecesFlyingAway(), 1);
    tern::TestDriver::runFrames(1);
    EXPECT_EQ(piecesFlyingAway(), 0);
}

TEST_F(PlayfieldTest, StraightCutWithABallOnEachSideRemovesNothing) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1050));
    ballOfKind(BodyKind::Ball)->setPosition(tern::Vec2(150, 500));
    const unsigned slides = plays("slide.wav");
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    layPath({{{320, 11}, Direction::Up}}, {320, h - 12});
    reachBorder();

    EXPECT_EQ(piecesFlyingAway(), 0);
    EXPECT_EQ(plays("slide.wav"), slides);
    ASSERT_EQ(fieldPieces(), 2);
    EXPECT_FLOAT_EQ(fieldPieceAreaAt({150, 500}), 268 * (h - 64));
    EXPECT_FLOAT_EQ(fieldPieceAreaAt({560, 1050}), 268 * (h - 64));
    // The band of 40 is gone from the field, and the score says so.
    EXPECT_FALSE(fieldCovers({320, 500}));
    EXPECT_EQ(scoreText(), scoreFor(40 * 100.f / 576));
    EXPECT_EQ(fieldPiecesDrawn(), 2u);
    EXPECT_EQ(borderLineCount(), 8u);
}

TEST_F(PlayfieldTest, KindThirtyTwoBallDoesNotSaveItsPiece) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    ballOfKind(BodyKind::GhostBall)->setPosition(tern::Vec2(100, 100));
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    reachBorder();
    EXPECT_EQ(piecesFlyingAway(), 1);
    EXPECT_FALSE(fieldCovers({100, 100}));

    // A kind-2 ball in the next corner keeps it: nothing more flies away.
    ballOfKind(BodyKind::Ball)->setPosition(tern::Vec2(300, 100));
    layPath({{{11, 400}, Direction::Right}, {{400, 400}, Direction::Down}}, {400, 12});
    reachBorder();
    EXPECT_EQ(piecesFlyingAway(), 1);
    EXPECT_EQ(fieldPieces(), 2);
    EXPECT_TRUE(fieldCovers({300, 100}));
}

TEST_F(PlayfieldTest, BorderTouchWithoutACutChangesNothing) {
    startLevel(1);
    layer->restructBorderLine();
    const auto before = borderSegments();
    const float area = fieldArea();
    const std::string score = scoreText();
    const unsigned slides = plays("slide.wav");
    reachBorder();
    EXPECT_EQ(borderSegments(), before);
    EXPECT_EQ(fieldArea(), area);
    EXPECT_EQ(scoreText(), score);
    EXPECT_EQ(plays("slide.wav"), slides);
    EXPECT_FALSE(levelOver());
}

TEST_F(PlayfieldTest, CutDrivenByPhysicsEndsAtTheBorderLine) {
    startLevel(1);
    parkBalls(tern::Vec2(500, 900));
    // Up from below the field and on to the top wall: one leg across the whole field.
    placeRunner(tern::Vec2(200, 14));
    swipeToward(Direction::Up);
    ASSERT_TRUE(runUntil([&] { return cutInProgress(); }, 10));
    EXPECT_TRUE(sparklesOn());
    ASSERT_TRUE(runUntil([&] { return piecesFlyingAway() > 0; }, 200));
    EXPECT_FALSE(sparklesOn());
    EXPECT_EQ(runnerVelocity().y, 0);
    ASSERT_EQ(piecesFlyingAway(), 1);
    EXPECT_EQ(flyingPieceHeading(0), tern::Vec2(-60, 0));
    EXPECT_EQ(fieldPieces(), 1);
    EXPECT_EQ(borderLineCount(), 4u);
    EXPECT_TRUE(legs().empty());
    EXPECT_FALSE(cutInProgress());
}

TEST_F(PlayfieldTest, CutReachingTheBorderAfterTheLevelWasLostLeavesThePath) {
    startLevel(1);
    parkBalls(tern::Vec2(400, 700));
    layPath({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
    // A ball touched the path earlier in the same step.
    layer->processStopGame(ballOfKind(BodyKind::Ball));
    const float area = fieldArea();
    reachBorder();
    EXPECT_EQ(fieldArea(), area);
    EXPECT_EQ(piecesFlyingAway(), 0);
    EXPECT_EQ(pathCorners().size(), 2u);
    ASSERT_NE(resultOverlay(), nullptr);
    EXPECT_FALSE(resultOverlay()->getIsWin());
    EXPECT_EQ(scoreText(), "0.0");
}

// Cuts whose band edges lie on earlier notches, played on the layer: every piece is judged on
// its own, so a ball in one piece never keeps an empty piece that only touches it along a line.
TEST_F(PlayfieldTest, PiecesSeparatedAlongANotchAreKeptOrRemovedEachOnItsOwn) {
    struct Step {
        tern::Vec2 start;
        Direction direction;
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
         {{140, 731}, Direction::Down, {140, 695.5f}},
         {{633, 670.5f}, Direction::Left, {-33, 670.5f}},
         {{300, 300}, {100, 720}},
         {368.f * 519.5f, 34.f * 40.5f},
         {294.f * 40.5f}},
        // The first band makes a notch x 100..140 down to y 120; the second ends flush with its
        // far side. The piece above the band has no ball and goes as a plain rectangle.
        {"band ending at a notch's far side",
         {{0, 0}, {200, 0}, {200, 200}, {0, 200}},
         {{120, 220}, Direction::Down, {120, 125}},
         {{-20, 100}, Direction::Right, {135, 100}},
         {{170, 40}},
         {200.f * 200.f - 100.f * 80.f - 40.f * 80.f - 140.f * 40.f},
         {100.f * 80.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startLevel(1);
        // Measured against this field, so that neither cut wins the level.
        float area = 0;
        for (size_t i = 0, j = c.field.size() - 1; i < c.field.size(); j = i++)
            area += (c.field[j].x + c.field[i].x) * (c.field[j].y - c.field[i].y) / 2;
        setField(c.field, std::fabs(area));
        parkBalls(c.balls[0]);
        for (size_t b = 1; b < c.balls.size(); ++b) layer->addNormalObjectToPos(c.balls[b]);
        for (const Step& step : {c.first, c.second}) {
            layPath({{step.start, step.direction}}, step.runnerAt);
            reachBorder();
        }
        ASSERT_FALSE(levelOver());
        ASSERT_EQ(fieldPieces(), static_cast<int>(c.keptAreas.size()));
        for (size_t k = 0; k < c.keptAreas.size(); ++k)
            EXPECT_FLOAT_EQ(fieldPieceAreaAt(c.balls[k]), c.keptAreas[k]) << "the piece of ball " << k;
        ASSERT_EQ(piecesFlyingAway(), static_cast<int>(c.removedAreas.size()));
        for (size_t k = 0; k < c.removedAreas.size(); ++k) {
            const int i = static_cast<int>(k);
            EXPECT_EQ(flyingPieceCorners(i), 4) << "a removed piece is a plain rectangle";
            EXPECT_FLOAT_EQ(flyingPieceArea(i), c.removedAreas[k]);
        }
        tern::TestDriver::reset();
    }
}
