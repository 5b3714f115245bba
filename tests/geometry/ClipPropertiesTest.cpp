// Properties of the booleans over many random axis-aligned fields and bands, the shapes the
// playfield produces: areas add up, membership follows set algebra, orientation of the band is
// irrelevant, and every result contour is a simple outer contour or a correctly flagged hole.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "GeometryFixtures.h"

using geomtest::insideSet;
using geomtest::newSet;
using geomtest::Points;
using geomtest::rect;
using geomtest::reversed;
using tern::Vec2;

namespace {

class RandomShapes {
public:
    explicit RandomShapes(unsigned seed) : rng_(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // A field like the playfield's: a rectangle with a few bands already cut from it, so it may be
    // several contours.
    GPCPolygonSet* field(float grid) {
        std::unique_ptr<GPCPolygonSet> field(newSet({rect(0, 0, 64 * grid, 96 * grid)}));
        const int cuts = integer(0, 3);
        for (int i = 0; i < cuts; ++i) {
            std::unique_ptr<GPCPolygonSet> b(band(grid));
            field.reset(field->differenceWithPolygonSet(b.get()));
        }
        return field.release();
    }

    // A path of 1 to 4 legs, 40 wide in the game; here 4 grid units, as the union of its
    // rectangles, each listed clockwise as the game lists them.
    GPCPolygonSet* band(float grid) {
        const int legs = integer(1, 4);
        int x = integer(-4, 68), y = integer(-4, 100);
        std::unique_ptr<GPCPolygonSet> path(new GPCPolygonSet());
        bool horizontal = integer(0, 1) == 1;
        for (int l = 0; l < legs; ++l) {
            const int length = integer(4, 60) * (integer(0, 1) ? 1 : -1);
            const int nx = horizontal ? x + length : x, ny = horizontal ? y : y + length;
            const float x0 = static_cast<float>(std::min(x, nx) - 2) * grid,
                        x1 = static_cast<float>(std::max(x, nx) + 2) * grid;
            const float y0 = static_cast<float>(std::min(y, ny) - 2) * grid,
                        y1 = static_cast<float>(std::max(y, ny) + 2) * grid;
            std::unique_ptr<GPCPolygonSet> leg(newSet({reversed(rect(x0, y0, x1, y1))}));
            path.reset(path->unionWithPolygonSet(leg.get()));
            x = nx;
            y = ny;
            horizontal = !horizontal;
        }
        return path.release();
    }

private:
    std::mt19937 rng_;
};

constexpr int kRounds = 150;

// A random field, a random band, and the booleans of the two.
struct FieldAndBand {
    FieldAndBand(RandomShapes& shapes, float grid)
        : a(shapes.field(grid)),
          b(shapes.band(grid)),
          diff(a->differenceWithPolygonSet(b.get())),
          both(a->intersectWithPolygonSet(b.get())),
          either(a->unionWithPolygonSet(b.get())) {}
    std::unique_ptr<GPCPolygonSet> a, b, diff, both, either;
};

TEST(ClipProperties, AreasOfDifferenceAndIntersectionAddUpOnWholeCoordinates) {
    RandomShapes shapes(20240611);
    for (int round = 0; round < kRounds; ++round) {
        const FieldAndBand shapesOfRound(shapes, 10.f);
        const auto& [a, b, diff, both, either] = shapesOfRound;
        // Whole-number corners: nothing is lost to truncation, so the sums are exact.
        EXPECT_EQ(diff->area() + both->area(), a->area()) << "round " << round;
        EXPECT_EQ(either->area(), a->area() + b->area() - both->area()) << "round " << round;
        EXPECT_EQ(a->area(), static_cast<float>(geomtest::exactArea(*a))) << "round " << round;
    }
}

TEST(ClipProperties, TruncationCostsLessThanHalfAUnitPerTriangle) {
    RandomShapes shapes(7);
    for (int round = 0; round < kRounds; ++round) {
        // Corners off the whole numbers, so every triangle may lose up to a half.
        const FieldAndBand shapesOfRound(shapes, 3.3f);
        const auto& [a, b, diff, both, either] = shapesOfRound;
        for (const GPCPolygonSet* s : {a.get(), diff.get(), both.get()}) {
            const double exact = geomtest::exactArea(*s);
            const double triangles = static_cast<double>(s->triangulateWithMask(s)->count());
            // The 32-bit cross products themselves are good to a few hundredths.
            EXPECT_LE(s->area(), exact + 0.05 * triangles + 1e-3) << "round " << round;
            EXPECT_GE(s->area(), exact - 0.55 * triangles - 1e-3) << "round " << round;
        }
        const double slack = 0.55 * static_cast<double>(a->triangulateWithMask(a.get())->count() +
                                                        diff->triangulateWithMask(diff.get())->count() +
                                                        both->triangulateWithMask(both.get())->count());
        EXPECT_NEAR(diff->area() + both->area(), a->area(), slack) << "round " << round;
    }
}

TEST(ClipProperties, MembershipFollowsSetAlgebra) {
    RandomShapes shapes(99);
    for (int round = 0; round < kRounds; ++round) {
        const FieldAndBand shapesOfRound(shapes, 10.f);
        const auto& [a, b, diff, both, either] = shapesOfRound;
        std::unique_ptr<GPCPolygonSet> odd(a->xorWithPolygonSet(b.get()));
        for (int k = 0; k < 40; ++k) {
            // Off the 10-unit grid, so no probe lies on an edge.
            const Vec2 p(static_cast<float>(shapes.integer(-60, 700)) + 0.5f,
                         static_cast<float>(shapes.integer(-60, 1020)) + 0.5f);
            const bool inA = insideSet(*a, p), inB = insideSet(*b, p);
            EXPECT_EQ(insideSet(*diff, p), inA && !inB) << "round " << round << " at " << p.x << "," << p.y;
            EXPECT_EQ(insideSet(*both, p), inA && inB) << "round " << round << " at " << p.x << "," << p.y;
            EXPECT_EQ(insideSet(*either, p), inA || inB) << "round " << round << " at " << p.x << "," << p.y;
            EXPECT_EQ(insideSet(*odd, p), inA != inB) << "round " << round << " at " << p.x << "," << p.y;
        }
    }
}

TEST(ClipProperties, ClockwiseBandCutsLikeCounterClockwise) {
    RandomShapes shapes(5);
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<GPCPolygonSet> a(shapes.field(10.f));
        std::unique_ptr<GPCPolygonSet> b(shapes.band(10.f));
        std::vector<Points> flipped;
        flipped.reserve(static_cast<size_t>(b->count()));
        for (int c = 0; c < b->count(); ++c) flipped.push_back(reversed(geomtest::contourPoints(*b, c)));
        std::unique_ptr<GPCPolygonSet> bFlipped(newSet(flipped));
        std::unique_ptr<GPCPolygonSet> d1(a->differenceWithPolygonSet(b.get()));
        std::unique_ptr<GPCPolygonSet> d2(a->differenceWithPolygonSet(bFlipped.get()));
        EXPECT_EQ(d1->area(), d2->area()) << "round " << round;
        EXPECT_EQ(d1->count(), d2->count()) << "round " << round;
    }
}

TEST(ClipProperties, ResultContoursAreSeparateAndFlaggedByWinding) {
    RandomShapes shapes(31337);
    int splits = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<GPCPolygonSet> a(shapes.field(10.f));
        std::unique_ptr<GPCPolygonSet> b(shapes.band(10.f));
        std::unique_ptr<GPCPolygonSet> diff(a->differenceWithPolygonSet(b.get()));
        float pieces = 0.f;
        int outer = 0;
        for (int c = 0; c < diff->count(); ++c) {
            std::unique_ptr<GPCPolygon> p(diff->polygonAtIndex(c));
            EXPECT_GE(p->count(), 3) << "round " << round;
            EXPECT_EQ(p->isHole(), diff->getRecord()->hole[c] != 0) << "round " << round << " contour " << c;
            if (!p->isHole()) {
                ++outer;
                pieces += p->area();
            } else {
                pieces -= p->area();
            }
        }
        // Pieces are disjoint: their own areas add up to the set's.
        EXPECT_EQ(pieces, diff->area()) << "round " << round;
        if (outer > 1) ++splits;
    }
    EXPECT_GT(splits, 0) << "the random bands never split a field; the property was not exercised";
}

}  // namespace
