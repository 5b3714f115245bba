// One contour: winding, containment, area, centroid, removal direction, distances, accessors.
#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <memory>

#include "GeometryFixtures.h"

using geomtest::newPolygon;
using geomtest::Points;
using geomtest::rect;
using geomtest::reversed;
using tern::Vec2;

namespace {

// Listed counter-clockwise from the origin. Tests that need the clockwise version pass it through
// reversed, which then starts at (0, 10).
const Points kSquare = rect(0, 0, 10, 10);

// One point with the answer expected from each test. In the table the two differ only on the
// bottom edge, at (5, 0) and (10, 0).
struct ContainCase {
    Vec2 point;
    bool loose;  // containtPosition
    bool tight;  // containtPositionTigh
};

// Half-open: right and top edges in, left and bottom out; only the top-right corner is in.
// The inclusive test also takes the bottom edge.
const ContainCase kContainCases[] = {
    {{5, 5}, true, true},    {{10, 5}, true, true},   {{5, 10}, true, true},   {{10, 10}, true, true},
    {{0, 5}, false, false},  {{5, 0}, false, true},   {{0, 0}, false, false},  {{10, 0}, false, true},
    {{0, 10}, false, false}, {{11, 5}, false, false}, {{-1, 5}, false, false}, {{5, 11}, false, false},
    {{5, -1}, false, false},
};

TEST(PolygonContainment, SquareEdgesAndCornersInBothOrientations) {
    // The same table serves both listings, since containment must not depend on the winding.
    for (const Points& listing : {kSquare, reversed(kSquare)}) {
        std::unique_ptr<GPCPolygon> square(newPolygon(listing));
        for (const ContainCase& c : kContainCases) {
            // Taking in one of two opposite edges lets neighbours share a border without both
            // claiming it: (10, 5) is in this square, and for a square starting at x = 10 it would
            // be on the left edge, so out. insideSet flips its answer per contour and would go
            // wrong on a point claimed twice.
            EXPECT_EQ(square->containtPosition(c.point), c.loose)
                << "containtPosition(" << c.point.x << ", " << c.point.y << ") clockwise=" << (listing != kSquare);
            EXPECT_EQ(square->containtPositionTigh(c.point), c.tight)
                << "containtPositionTigh(" << c.point.x << ", " << c.point.y << ") clockwise=" << (listing != kSquare);
        }
    }
}

TEST(PolygonContainment, ConcaveContourAndEmptyPolygon) {
    // An L: the notch at the top right is outside.
    std::unique_ptr<GPCPolygon> ell(newPolygon({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}));
    EXPECT_TRUE(ell->containtPosition({5, 15}));
    EXPECT_TRUE(ell->containtPosition({15, 5}));
    // Inside the bounding box of the L but in its notch, so a test against the box alone would
    // fail here.
    EXPECT_FALSE(ell->containtPosition({15, 15}));
    GPCPolygon empty;
    // Without vertices there is nothing to be inside of, so both tests answer false.
    EXPECT_FALSE(empty.containtPosition({0, 0}));
    EXPECT_FALSE(empty.containtPositionTigh({0, 0}));
}

// Only a positive signed area makes an outer contour; zero area, as with collinear or too few
// points, counts as a hole. The far triangle checks that large terms still cancel properly: its
// edges add -3000, 4003 and -1000, which leaves 3, so it is counter-clockwise.
TEST(PolygonWinding, HoleFlagFollowsOrientation) {
    struct Case {
        const char* name;
        Points points;
        bool hole;
    } cases[] = {
        {"counter-clockwise square", kSquare, false},
        {"clockwise square", reversed(kSquare), true},
        {"three collinear points", {{0, 0}, {5, 0}, {10, 0}}, true},
        {"two points", {{0, 0}, {5, 5}}, true},
        {"no points", {}, true},
        {"counter-clockwise triangle far from the origin", {{1000, 1000}, {1003, 1000}, {1000, 1001}}, false},
    };
    for (const Case& c : cases) {
        // Built from a point list, so the stored flag, the one recomputed from the winding and the
        // static test on the raw contour must all agree. A polygon grown with addPoint can differ,
        // as the accessor test shows.
        std::unique_ptr<GPCPolygon> polygon(newPolygon(c.points));
        EXPECT_EQ(polygon->isHole(), c.hole) << c.name;
        EXPECT_EQ(polygon->isHoleFromWinding(), c.hole ? 1 : 0) << c.name;
        EXPECT_EQ(GPCPolygon::isHoleFromWindingList(&polygon->getRecord()->contour[0]), c.hole) << c.name;
    }
}

// The cross product of each triangle is cut to a whole number and then halved, so whole
// coordinates lose nothing: 3 x 1 gives 3, then 1.5. Clockwise contours still give a positive
// area.
TEST(PolygonArea, TruncatesEachTriangleToWholeHalfUnits) {
    struct Case {
        const char* name;
        Points points;
        float area;
    } cases[] = {
        {"triangle 3 x 1", {{0, 0}, {3, 0}, {0, 1}}, 1.5f},
        // Exactly 1.5, but each of the two triangles has a cross product of 1.5, truncated to 1.
        {"rectangle 0.5 x 3", rect(0, 0, 0.5f, 3), 1.0f},
        {"square", kSquare, 100.f},
        {"clockwise square", reversed(kSquare), 100.f},
        {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 300.f},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, 0.f},
        {"no points", {}, 0.f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GPCPolygon> polygon(newPolygon(c.points));
        EXPECT_FLOAT_EQ(polygon->area(), c.area) << c.name;
    }
}

// The centre is weighted by area, not the mean of the vertices. The L is a 20 x 10 block centred
// on x = 10 and a 10 x 10 block centred on x = 5: (200 * 10 + 100 * 5) / 300 = 25/3, while its
// vertices average 10.
TEST(PolygonCentroid, IndependentOfOrientation) {
    struct Case {
        Points points;
        Vec2 centre;
    } cases[] = {
        {kSquare, {5, 5}},
        {reversed(kSquare), {5, 5}},
        {rect(100, 200, 140, 210), {120, 205}},
        {{{0, 0}, {3, 0}, {0, 3}}, {1, 1}},
        {{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, {25.f / 3.f, 25.f / 3.f}},
    };
    for (const Case& c : cases) {
        // Reversing also changes the first vertex, so the result may depend neither on the sign of
        // the area nor on the starting point.
        for (const Points& listing : {c.points, reversed(c.points)}) {
            std::unique_ptr<GPCPolygon> polygon(newPolygon(listing));
            const Vec2 centre = polygon->centralPoint();
            EXPECT_NEAR(centre.x, c.centre.x, 1e-4) << "first vertex " << listing[0].x << "," << listing[0].y;
            EXPECT_NEAR(centre.y, c.centre.y, 1e-4) << "first vertex " << listing[0].x << "," << listing[0].y;
        }
    }
}

// The direction runs from the given point to the centroid, here (5, 5), and is snapped to an axis
// with length 60. From (0, 0) it is (5, 5), at 45 degrees, and goes right; 135 goes up; 225 and
// 315 both go down. The leftward range therefore owns neither of its boundaries.
TEST(PolygonRemovalDirection, SnapsToTheAxesWithDiagonalsResolved) {
    struct Case {
        Vec2 from;
        Vec2 direction;
    } cases[] = {
        {{5, -5}, {0, 60}},   // centroid straight above
        {{5, 15}, {0, -60}},  // straight below
        {{15, 5}, {-60, 0}},  // to the left
        {{-5, 5}, {60, 0}},   // to the right
        // The exact diagonals fall on the boundaries of the four ranges.
        {{0, 0}, {60, 0}},
        {{10, 0}, {0, 60}},
        {{10, 10}, {0, -60}},
        {{0, 10}, {0, -60}},
    };
    std::unique_ptr<GPCPolygon> square(newPolygon(kSquare));
    for (const Case& c : cases) {
        const Vec2 d = square->calculateRemovalDirectionFromPoint(c.from);
        EXPECT_EQ(d, c.direction) << "from (" << c.from.x << ", " << c.from.y << ") got (" << d.x << ", " << d.y << ")";
    }
}

TEST(PolygonAccessors, OutOfRangeGivesZeroAndGrowingKeepsOrder) {
    std::unique_ptr<GPCPolygon> square(newPolygon(kSquare));
    EXPECT_EQ(square->count(), 4);
    // An index outside 0 to count - 1 gives the zero vector, which is also a real corner of this
    // square, so callers must check count to tell the two apart.
    EXPECT_EQ(square->pointAtIndex(-1), Vec2());
    EXPECT_EQ(square->pointAtIndex(4), Vec2());
    EXPECT_EQ(square->pointAtIndex(2), Vec2(10, 10));
    EXPECT_EQ(square->lastPoint(), Vec2(0, 10));

    GPCPolygon empty;
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.pointAtIndex(0), Vec2());
    EXPECT_EQ(empty.lastPoint(), Vec2());
    // A polygon created with no arguments is not a hole, unlike one built from an empty point
    // list, which the winding test expects to be one.
    EXPECT_FALSE(empty.isHole());

    // addPoint on an empty record makes contour 0 with hole flag 0, even for a clockwise run.
    empty.addPoint({0, 10});
    empty.addPoint({10, 10});
    empty.addPoint({10, 0});
    EXPECT_FALSE(empty.isHole());
    // The run turns clockwise (cross product -100), so the stored flag and the winding disagree.
    // Code that needs the orientation of a grown polygon has to ask for the winding.
    EXPECT_EQ(empty.isHoleFromWinding(), 1);

    GPCPolygon grown;
    // The list goes 5; then 1, 5; then 1, 5, 9; then 1, 3, 5, 9. An index equal to the count
    // appends, and inserting at 0 also works on a polygon with no contour yet.
    grown.insertPoint({5, 5}, 0);
    grown.insertPoint({1, 1}, 0);
    grown.insertPoint({9, 9}, 2);
    grown.insertPoint({3, 3}, 1);
    const Vec2 expected[] = {{1, 1}, {3, 3}, {5, 5}, {9, 9}};
    ASSERT_EQ(grown.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grown.pointAtIndex(i), expected[i]) << i;
}

TEST(PolygonAccessors, CoordinatesComeBackAsThirtyTwoBitFloats) {
    std::unique_ptr<GPCPolygon> polygon(newPolygon({{0.1f, 0.2f}, {300.7f, 0.2f}, {300.7f, 500.3f}}));
    // Compared with float literals and no tolerance, so a coordinate must survive storage and
    // reading back unchanged.
    EXPECT_EQ(polygon->pointAtIndex(0), Vec2(0.1f, 0.2f));
    EXPECT_EQ(polygon->pointAtIndex(2), Vec2(300.7f, 500.3f));
    tern::PointArray* points = polygon->toArray();
    ASSERT_EQ(points->count(), 3u);
    EXPECT_EQ(points->getControlPointAtIndex(1), Vec2(300.7f, 0.2f));
}

// The nearest point is held within the segment: (-3, 4) is measured to a, a 3-4-5 triangle, and
// not to the line at distance 4. When a and b coincide there is no direction to project on, and
// the distance is to that point. For (0, 2) the nearest point on the diagonal is (1, 1), hence the
// square root of 2.
TEST(PolygonDistance, PointToSegment) {
    struct Case {
        Vec2 p, a, b;
        float distance;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.f},   // over the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5.f},  // before a
        {{13, 4}, {0, 0}, {10, 0}, 5.f},  // past b
        {{3, 4}, {0, 0}, {0, 0}, 5.f},    // a and b the same point
        {{5, 0}, {0, 0}, {10, 0}, 0.f},   // on the segment
        {{1, 1}, {0, 0}, {2, 2}, 0.f},    // on a diagonal
        {{0, 2}, {0, 0}, {2, 2}, 1.41421356f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GPCPolygon::distancePointToSegment(c.p, c.a, c.b), c.distance, 1e-5)
            << "p (" << c.p.x << ", " << c.p.y << ")";
}

// Owns the Chipmunk objects. The shapes are never added to a space, so the fixture alone frees
// them.
class SegmentFixture : public ::testing::Test {
protected:
    // Runs even after a failed assertion. The shapes refer to the body, so they go first.
    void TearDown() override {
        for (cpShape* s : shapes_) cpShapeFree(s);
        cpBodyFree(body_);
    }
    // The returned shape is borrowed: shapes_ keeps it for TearDown, and a caller must not free
    // it.
    cpShape* segment(cpVect a, cpVect b) {
        shapes_.push_back(cpSegmentShapeNew(body_, a, b, 0.0));
        return shapes_.back();
    }
    cpBody* body_ = cpBodyNewStatic();
    std::vector<cpShape*> shapes_;
};

// Distances are taken from the segment's midpoint to the edges, and an edge at distance zero is
// skipped. For (50, 0) the sides are 50 away and the top 40, so 40 is the answer.
TEST_F(SegmentFixture, MinDistanceIgnoresTheEdgeUnderTheMidpoint) {
    std::unique_ptr<GPCPolygon> field(newPolygon(rect(0, 0, 100, 40)));
    // Midpoint (50, 0) lies on the bottom edge: that zero is ignored, the top edge at 40 wins.
    EXPECT_FLOAT_EQ(field->mindistanceToSegment(segment(cpv(40, 0), cpv(60, 0))), 40.f);
    // Midpoint (25, 0): the left edge at 25 is nearer than the top.
    EXPECT_FLOAT_EQ(field->mindistanceToSegment(segment(cpv(20, 0), cpv(30, 0))), 25.f);
    // Midpoint (90, 25) inside: right edge at 10.
    EXPECT_FLOAT_EQ(field->mindistanceToSegment(segment(cpv(90, 20), cpv(90, 30))), 10.f);
    // Everything farther than 1000 and an empty polygon both give 1000.
    EXPECT_FLOAT_EQ(field->mindistanceToSegment(segment(cpv(5000, 0), cpv(5000, 10))), 1000.f);
    GPCPolygon empty;
    EXPECT_FLOAT_EQ(empty.mindistanceToSegment(segment(cpv(0, 0), cpv(1, 0))), 1000.f);

    std::unique_ptr<GPCPolygonSet> set(geomtest::newSet({rect(0, 0, 100, 50), rect(200, 0, 210, 50)}));
    // The midpoint (150, 20) lies halfway between the two contours, 50 from x = 100 and 50 from x
    // = 200.
    EXPECT_FLOAT_EQ(set->mindistanceToSegment(segment(cpv(150, 10), cpv(150, 30))), 50.f);
    // A segment of zero length is its own midpoint. It sits on the second contour's bottom edge,
    // which is skipped, and the sides at 200 and 210 are 5 away.
    EXPECT_FLOAT_EQ(set->mindistanceToSegment(segment(cpv(205, 0), cpv(205, 0))), 5.f);
    GPCPolygonSet none;
    // A set without contours gives the same 1000 as an empty polygon, so that value can also mean
    // nothing was found.
    EXPECT_FLOAT_EQ(none.mindistanceToSegment(segment(cpv(0, 0), cpv(1, 0))), 1000.f);
}

}  // namespace
