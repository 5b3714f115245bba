// Cost of one cut: a band of 1 to 10 legs subtracted from fields of 1, 5 and 20 contours, then
// the result's area and triangles, as the playfield does after every cut. The same difference
// runs through Boost.Geometry beside our Clipper binding so that the choice of library stays
// measured. Also the textured fill's setPoints (ear clipping and texture coordinates).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// Boost.Geometry's own code trips GCC's maybe-uninitialized analysis once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include "PRKit/PRFilledPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "tern.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>;  // counter-clockwise, open like our records
using BMulti = bg::model::multi_polygon<BPolygon>;

using Contour = std::vector<tern::Vec2>;

// A rectilinear staircase of n vertices (n even, at least 4) filling the box.
Contour staircase(float x0, float y0, float x1, float y1, int n) {
    // Two corners form the bottom edge and each step adds two more, so n = 50 gives 24 steps and 2
    // + 48 = 50 vertices. With n = 4 the single step is as large as the box and the shape is a
    // plain rectangle. An odd n would yield one vertex fewer.
    const int steps = std::max(1, (n - 2) / 2);
    const float w = (x1 - x0) / static_cast<float>(steps), h = (y1 - y0) / static_cast<float>(steps);
    Contour c = {{x0, y0}, {x1, y0}};
    for (int i = 1; i <= steps; ++i) {
        // Each step first rises by h, then runs left by w, so the contour goes counter-clockwise
        // with y up. The last point lands on (x0, y1), and the left side is the implied closing
        // edge, as the first point is not repeated.
        c.push_back({x1 - static_cast<float>(i - 1) * w, y0 + static_cast<float>(i) * h});
        c.push_back({x1 - static_cast<float>(i) * w, y0 + static_cast<float>(i) * h});
    }
    return c;
}

// `contours` staircases in a grid over 640 x 960, `vertices` vertices in all.
std::vector<Contour> makeField(int contours, int vertices) {
    // Clearing the lowest bit rounds down to the even number staircase needs: 200 vertices over 20
    // contours give 10 each.
    const int perContour = std::max(4, (vertices / contours) & ~1);
    const int columns = contours == 1 ? 1 : (contours <= 5 ? contours : 5);
    // Rounds up so that a partly filled last row still gets its height. 20 contours make 5 columns
    // and 4 rows, in cells of 128 x 240.
    const int rows = (contours + columns - 1) / columns;
    const float cw = 640.f / static_cast<float>(columns), ch = 960.f / static_cast<float>(rows);
    std::vector<Contour> field;
    for (int k = 0; k < contours; ++k) {
        const int row = k / columns;
        const float x = static_cast<float>(k % columns) * cw, y = static_cast<float>(row) * ch;
        // The margin of 4 on every side leaves 8 between neighbours, so the contours never touch
        // or share an edge.
        field.push_back(staircase(x + 4, y + 4, x + cw - 4, y + ch - 4, perContour));
    }
    return field;
}

// The rectangles of a path of `legs` legs, 40 wide, zig-zagging over the field.
std::vector<Contour> makeBandLegs(int legs) {
    std::vector<Contour> rects;
    float x = -20, y = 300;
    for (int l = 0; l < legs; ++l) {
        const bool horizontal = l % 2 == 0;
        const float nx = horizontal ? (x < 320 ? 660.f : -20.f) : x;
        // Upright legs share out 600 by the number of legs, and at most half the legs are upright,
        // so y stays between 300 and 600. Ten legs climb 60 at a time, which leaves gaps of 20
        // between level legs 40 wide.
        const float ny = horizontal ? y : y + 600.f / static_cast<float>(legs);
        // Widening by 20 along the leg as well as across it makes successive legs overlap in a 40
        // x 40 square at the turn, so their union is one connected band.
        const float x0 = std::min(x, nx) - 20, x1 = std::max(x, nx) + 20;
        const float y0 = std::min(y, ny) - 20, y1 = std::max(y, ny) + 20;
        rects.push_back({{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});  // clockwise, as the path lists them
        x = nx;
        y = ny;
    }
    return rects;
}

// The caller owns the returned set and must delete it; the callers here hold it in a unique_ptr.
GPCPolygonSet* toSet(const std::vector<Contour>& contours) {
    auto* lists = new tern::Array();
    lists->init();
    for (const Contour& c : contours) {
        auto* points = new tern::PointArray();
        points->init(c.size());
        for (const tern::Vec2& p : c) points->addControlPoint(p);
        lists->addObject(points);
        points->release();
    }
    auto* set = new GPCPolygonSet(lists);
    lists->release();
    return set;
}

GPCPolygonSet* toBand(const std::vector<Contour>& legs) {
    std::unique_ptr<GPCPolygonSet> band(new GPCPolygonSet());
    for (const Contour& leg : legs) {
        std::unique_ptr<GPCPolygonSet> one(toSet({leg}));
        // The union is computed before reset deletes the old band, so the operand is still alive
        // while it is read.
        band.reset(band->unionWithPolygonSet(one.get()));
    }
    return band.release();
}

BMulti toBoost(const std::vector<Contour>& contours) {
    BMulti multi;
    for (const Contour& c : contours) {
        BPolygon polygon;
        for (const tern::Vec2& p : c) polygon.outer().push_back(BPoint(p.x, p.y));
        // Reverses rings that run against the type's counter-clockwise order. The band's
        // rectangles arrive clockwise and would otherwise count as negative area.
        bg::correct(polygon);
        multi.push_back(polygon);
    }
    return multi;
}

BMulti toBoostBand(const std::vector<Contour>& legs) {
    BMulti band;
    for (const Contour& leg : legs) {
        BMulti merged;
        // The result needs a polygon of its own, because band is still being read as an input.
        bg::union_(band, toBoost({leg}), merged);
        band = merged;
    }
    return band;
}

// Arguments: contours, vertices in all, legs.
void cutArguments(benchmark::internal::Benchmark* b) {
    const int shapes[][2] = {{1, 4}, {1, 50}, {1, 200}, {5, 20}, {5, 200}, {20, 80}, {20, 200}};
    for (const auto& s : shapes)
        for (int legs : {1, 4, 10}) b->Args({s[0], s[1], legs});
}

// Field and band are built before the loop, so only the cut and what follows it are timed,
// including the freeing of the result.
void BM_CutOurs(benchmark::State& state) {
    std::unique_ptr<GPCPolygonSet> field(
        toSet(makeField(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))));
    std::unique_ptr<GPCPolygonSet> band(toBand(makeBandLegs(static_cast<int>(state.range(2)))));
    for (auto _ : state) {
        std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(band.get()));
        benchmark::DoNotOptimize(left->area());
        benchmark::DoNotOptimize(left->triangulateWithMask(left.get()));
        // Cleared inside the timed loop, so autoreleased objects do not pile up over the
        // iterations and their release counts as part of the cut.
        tern::AutoreleasePool::getInstance()->clear();
    }
}
BENCHMARK(BM_CutOurs)->Apply(cutArguments)->Unit(benchmark::kMicrosecond);

// The difference alone, to be set against BM_DifferenceBoost on the same shapes; what BM_CutOurs
// takes beyond it goes to area, triangles and clearing the pool.
void BM_DifferenceOurs(benchmark::State& state) {
    std::unique_ptr<GPCPolygonSet> field(
        toSet(makeField(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))));
    std::unique_ptr<GPCPolygonSet> band(toBand(makeBandLegs(static_cast<int>(state.range(2)))));
    for (auto _ : state) {
        std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(band.get()));
        benchmark::DoNotOptimize(left->count());
    }
}
BENCHMARK(BM_DifferenceOurs)->Apply(cutArguments)->Unit(benchmark::kMicrosecond);

void BM_DifferenceBoost(benchmark::State& state) {
    const BMulti field = toBoost(makeField(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const BMulti band = toBoostBand(makeBandLegs(static_cast<int>(state.range(2))));
    for (auto _ : state) {
        BMulti left;
        bg::difference(field, band, left);
        benchmark::DoNotOptimize(left.size());
    }
}
BENCHMARK(BM_DifferenceBoost)->Apply(cutArguments)->Unit(benchmark::kMicrosecond);

Vector2dVector fillPoints(int n) {
    Vector2dVector points;
    for (const tern::Vec2& p : staircase(0, 0, 400, 400, n)) points.push_back(Vector2d(p.x, p.y));
    return points;
}

void BM_SetPoints(benchmark::State& state) {
    // A real texture when the headless GL context came up, so the texture coordinates are computed.
    tern::Texture2D* texture = nullptr;
    if (tern::GLProgramCache::getInstance()->getGLProgram(tern::GLProgramCache::SHADER_NAME_POSITION_TEXTURE)) {
        const std::vector<unsigned char> rgba(64 * 64 * 4, 255);
        texture = new tern::Texture2D();
        texture->initWithData(rgba.data(), 64, 64, tern::Texture2D::PixelFormat::RGBA8888, true);
    }
    const Vector2dVector points = fillPoints(static_cast<int>(state.range(0)));
    PRFilledPolygon* node = PRFilledPolygon::filledPolygonWithPointsAndTexture(points, texture);
    // Holds the node through the loop until the matching release below, whatever happens to the
    // autorelease pool.
    node->retain();
    for (auto _ : state) {
        node->setPoints(points);
        benchmark::DoNotOptimize(node->getVertexCount());
    }
    // A simple polygon of n corners splits into n - 2 triangles, so the counter can be read
    // against 2, 48 and 198 for the three arguments.
    const int triangles = node->getVertexCount() / 3;
    state.counters["triangles"] = triangles;
    node->release();
    // The texture is still null if no GL program was found, hence the release that allows for
    // null.
    TERN_SAFE_RELEASE(texture);
    tern::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_SetPoints)->Arg(4)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    tern::setLogToStderr(false);
    // Has to precede the benchmarks, since BM_SetPoints looks for a GL program to decide whether
    // it can make a texture.
    tern::TestDriver::setUpHeadless();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
