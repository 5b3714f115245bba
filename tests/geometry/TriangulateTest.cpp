// Ear clipping: the exact triangles and their order, the give-up budget on broken contours, and
// the inside and ear tests on their boundaries.
#include <gtest/gtest.h>

#include "PRKit/PRTesselTriangulator.h"
#include "PRKit/Triangulate.h"

namespace {

struct EarCase {
    const char* name;
    Vector2dVector contour;
    Vector2dVector triangles;
};

// Worked out from the clipping order: the first test is the corner at the last point, and
// after a cut the next test starts at the third corner of the ear just cut.
const EarCase kEarCases[] = {
    {"counter-clockwise square",
     {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
     {{0, 10}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"clockwise square", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{0, 10}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
    {"counter-clockwise triangle", {{0, 0}, {4, 0}, {0, 3}}, {{0, 3}, {0, 0}, {4, 0}}},
    {"clockwise triangle", {{0, 0}, {0, 3}, {4, 0}}, {{0, 0}, {4, 0}, {0, 3}}},
    {"three collinear points", {{0, 0}, {5, 0}, {10, 0}}, {}},
    {"repeated point", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {0, 10}, {0, 0}}},
    {"two points", {{0, 0}, {10, 0}}, {}},
    {"no points", {}, {}},
};

TEST(EarClipping, ExactTrianglesInOrder) {
    PRTesselTriangulator triangulator;
    for (const EarCase& c : kEarCases) {
        const Vector2dVector result = triangulator.triangulateVertices(c.contour);
        ASSERT_EQ(result.size(), c.triangles.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i)
            EXPECT_TRUE(result[i] == c.triangles[i])
                << c.name << " point " << i << ": (" << result[i].x << ", " << result[i].y << ") expected ("
                << c.triangles[i].x << ", " << c.triangles[i].y << ")";
    }
}

TEST(EarClipping, ProcessReportsWhetherItFinished) {
    struct Case {
        Vector2dVector contour;
        bool finished;
        size_t points;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 6},
        {{{0, 0}, {5, 0}, {10, 0}}, false, 0},
        {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false, 3},
        {{{0, 0}, {10, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        Vector2dVector result = {{99, 99}};  // appended to, never cleared
        EXPECT_EQ(Triangulate::Process(c.contour, result), c.finished) << c.contour.size();
        ASSERT_EQ(result.size(), 1 + c.points) << c.contour.size();
        EXPECT_TRUE(result[0] == Vector2d(99, 99));
    }
}

float signedArea(const Vector2d& a, const Vector2d& b, const Vector2d& c) {
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.f;
}

TEST(EarClipping, FinishedContoursGiveCounterClockwiseTrianglesCoveringTheArea) {
    const Vector2dVector contours[] = {
        // A point in the middle of a straight edge does not stop the clipping.
        {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
        {{0, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 0}, {0, 0}},                      // the same L, clockwise
        {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},  // a U
    };
    for (const Vector2dVector& contour : contours) {
        Vector2dVector result;
        ASSERT_TRUE(Triangulate::Process(contour, result)) << contour.size();
        ASSERT_EQ(result.size(), 3 * (contour.size() - 2)) << contour.size();
        float covered = 0.f;
        for (size_t t = 0; t < result.size(); t += 3) {
            const float a = signedArea(result[t], result[t + 1], result[t + 2]);
            EXPECT_GT(a, 0.f) << "triangle " << t / 3 << " of a contour of " << contour.size();
            covered += a;
        }
        EXPECT_FLOAT_EQ(covered, std::abs(Triangulate::Area(contour))) << contour.size();
    }
}

TEST(EarClipping, AreaSignAndInsideTestBoundaries) {
    EXPECT_FLOAT_EQ(Triangulate::Area({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 100.f);
    EXPECT_FLOAT_EQ(Triangulate::Area({{0, 10}, {10, 10}, {10, 0}, {0, 0}}), -100.f);
    EXPECT_FLOAT_EQ(Triangulate::Area({}), 0.f);

    // Triangle (0,0), (10,0), (0,10): edges and corners count as inside.
    struct Case {
        float px, py;
        bool inside;
    } cases[] = {
        {2, 2, true},  {5, 0, true},  {0, 5, true},   {5, 5, true},   {0, 0, true},
        {10, 0, true}, {6, 6, false}, {-1, 2, false}, {2, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Triangulate::InsideTriangle(0, 0, 10, 0, 0, 10, c.px, c.py), c.inside) << c.px << "," << c.py;
}

TEST(EarClipping, SnipRejectsReflexCornersAndPointsOnTheEar) {
    // Corner (0,0)-(10,0)-(10,10) of the working polygon 0..n-1.
    const int order[] = {0, 1, 2, 3};
    const Vector2dVector clear = {{0, 0}, {10, 0}, {10, 10}, {-5, 5}};
    EXPECT_TRUE(Triangulate::Snip(clear, 0, 1, 2, 4, order));
    // The fourth point lies on the ear's closing edge (0,0)-(10,10): no ear.
    const Vector2dVector onEdge = {{0, 0}, {10, 0}, {10, 10}, {5, 5}};
    EXPECT_FALSE(Triangulate::Snip(onEdge, 0, 1, 2, 4, order));
    // A clockwise (reflex) corner and a straight one are never ears.
    const Vector2dVector reflex = {{0, 0}, {10, 10}, {10, 0}, {-5, 5}};
    EXPECT_FALSE(Triangulate::Snip(reflex, 0, 1, 2, 4, order));
    const Vector2dVector straight = {{0, 0}, {5, 0}, {10, 0}, {5, -5}};
    EXPECT_FALSE(Triangulate::Snip(straight, 0, 1, 2, 4, order));
}

}  // namespace
