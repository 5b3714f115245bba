// Sets of contours: construction and hole flags, accessors, the eight booleans, triangles,
// removal vectors and clearing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GeometryFixtures.h"

using geomtest::contourPoints;
using geomtest::newPolygon;
using geomtest::newSet;
using geomtest::Points;
using geomtest::rect;
using geomtest::reversed;
using tern::Vec2;

namespace {

// Contours come out in the set's own order, each with its points from the first one on. Comparing
// two such lists with == therefore also demands the same contour order, start point and direction,
// not just the same region.
std::vector<Points> contoursOf(const GPCPolygonSet& set) {
    std::vector<Points> out;
    out.reserve(static_cast<size_t>(set.count()));
    for (int c = 0; c < set.count(); ++c) out.push_back(contourPoints(set, c));
    return out;
}

TEST(PolygonSetBuild, HoleFlagsFromWindingPerContour) {
    std::unique_ptr<GPCPolygonSet> set(newSet({rect(0, 0, 10, 10), reversed(rect(20, 0, 30, 10)), {}}));
    // Fatal on purpose: the checks below index hole[0] to hole[2], which is valid only if the
    // empty contour was kept as a contour of its own.
    ASSERT_EQ(set->count(), 3);
    EXPECT_EQ(set->getRecord()->hole[0], 0);
    EXPECT_EQ(set->getRecord()->hole[1], 1);
    EXPECT_EQ(set->getRecord()->hole[2], 1);  // no area counts as a hole
    // The clockwise order survives storage; contours are flagged, not turned round to a common
    // direction.
    EXPECT_EQ(contourPoints(*set, 1), reversed(rect(20, 0, 30, 10)));
}

TEST(PolygonSetBuild, CopiesOfAPolygonKeepItsStoredFlagButExtractionRecomputes) {
    // Grown point by point, a clockwise contour keeps the flag 0 it was created with.
    GPCPolygon grown;
    // Reversed, the rectangle runs (0,10), (10,10), (10,0), (0,0), which is clockwise with y
    // pointing up.
    for (const Vec2& p : reversed(rect(0, 0, 10, 10))) grown.addPoint(p);
    ASSERT_FALSE(grown.isHole());

    GPCPolygonSet fromPolygon(&grown);
    GPCPolygonSet appended;
    appended.addPolygon(&grown);
    // The same polygon goes in twice to show that duplicates are kept: the count checked below is
    // 2.
    appended.addPolygon(&grown);
    for (const GPCPolygonSet* set : {&fromPolygon, &appended}) {
        EXPECT_EQ(set->getRecord()->hole[0], 0);
        // polygonAtIndex hands back a new polygon that the caller must delete. Its flag is worked
        // out from the points, so it can differ from the set's stored flag, as it does here: 0 in
        // the record, true on the polygon.
        std::unique_ptr<GPCPolygon> extracted(set->polygonAtIndex(0));
        EXPECT_TRUE(extracted->isHole());
        EXPECT_EQ(contourPoints(*set, 0), reversed(rect(0, 0, 10, 10)));
    }
    EXPECT_EQ(appended.count(), 2);

    GPCPolygonSet recomputed(&grown);
    // This rewrites the flags in the record itself, which is why it runs on a set of its own and
    // not on the two checked above.
    recomputed.updateHolesFromWindingList();
    EXPECT_EQ(recomputed.getRecord()->hole[0], 1);
}

TEST(PolygonSetAccessors, OutOfRangeAndEmptyContours) {
    std::unique_ptr<GPCPolygonSet> set(newSet({rect(0, 0, 10, 10), {}, rect(20, 0, 30, 10)}));
    EXPECT_EQ(set->polygonAtIndex(-1), nullptr);
    // The index equal to count() is the first one past the end, and it gives null just as a
    // negative one does.
    EXPECT_EQ(set->polygonAtIndex(set->count()), nullptr);

    // toArray skips the empty contour, so its second list is contour 2.
    tern::Array* lists = set->toArray();
    ASSERT_EQ(lists->count(), 2u);
    EXPECT_EQ(lists->at<tern::PointArray>(1)->getControlPoints(), rect(20, 0, 30, 10));

    // With nothing added yet, even index 0 is out of range and reads as the zero vector. A caller
    // cannot tell a missing entry from a stored (0, 0).
    EXPECT_EQ(set->removalVectorAtIndex(0), Vec2());
    set->addRemovalVector({0, 60});
    set->addRemovalVector({-60, 0});
    EXPECT_EQ(set->removalVectorAtIndex(1), Vec2(-60, 0));
    // The set has three contours but only two vectors: the range is that of the vector list, not
    // of the contours.
    EXPECT_EQ(set->removalVectorAtIndex(2), Vec2());
    EXPECT_EQ(set->removalVectorAtIndex(-1), Vec2());
}

TEST(PolygonSetAccessors, ClearAllEmptiesContoursAndReplacesRemovalVectors) {
    std::unique_ptr<GPCPolygonSet> set(newSet({rect(0, 0, 10, 10), rect(20, 0, 30, 10)}));
    set->addRemovalVector({60, 0});
    tern::PointArray* kept = set->getRemovalVectors();
    // Without this reference the old list could be freed by clearAll, and both the pointer
    // comparison and the later count would rest on a dead object.
    kept->retain();
    set->clearAll();
    EXPECT_EQ(set->count(), 0);
    EXPECT_EQ(set->getRecord()->contour, nullptr);
    EXPECT_NE(set->getRemovalVectors(), kept);
    EXPECT_EQ(set->getRemovalVectors()->count(), 0u);
    EXPECT_EQ(kept->count(), 1u);  // whoever took a reference still has the old list
    kept->release();
    EXPECT_FLOAT_EQ(set->area(), 0.f);
    // The temporary polygon is deleted at the end of this statement, before area() is read, so the
    // set has to hold its own copy of the points. The call also shows that a set whose contour
    // array is null can be filled again.
    set->addPolygon(std::unique_ptr<GPCPolygon>(newPolygon(rect(0, 0, 4, 4))).get());
    EXPECT_FLOAT_EQ(set->area(), 16.f);
}

using Op = std::function<GPCPolygonSet*(const GPCPolygonSet&, const GPCPolygonSet&, const GPCPolygon&)>;

// One row of the table of operations. Each op receives B both as a set and as a polygon and
// ignores the form it does not need, so that one loop can run them all. The expected areas follow
// from 100 + 100 with 25 shared: union 175, intersection 25, A minus B 75, and xor 175 - 25 = 150.
struct OpCase {
    const char* name;
    Op op;
    float area;
};

// A = 10 x 10 at the origin, B = 10 x 10 at (5, 5): they share 25.
const OpCase kOps[] = {
    {"unionWithPolygon", [](auto& a, auto&, auto& b) { return a.unionWithPolygon(&b); }, 175.f},
    {"unionWithPolygonSet", [](auto& a, auto& b, auto&) { return a.unionWithPolygonSet(&b); }, 175.f},
    {"intersectWithPolygon", [](auto& a, auto&, auto& b) { return a.intersectWithPolygon(&b); }, 25.f},
    {"intersectWithPolygonSet", [](auto& a, auto& b, auto&) { return a.intersectWithPolygonSet(&b); }, 25.f},
    {"differenceWithPolygon", [](auto& a, auto&, auto& b) { return a.differenceWithPolygon(&b); }, 75.f},
    {"differenceWithPolygonSet", [](auto& a, auto& b, auto&) { return a.differenceWithPolygonSet(&b); }, 75.f},
    {"xorWithPolygon", [](auto& a, auto&, auto& b) { return a.xorWithPolygon(&b); }, 150.f},
    {"xorWithPolygonSet", [](auto& a, auto& b, auto&) { return a.xorWithPolygonSet(&b); }, 150.f},
};

TEST(PolygonSetBoolean, EveryOperationGivesItsRegionAndLeavesOperandsIntact) {
    for (const OpCase& c : kOps) {
        // Operands are built afresh for each row because the end of the row deletes them.
        auto* a = newSet({rect(0, 0, 10, 10)});
        auto* bSet = newSet({rect(5, 5, 15, 15)});
        auto* bPolygon = newPolygon(rect(5, 5, 15, 15));
        // Gives A something that could be carried over; otherwise the check for an empty list in
        // the result would prove nothing.
        a->addRemovalVector({0, 60});

        GPCPolygonSet* r = c.op(*a, *bSet, *bPolygon);
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_NE(r, a) << c.name;
        EXPECT_FLOAT_EQ(r->area(), c.area) << c.name;
        EXPECT_EQ(r->getRemovalVectors()->count(), 0u) << c.name << ": removal vectors are not carried over";

        // Operands unchanged; deleting the result leaves them usable.
        std::vector<Points> before = {rect(0, 0, 10, 10)};
        // Compares the points themselves, since an operand rewritten with another start point or
        // direction would still have the same area.
        EXPECT_EQ(contoursOf(*a), before) << c.name;
        delete r;
        EXPECT_EQ(contoursOf(*bSet), std::vector<Points>{rect(5, 5, 15, 15)}) << c.name;
        EXPECT_EQ(bPolygon->count(), 4) << c.name;
        EXPECT_FLOAT_EQ(a->area(), 100.f) << c.name;

        // And the other way round: the result outlives both operands.
        r = c.op(*a, *bSet, *bPolygon);
        // All operands go before the result is read again, so a result that borrowed their contour
        // memory would be caught here, most clearly under a memory checker.
        delete a;
        delete bSet;
        delete bPolygon;
        EXPECT_FLOAT_EQ(r->area(), c.area) << c.name;
        delete r;
    }
}

TEST(PolygonSetBoolean, EmptyOperandsAndEmptyResults) {
    std::unique_ptr<GPCPolygonSet> field(newSet({rect(0, 0, 10, 10)}));
    GPCPolygonSet empty;
    std::unique_ptr<GPCPolygonSet> same(field->differenceWithPolygonSet(&empty));
    EXPECT_FLOAT_EQ(same->area(), 100.f);
    std::unique_ptr<GPCPolygonSet> nothing(field->intersectWithPolygonSet(&empty));
    EXPECT_EQ(nothing->count(), 0);
    // Here the empty set is the receiver and not the argument, so both sides are covered.
    std::unique_ptr<GPCPolygonSet> all(empty.unionWithPolygonSet(field.get()));
    EXPECT_FLOAT_EQ(all->area(), 100.f);
    // Cutting away more than everything leaves no contour at all.
    std::unique_ptr<GPCPolygonSet> gone(
        field->differenceWithPolygonSet(std::unique_ptr<GPCPolygonSet>(newSet({rect(-5, -5, 20, 20)})).get()));
    EXPECT_EQ(gone->count(), 0);
    EXPECT_FLOAT_EQ(gone->area(), 0.f);
}

TEST(PolygonSetBoolean, OperandsAreReadEvenOddWhateverTheirOrientation) {
    std::unique_ptr<GPCPolygonSet> field(newSet({rect(0, 0, 100, 100)}));
    // The path's rectangles run clockwise and carry hole flag 1, yet are filled area.
    std::unique_ptr<GPCPolygonSet> band(newSet({reversed(rect(40, -10, 60, 110))}));
    ASSERT_EQ(band->getRecord()->hole[0], 1);
    std::unique_ptr<GPCPolygonSet> cut(field->differenceWithPolygonSet(band.get()));
    // The band is 20 wide and crosses the full height of 100, so 2000 of 10000 goes. Its ends at y
    // -10 to 0 and 100 to 110 lie outside the field and take nothing away.
    EXPECT_FLOAT_EQ(cut->area(), 8000.f);

    // Two overlapping contours in one operand: their overlap is inside neither (odd rule).
    std::unique_ptr<GPCPolygonSet> pair(newSet({rect(0, 0, 10, 10), reversed(rect(5, 0, 15, 10))}));
    // A null operand acts as an empty one, so this union returns the set's own region, rebuilt
    // under the odd rule.
    std::unique_ptr<GPCPolygonSet> normalised(pair->unionWithPolygonSet(nullptr));
    // Each rectangle has 100 and they share x 5 to 10, which is 50. The shared part drops out of
    // both: 200 - 2 * 50 = 100.
    EXPECT_FLOAT_EQ(normalised->area(), 100.f);
    EXPECT_FALSE(geomtest::insideSet(*normalised, {7.5f, 5.f}));
    EXPECT_TRUE(geomtest::insideSet(*normalised, {2.5f, 5.f}));
}

TEST(PolygonSetBoolean, ResultContoursCarryHoleFlags) {
    std::unique_ptr<GPCPolygonSet> frame(newSet({rect(0, 0, 30, 30)}));
    std::unique_ptr<GPCPolygon> middle(newPolygon(rect(10, 10, 20, 20)));
    std::unique_ptr<GPCPolygonSet> ring(frame->differenceWithPolygon(middle.get()));
    ASSERT_EQ(ring->count(), 2);
    int holes = 0;
    // Holes are summed over both contours because the test does not rely on which index the hole
    // gets.
    for (int c = 0; c < 2; ++c) {
        holes += ring->getRecord()->hole[c];
        std::unique_ptr<GPCPolygon> p(ring->polygonAtIndex(c));
        EXPECT_EQ(p->isHole(), ring->getRecord()->hole[c] != 0) << "flag agrees with the winding, contour " << c;
    }
    EXPECT_EQ(holes, 1);
    EXPECT_FLOAT_EQ(ring->area(), 800.f);
    // (15, 15) lies within both contours, so insideSet flips twice and ends outside; (5, 15) lies
    // within the outer one alone and flips once.
    EXPECT_FALSE(geomtest::insideSet(*ring, {15, 15}));
    EXPECT_TRUE(geomtest::insideSet(*ring, {5, 15}));

    // An island inside the hole is an outer contour again.
    std::unique_ptr<GPCPolygon> island(newPolygon(rect(13, 13, 17, 17)));
    std::unique_ptr<GPCPolygonSet> nested(ring->unionWithPolygon(island.get()));
    EXPECT_EQ(nested->count(), 3);
    // 900 - 100 for the ring, plus 4 * 4 for the island.
    EXPECT_FLOAT_EQ(nested->area(), 816.f);
}

TEST(PolygonSetBoolean, CutThatSplitsTheFieldGivesSeparateOuterContours) {
    std::unique_ptr<GPCPolygonSet> field(newSet({rect(0, 0, 100, 100)}));
    // The band overshoots the field by 10 at the top and the bottom, so no strip is left joining
    // the halves. What remains is x 0 to 40 and x 60 to 100, each 40 * 100 = 4000.
    std::unique_ptr<GPCPolygon> band(newPolygon(rect(40, -10, 60, 110)));
    std::unique_ptr<GPCPolygonSet> pieces(field->differenceWithPolygon(band.get()));
    ASSERT_EQ(pieces->count(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(pieces->getRecord()->hole[c], 0);
        std::unique_ptr<GPCPolygon> p(pieces->polygonAtIndex(c));
        EXPECT_FLOAT_EQ(p->area(), 4000.f);
    }

    // Pieces touching at a single corner still come out as two contours.
    std::unique_ptr<GPCPolygonSet> corner(
        std::unique_ptr<GPCPolygonSet>(newSet({rect(0, 0, 10, 10)}))
            ->unionWithPolygonSet(std::unique_ptr<GPCPolygonSet>(newSet({rect(10, 10, 20, 20)})).get()));
    EXPECT_EQ(corner->count(), 2);
    EXPECT_FLOAT_EQ(corner->area(), 200.f);
}

TEST(PolygonSetBoolean, CutKeepsThirtyTwoBitCoordinatesExact) {
    // Off the whole numbers but 128 or more: the cut must hand back the very same floats.
    const float x0 = 130.3f, x1 = 517.9f, y0 = 201.7f, y1 = 933.1f, cut0 = 300.7f, cut1 = 340.7f;
    std::unique_ptr<GPCPolygonSet> field(newSet({rect(x0, y0, x1, y1)}));
    // Runs from y 0 to 1000, past the field on both sides, so the new corners take x from the band
    // and y from the field.
    std::unique_ptr<GPCPolygonSet> band(newSet({rect(cut0, 0, cut1, 1000)}));
    std::unique_ptr<GPCPolygonSet> pieces(field->differenceWithPolygonSet(band.get()));
    ASSERT_EQ(pieces->count(), 2);
    std::vector<float> xs, ys;
    for (int c = 0; c < 2; ++c)
        for (const Vec2& p : contourPoints(*pieces, c)) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
    // Plain == and no tolerance: each coordinate must be one of the input floats bit for bit. The
    // band's own y values, 0 and 1000, must not turn up either.
    for (float x : xs) EXPECT_TRUE(x == x0 || x == x1 || x == cut0 || x == cut1) << x;
    for (float y : ys) EXPECT_TRUE(y == y0 || y == y1) << y;
}

TEST(PolygonSetTriangles, TrianglesAndStripsCoverTheIntersection) {
    std::unique_ptr<GPCPolygonSet> field(newSet({{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}}));
    std::unique_ptr<GPCPolygonSet> mask(newSet({rect(5, 5, 25, 25)}));
    tern::Array* triangles = field->triangulateWithMask(mask.get());
    tern::Array* strips = field->triangulateStripWithMask(mask.get());
    // Stops an empty result early, before the loops over the triangles and strips.
    ASSERT_GT(triangles->count(), 0u);
    double covered = 0.0;
    for (tern::Ref* object : *triangles) {
        auto* t = static_cast<tern::PointArray*>(object);
        ASSERT_EQ(t->count(), 3u);
        const Vec2 a = t->getControlPointAtIndex(0), b = t->getControlPointAtIndex(1), c = t->getControlPointAtIndex(2);
        // Half the absolute cross product, so triangles of either winding count as positive.
        covered += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
        const Vec2 centre = (a + b + c) / 3.f;
        // The centre of a triangle lies strictly inside it, so one in the L's notch (x and y both
        // above 10) or left of or below the mask shows a misplaced triangle. Together with the
        // total area this catches both gaps and spill.
        EXPECT_TRUE(centre.x >= 5 && centre.y >= 5 && !(centre.x > 10 && centre.y > 10))
            << "triangle outside the intersection at " << centre.x << ", " << centre.y;
    }
    // The mask leaves x 5 to 20 by y 5 to 10, which is 75, and x 5 to 10 by y 10 to 20, which is
    // 50.
    EXPECT_NEAR(covered, 125.0, 1e-9);
    size_t stripTriangles = 0;
    for (tern::Ref* object : *strips) {
        auto* s = static_cast<tern::PointArray*>(object);
        ASSERT_GE(s->count(), 3u);
        // In a strip each point after the second closes one more triangle, so n points give n - 2:
        // a strip of 4 holds 2.
        stripTriangles += s->count() - 2;
    }
    EXPECT_EQ(stripTriangles, triangles->count());

    GPCPolygonSet empty;
    // An empty operand on either side still gives an array, with nothing in it, and not null.
    EXPECT_EQ(field->triangulateWithMask(&empty)->count(), 0u);
    EXPECT_EQ(empty.triangulateStripWithMask(field.get())->count(), 0u);
}

TEST(PolygonSetArea, HolesSubtractAndOverlapsCountOnce) {
    std::unique_ptr<GPCPolygonSet> withHole(newSet({rect(0, 0, 30, 30), reversed(rect(10, 10, 20, 20))}));
    EXPECT_FLOAT_EQ(withHole->area(), 800.f);
    // Orientation of the inner contour does not matter under the odd rule.
    std::unique_ptr<GPCPolygonSet> sameWinding(newSet({rect(0, 0, 30, 30), rect(10, 10, 20, 20)}));
    // Both contours wind the same way, so a sum steered by winding would give 900 + 100. The odd
    // rule still takes the inner square out: 900 - 100.
    EXPECT_FLOAT_EQ(sameWinding->area(), 800.f);
    std::unique_ptr<GPCPolygonSet> apart(newSet({rect(0, 0, 0.5f, 3), rect(10, 0, 13, 1)}));
    EXPECT_FLOAT_EQ(apart->area(), 1.0f + 3.0f);
}

}  // namespace
