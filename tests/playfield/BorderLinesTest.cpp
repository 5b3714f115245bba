// Border lines 20 outside the field's edges: lengthened at convex corners, shortened at
// concave ones, with short steps merged away.
#include <cmath>
#include <memory>

#include "PlayfieldFixture.h"
#include "playfield/SegmentContainer.h"

using Segment = std::array<float, 4>;

TEST_F(PlayfieldTest, StartingRectangleGetsFourLinesTwentyOutside) {
    startLevel(1);
    const float h = std::trunc(tern::Director::getInstance()->getVisibleSize().height);
    layer->restructBorderLine();
    const std::vector<Segment> expected = {
        {12, 12, 12, h - 12}, {12, 12, 628, 12}, {12, h - 12, 628, h - 12}, {628, 12, 628, h - 12}};
    EXPECT_EQ(borderSegments(), expected);
    for (cpShape* shape : borderLineShapes()) {
        EXPECT_EQ(cpShapeGetCollisionType(shape), CollisionType::Border);
        EXPECT_EQ(cpSegmentShapeGetRadius(shape), static_cast<double>(1.2f));
        EXPECT_EQ(cpShapeGetElasticity(shape), 1.0);
        EXPECT_EQ(cpShapeGetFriction(shape), 1.0);
        EXPECT_EQ(MainGameLayer::bodyKind(cpShapeGetBody(shape)), BodyKind::LineBody);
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
    EXPECT_EQ(borderLineCount(), 5u);
}

TEST_F(PlayfieldTest, RebuildingReplacesEveryLineAndTwoContoursGiveTwoRings) {
    startLevel(1);
    const size_t withoutLines = shapesInSpace();
    layer->restructBorderLine();
    EXPECT_EQ(shapesInSpace(), withoutLines + 4);

    setFieldPieces({{{32, 32}, {200, 32}, {200, 500}, {32, 500}}, {{300, 32}, {600, 32}, {600, 500}, {300, 500}}});
    layer->restructBorderLine();
    EXPECT_EQ(borderLineCount(), 8u);
    // The four old lines are gone from the space, the eight new ones are in it.
    EXPECT_EQ(shapesInSpace(), withoutLines + 8);
    const std::vector<Segment> segments = borderSegments();
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{220, 12, 220, 520}), segments.end());
    EXPECT_NE(std::find(segments.begin(), segments.end(), Segment{280, 12, 280, 520}), segments.end());
}

namespace {

// The border of a field as the plain rules make it, one contour at a time: every segment's
// neighbours found by testing it against every other, every containment question asked of
// every edge. What the rebuild makes, however it finds its answers, must be the same.
std::vector<Segment> plainBorder(MainGameLayer* layer) {
    std::vector<Segment> out;
    for (int i = 0; i < layer->fieldSet->count(); ++i) {
        const std::unique_ptr<GPCPolygon> contour(layer->fieldSet->polygonAtIndex(i));
        const std::vector<tern::Vec2> p = contour->toArray()->getControlPoints();
        if (p.empty()) continue;
        tern::PointArray* starts = tern::PointArray::create(p.size());
        tern::Array* edges = tern::Array::create();
        for (size_t j = 0; j + 1 < p.size(); ++j)
            if (p[j].distance(p[j + 1]) > 2) {
                starts->addControlPoint(p[j]);
                edges->addObject(SegmentContainer::create(p[j], p[j + 1]));
            }
        starts->addControlPoint(p.back());
        edges->addObject(SegmentContainer::create(p.back(), p[0]));
        for (const tern::Vec2& v : starts->getControlPoints()) {
            tern::Array* touching = MainGameLayer::countSegmentCrossOverPoint(v, edges);
            if (touching->count() != 2) continue;
            const int a = static_cast<tern::Integer*>(touching->objectAtIndex(0))->getValue();
            const int b = static_cast<tern::Integer*>(touching->objectAtIndex(1))->getValue();
            auto* first = edges->at<SegmentContainer>(a);
            auto* second = edges->at<SegmentContainer>(b);
            if (first->getDirection() != second->getDirection()) continue;
            SegmentContainer* merged = MainGameLayer::combineTwoSegmentIntoOne(first, second, first->getDirection());
            edges->removeObjectAtIndex(std::max(a, b));
            edges->removeObjectAtIndex(std::min(a, b));
            edges->addObject(merged);
        }
        for (tern::Ref* ref : *edges) {
            auto* edge = static_cast<SegmentContainer*>(ref);
            cpShape* shape = layer->makeRealBorderFromSegment(edge, contour.get(), edge->getDirection());
            if (shape == nullptr) continue;
            const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            out.push_back({float(a.x), float(a.y), float(b.x), float(b.y)});
            cpSpaceRemoveShape(layer->space, shape);
            cpShapeFree(shape);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

GPCPolygonSet* rectangleSet(float x0, float y0, float x1, float y1) {
    tern::PointArray* corners = tern::PointArray::create(4);
    for (const tern::Vec2& c : {tern::Vec2(x0, y0), tern::Vec2(x1, y0), tern::Vec2(x1, y1), tern::Vec2(x0, y1)})
        corners->addControlPoint(c);
    const GPCPolygon polygon(corners);
    return new GPCPolygonSet(&polygon);
}

}  // namespace

// Fields with steps of a unit or half a unit (merged away), notches and thin walls: the rebuilt
// border equals the plain construction segment for segment.
TEST_F(PlayfieldTest, RebuiltBorderIsThePlainConstructionOnDetailedFields) {
    startLevel(1);
    srand48(2024);
    auto pick = [](double lo, double hi) {
        return static_cast<float>(std::floor((lo + drand48() * (hi - lo)) * 2) / 2);
    };
    int merges = 0;
    for (int round = 0; round < 60; ++round) {
        std::unique_ptr<GPCPolygonSet> field(rectangleSet(32, 32, 608, 900));
        for (int cut = static_cast<int>(drand48() * 12); cut >= 0; --cut) {
            const float x = pick(0, 640), y = pick(0, 940);
            // Some cuts stop a unit or half a unit from an earlier one, leaving short steps.
            const float w = drand48() < 0.3 ? pick(0.5, 2.5) : pick(20, 200);
            const float h = drand48() < 0.3 ? pick(0.5, 2.5) : pick(20, 300);
            const std::unique_ptr<GPCPolygonSet> notch(rectangleSet(x, y, x + w, y + h));
            field.reset(field->differenceWithPolygonSet(notch.get()));
        }
        layer->fieldSet = std::move(field);
        layer->restructBorderLine();
        const std::vector<Segment> rebuilt = borderSegments();
        EXPECT_EQ(rebuilt, plainBorder(layer)) << "round " << round;
        size_t edges = 0;
        for (int i = 0; i < layer->fieldSet->count(); ++i) edges += layer->fieldSet->getRecord()->contour[i].count;
        if (rebuilt.size() < edges) ++merges;
        tern::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_GT(merges, 5) << "no short step was merged: the fields never exercised it";
}
