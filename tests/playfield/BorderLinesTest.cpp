// Border lines 20 outside the field's edges: lengthened at convex corners, shortened at
// concave ones, with short steps merged away.
#include "PlayfieldFixture.h"

using Segment = std::array<float, 4>;

TEST_F(PlayfieldTest, StartingRectangleGetsFourLinesTwentyOutside) {
    startLevel(1);
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {12, 12, 12, h - 12}, {12, 12, 628, 12}, {12, h - 12, 628, h - 12}, {628, 12, 628, h - 12}};
    EXPECT_EQ(borderSegments(), expected);
    for (tern::Ref* ref : *layer->borderLines) {
        cpShape* shape = static_cast<SegmentShapeContainer*>(ref)->shape;
        EXPECT_EQ(cpShapeGetCollisionType(shape), CollisionType::Border);
        EXPECT_EQ(cpSegmentShapeGetRadius(shape), static_cast<double>(1.2f));
        EXPECT_EQ(cpShapeGetElasticity(shape), 1.0);
        EXPECT_EQ(cpShapeGetFriction(shape), 1.0);
        EXPECT_EQ(cpShapeGetBody(shape), layer->lineBody);
        EXPECT_TRUE(cpSpaceContainsShape(layer->space, shape));
    }
}

TEST_F(PlayfieldTest, LShapedContourMeetsAtTheConcaveCorner) {
    startLevel(1);
    setField({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {-20, -20, -20, 120},  // left, both ends convex
        {-20, -20, 120, -20},  // bottom
        {-20, 120, 70, 120},   // top of the upright arm
        {70, 70, 70, 120},     // the inner upright, shortened at the concave corner
        {70, 70, 120, 70},     // the inner ledge, shortened at the concave corner
        {120, -20, 120, 70},   // right of the lower arm
    };
    EXPECT_EQ(borderSegments(), expected);
}

TEST_F(PlayfieldTest, ShortStepIsMergedIntoOneLine) {
    startLevel(1);
    // A 1-unit step up in the bottom edge at x 100.
    setField({{0, 0}, {100, 0}, {100, 1}, {200, 1}, {200, 100}, {0, 100}});
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {-20, -20, -20, 120},
        {-20, -20, 220, -20},  // both bottom parts as one, at the y of the first (0)
        {-20, 120, 220, 120},
        {220, -19, 220, 120},  // the right edge starts above the step
    };
    EXPECT_EQ(borderSegments(), expected);
}

TEST_F(PlayfieldTest, ShortClosingEdgeStillGetsALine) {
    startLevel(1);
    // The closing edge (0, 1) -> (0, 0) is 1 long.
    setField({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 1}});
    layer->restructBorderLine();
    EXPECT_EQ(layer->borderLines->count(), 5u);
}

TEST_F(PlayfieldTest, RebuildingReplacesEveryLineAndTwoContoursGiveTwoRings) {
    startLevel(1);
    const size_t withoutLines = shapesInSpace();
    layer->restructBorderLine();
    EXPECT_EQ(shapesInSpace(), withoutLines + 4);

    tern::PointArray* left = tern::PointArray::create(4);
    for (tern::Vec2 p : {tern::Vec2(32, 32), tern::Vec2(200, 32), tern::Vec2(200, 500), tern::Vec2(32, 500)})
        left->addControlPoint(p);
    tern::PointArray* right = tern::PointArray::create(4);
    for (tern::Vec2 p : {tern::Vec2(300, 32), tern::Vec2(600, 32), tern::Vec2(600, 500), tern::Vec2(300, 500)})
        right->addControlPoint(p);
    tern::Array* lists = tern::Array::create();
    lists->addObject(left);
    lists->addObject(right);
    layer->fieldSet = std::make_unique<GPCPolygonSet>(lists);
    layer->restructBorderLine();
    EXPECT_EQ(layer->borderLines->count(), 8u);
    // The four old lines are gone from the space, the eight new ones are in it.
    EXPECT_EQ(shapesInSpace(), withoutLines + 8);
    const std::vector<Segment> segments = borderSegments();
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{220, 12, 220, 520}), segments.end());
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{280, 12, 280, 520}), segments.end());
}
