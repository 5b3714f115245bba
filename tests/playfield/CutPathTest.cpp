// The band a path cuts, the inside test, and the legs a cut lays at its turns.
#include "PlayfieldFixture.h"

namespace {

tern::PointArray* points(std::initializer_list<tern::Vec2> list) {
    tern::PointArray* out = tern::PointArray::create(list.size());
    for (const tern::Vec2& p : list) out->addControlPoint(p);
    return out;
}

tern::Array* codes(std::initializer_list<Direction> list) {
    tern::Array* out = tern::Array::create();
    for (Direction d : list) out->addObject(tern::Integer::create(code(d)));
    return out;
}

}  // namespace

TEST(CutPathGeometry, PaddingHelpersMoveAlongOneAxis) {
    struct Case {
        Direction code;
        tern::Vec2 added, subtracted;
    };
    const Case cases[] = {
        {Direction::Right, {25, 5}, {-15, 5}},       {Direction::Left, {-15, 5}, {25, 5}},
        {Direction::Up, {5, 25}, {5, -15}},          {Direction::Down, {5, -15}, {5, 25}},
        {static_cast<Direction>(3), {5, 5}, {5, 5}},  // not a direction: no move
        {Direction::None, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(code(c.code));
        EXPECT_EQ(MainGameLayer::validateAddPaddingPoint({5, 5}, c.code, 20), c.added);
        EXPECT_EQ(MainGameLayer::validateSubPaddingPoint({5, 5}, c.code, 20), c.subtracted);
    }
}

TEST(CutPathGeometry, RectangleAroundASegment) {
    tern::PointArray* r = MainGameLayer::makeRectFromStartPoint({10, 0}, {0, 0});
    const std::vector<tern::Vec2> expected = {{10, 20}, {10, -20}, {0, -20}, {0, 20}};
    EXPECT_EQ(r->getControlPoints(), expected);
    tern::PointArray* thin = MainGameLayer::makeRectFromTwoPointWithDelta({0, 0}, {0, 10}, 5);
    const std::vector<tern::Vec2> thinExpected = {{2.5f, 0}, {-2.5f, 0}, {-2.5f, 10}, {2.5f, 10}};
    EXPECT_EQ(thin->getControlPoints(), thinExpected);
}

TEST(CutPathGeometry, PathBandIsOneLShapedContour) {
    const std::unique_ptr<GPCPolygonSet> band(MainGameLayer::makePoligonsetFromPointArray(
        points({{0, 0}, {100, 0}, {100, 100}}), codes({Direction::Right, Direction::Up})));
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(band->count(), 1);
    // x 0..120, y -20..20 united with x 80..120, y 0..120.
    EXPECT_FLOAT_EQ(band->area(), 120 * 40 + 40 * 120 - 40 * 20);
    const std::unique_ptr<GPCPolygon> contour(band->polygonAtIndex(0));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const tern::Vec2& p : contour->toArray()->getControlPoints()) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The start is not extended, the end reaches 20 beyond the last point.
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 120);
    EXPECT_FLOAT_EQ(minY, -20);
    EXPECT_FLOAT_EQ(maxY, 120);
    EXPECT_TRUE(contour->containtPosition({110, 110}));
    EXPECT_FALSE(contour->containtPosition({50, 50}));

    EXPECT_EQ(MainGameLayer::makePoligonsetFromPointArray(points({{0, 0}}), codes({Direction::Right})), nullptr);
}

// Whether the runner is inside the field decides two things: a swipe made outside it arms a
// cut, and an armed runner begins the cut once a probe to its side is in the field.
TEST_F(PlayfieldTest, InsideTestWithAndWithoutSideProbes) {
    struct Case {
        const char* name;
        Direction armedToward;  // None: the runner is idle and swipes where it is
        tern::Vec2 runner;
        bool inside;
    };
    // The field is the rectangle (32, 32)-(608, H - 32).
    const Case cases[] = {
        {"idle, on a border line 20 below the field", Direction::None, {300, 12}, false},
        {"idle, in the field", Direction::None, {300, 300}, true},
        {"idle, just over the bottom edge", Direction::None, {300, 33}, true},
        {"armed, sliding along the bottom border line", Direction::Right, {300, 12}, false},
        {"armed up, sliding along the left border line", Direction::Up, {12, 300}, false},
        {"armed up, just over the bottom edge", Direction::Up, {300, 33}, true},
        {"armed right, side probe over the bottom edge", Direction::Right, {300, 20}, true},
        {"armed right, side probe short of the bottom edge", Direction::Right, {300, 17}, false},
        {"armed up, side probe past the left edge", Direction::Up, {20, 300}, true},
        {"armed up, 12 below the bottom edge: the side probes stay below it", Direction::Up, {300, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLevel(1);
        parkBalls(tern::Vec2(560, 1000));
        if (c.armedToward == Direction::None) {
            placeRunner(c.runner);
            swipeToward(Direction::Right);
            EXPECT_EQ(cutArmed(), !c.inside);
        } else {
            // Armed below the field, then found at the point (over 24 from where it was armed).
            placeRunner(tern::Vec2(200, 14));
            swipeToward(c.armedToward);
            ASSERT_TRUE(cutArmed());
            placeRunner(c.runner);
            tern::TestDriver::runFrames(1);
            EXPECT_EQ(cutInProgress(), c.inside);
        }
        tern::TestDriver::reset();
    }
}

TEST_F(PlayfieldTest, TurnsLayLegsAndMakeOlderLegsDeadly) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    beginCutAt(200);
    ASSERT_EQ(pathCorners().size(), 1u);

    cutAlong({{{200, 300}, Direction::Right}});
    ASSERT_EQ(legs().size(), 1u);
    // Starts 30 after the first point; harmless to the runner while it is the newest.
    const Leg first = legs()[0];
    EXPECT_EQ(first.from, tern::Vec2(200, 43));
    EXPECT_EQ(first.to, tern::Vec2(200, 300));
    EXPECT_FLOAT_EQ(static_cast<float>(first.radius), 1.2f);
    EXPECT_FALSE(first.deadlyToRunner);
    EXPECT_TRUE(first.inSpace);

    cutAlong({{{400, 300}, Direction::Up}});
    ASSERT_EQ(legs().size(), 2u);
    EXPECT_EQ(legs()[1].from, tern::Vec2(200, 300));
    EXPECT_EQ(legs()[1].to, tern::Vec2(400, 300));
    EXPECT_TRUE(legs()[1].inSpace);
    EXPECT_FALSE(legs()[1].deadlyToRunner);
    EXPECT_TRUE(legs()[0].deadlyToRunner);
}

TEST_F(PlayfieldTest, CutOfFortyTurnsGrowsTheLegTableAndFreesIt) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    beginCutAt(100);
    // A staircase up and to the right: up, right, up, right...
    std::vector<std::pair<tern::Vec2, Direction>> turns;
    tern::Vec2 p(100, 40);
    for (int turn = 0; turn < 40; ++turn) {
        if (turn % 2 == 0)
            p.y += 20;
        else
            p.x += 10;
        turns.emplace_back(p, turn % 2 == 0 ? Direction::Right : Direction::Up);
    }
    cutAlong(turns);
    const std::vector<Leg> laid = legs();
    ASSERT_EQ(laid.size(), 40u);
    EXPECT_EQ(pathCorners().size(), 41u);
    for (int i = 0; i < 39; ++i) EXPECT_TRUE(laid[i].deadlyToRunner) << i;
    EXPECT_FALSE(laid[39].deadlyToRunner);
    const size_t withLegs = shapesInSpace();

    // Two frames keep the drawn path in step with a path of 41 points, the runner heading up
    // from the last turn: from the first leg's left side (x 100 - 20) to 20 past the runner.
    tern::TestDriver::runFrames(2);
    EXPECT_TRUE(pathIsDrawn());
    EXPECT_GT(runnerAt().y, p.y);
    EXPECT_FLOAT_EQ(pathDrawnBounds()[0], 80);
    EXPECT_FLOAT_EQ(pathDrawnBounds()[1], 13);
    EXPECT_FLOAT_EQ(pathDrawnBounds()[3], runnerAt().y + 20);

    // On up to the top wall, where the cut ends.
    ASSERT_TRUE(runUntil([&] { return !cutInProgress(); }, 200));
    EXPECT_FALSE(levelOver());
    EXPECT_TRUE(legs().empty());
    EXPECT_TRUE(pathCorners().empty());
    // Every leg left the space; the border lines around the new field came in.
    EXPECT_EQ(shapesInSpace(), withLegs - 40 + borderLineCount());
    // No leg's direction is left over: the runner turns onto the vertical axis again.
    swipeToward(Direction::Down);
    EXPECT_EQ(runnerVelocity().y, -500);
}

TEST_F(PlayfieldTest, PathNodeShowsTheOuterContourOfALoopingPath) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    // Right, up, left, then down across the first leg: the band is a ring with a hole.
    const std::unique_ptr<GPCPolygonSet> band(MainGameLayer::makePoligonsetFromPointArray(
        points({{100, 300}, {400, 300}, {400, 600}, {100, 600}, {100, 250}}),
        codes({Direction::Right, Direction::Up, Direction::Left, Direction::Down})));
    ASSERT_EQ(band->count(), 2);
    layPath({{{100, 300}, Direction::Right},
             {{400, 300}, Direction::Up},
             {{400, 600}, Direction::Left},
             {{100, 600}, Direction::Down}},
            {100, 250});

    tern::TestDriver::runFrames(1);
    ASSERT_TRUE(pathIsDrawn());
    const std::array<float, 4> expected = {80, 230, 420, 620};
    EXPECT_EQ(pathDrawnBounds(), expected);
}

// Frame after frame the path node shows the finished legs and the live leg to the runner, and
// every vertex keeps the texture coordinates of where it is, also those reused from the frame
// before.
TEST_F(PlayfieldTest, PathNodeFollowsTheRunnerWithTheFinishedLegsKept) {
    startLevel(1);
    parkBalls(tern::Vec2(560, 1000));
    layPath({{{100, 300}, Direction::Right}, {{400, 300}, Direction::Up}}, {400, 400});
    const PRFilledPolygon* drawn = &PlayfieldTestAccess::pathFill(*layer);
    const float width = static_cast<float>(drawn->getTexture()->getPixelsWide());
    const float scale = tern::Director::getInstance()->getContentScaleFactor();
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const float y = 400.f + 30.f * static_cast<float>(frame);
        placeRunner(tern::Vec2(400, y));
        tern::TestDriver::runFrames(1);
        ASSERT_TRUE(pathIsDrawn());
        const int n = drawn->getVertexCount();
        ASSERT_GT(n, 6);
        for (int i = 0; i < n; ++i) {
            const float vx = drawn->getTriangleVertices()[2 * i];
            const float vy = drawn->getTriangleVertices()[2 * i + 1];
            EXPECT_FLOAT_EQ(drawn->getTextureCoordinates()[2 * i], vx / width * scale);
            EXPECT_FLOAT_EQ(drawn->getTextureCoordinates()[2 * i + 1], 1.f - vy / width * scale);
        }
        // The first leg from x 100, the live leg 20 past the runner.
        EXPECT_FLOAT_EQ(pathDrawnBounds()[0], 100);
        EXPECT_FLOAT_EQ(pathDrawnBounds()[3], y + 20);
    }
}
