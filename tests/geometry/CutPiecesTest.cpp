// The pieces a cut leaves, checked against a raster of the same shapes: random fields with
// bands laid on them the way the playfield lays them (legs 40 wide, each end pushed 20 on),
// whose turn points are often snapped onto the field's own edges, so that band edges run along
// field edges, end flush with notches or stop half a unit short. Every result must cover
// exactly field minus band, hold one simple outer contour per connected piece (pieces meeting
// at a corner are separate), keep every corner an input coordinate, and triangulate with the
// fill's ear clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GeometryFixtures.h"
#include "PRKit/Triangulate.h"
#include "playfield/MainGameLayer.h"

using geomtest::newSet;
using geomtest::Points;
using geomtest::rect;
using tern::Vec2;

namespace {

constexpr float kHalfWidth = 20.f;
constexpr float kExtension = 20.f;

struct Box {
    double x0, y0, x1, y1;
};

struct Path {
    Points points;
    std::vector<int> directions;
};

int directionOf(Vec2 from, Vec2 to) {
    if (to.x > from.x) return 1;
    if (to.x < from.x) return 2;
    if (to.y > from.y) return 4;
    if (to.y < from.y) return 8;
    return 0;
}

// The rectangles of the legs worked out on their own, as the reference for the band: a leg of
// no length has no direction and covers nothing.
std::vector<Box> legBoxes(const Path& path) {
    std::vector<Box> boxes;
    for (size_t i = 1; i < path.points.size(); ++i) {
        const Vec2 a = path.points[i - 1];
        const Vec2 e = MainGameLayer::validateAddPaddingPoint(path.points[i], directionFromCode(path.directions[i - 1]),
                                                              kExtension);
        if (a == e) continue;
        if (a.y == e.y)
            boxes.push_back({std::min(a.x, e.x), a.y - kHalfWidth, std::max(a.x, e.x), a.y + kHalfWidth});
        else
            boxes.push_back({a.x - kHalfWidth, std::min(a.y, e.y), a.x + kHalfWidth, std::max(a.y, e.y)});
    }
    return boxes;
}

GPCPolygonSet* bandOf(const Path& path) {
    tern::PointArray* points = tern::PointArray::create(path.points.size());
    for (const Vec2& p : path.points) points->addControlPoint(p);
    tern::Array* directions = tern::Array::create();
    for (int d : path.directions) directions->addObject(tern::Integer::create(d));
    GPCPolygonSet* band = MainGameLayer::makePoligonsetFromPointArray(points, directions);
    return band != nullptr ? band : new GPCPolygonSet();
}

std::vector<std::vector<ClipVertex>> contoursOf(const GPCPolygonSet& set) {
    std::vector<std::vector<ClipVertex>> out;
    const ClipPolygon* r = set.getRecord();
    out.reserve(static_cast<size_t>(r->contourCount));
    for (int c = 0; c < r->contourCount; ++c)
        out.emplace_back(r->contour[c].vertex, r->contour[c].vertex + r->contour[c].count);
    return out;
}

double signedArea(const std::vector<ClipVertex>& v) {
    double a = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const ClipVertex& p = v[i];
        const ClipVertex& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

// Membership is sampled at cell centres on the grid of every coordinate that occurs. All
// corners lie on multiples of 0.5 (or on the floats the test names), so each cell of this grid
// is a block of 0.5-unit cells that are all in or all out: it is the 0.5-unit raster with equal
// runs stored once, which keeps thousands of rounds cheap.
class Raster {
public:
    void addCoordinates(const std::vector<std::vector<ClipVertex>>& contours) {
        for (const auto& c : contours)
            for (const ClipVertex& v : c) {
                if (std::isfinite(v.x)) xs_.push_back(v.x);
                if (std::isfinite(v.y)) ys_.push_back(v.y);
            }
    }
    void addCoordinates(const std::vector<Box>& boxes) {
        for (const Box& b : boxes) {
            xs_.insert(xs_.end(), {b.x0, b.x1});
            ys_.insert(ys_.end(), {b.y0, b.y1});
        }
    }
    void seal() {
        for (auto* v : {&xs_, &ys_}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        cols_ = xs_.size() > 1 ? static_cast<int>(xs_.size()) - 1 : 0;
        rows_ = ys_.size() > 1 ? static_cast<int>(ys_.size()) - 1 : 0;
    }
    int cells() const { return cols_ * rows_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    double cellArea(int k) const {
        return (xs_[k % cols_ + 1] - xs_[k % cols_]) * (ys_[k / cols_ + 1] - ys_[k / cols_]);
    }

    // Even-odd membership of every cell in the contours, one scanline per row.
    std::vector<char> fill(const std::vector<std::vector<ClipVertex>>& contours) const {
        std::vector<char> in(cells(), 0);
        std::vector<double> crossings;
        for (int j = 0; j < rows_; ++j) {
            const double y = (ys_[j] + ys_[j + 1]) / 2;
            crossings.clear();
            for (const auto& c : contours)
                for (size_t i = 0; i < c.size(); ++i) {
                    const ClipVertex& p = c[i];
                    const ClipVertex& q = c[(i + 1) % c.size()];
                    if ((p.y > y) != (q.y > y)) crossings.push_back(p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x));
                }
            std::sort(crossings.begin(), crossings.end());
            size_t next = 0;
            bool inside = false;
            for (int i = 0; i < cols_; ++i) {
                const double x = (xs_[i] + xs_[i + 1]) / 2;
                while (next < crossings.size() && crossings[next] < x) {
                    inside = !inside;
                    ++next;
                }
                in[j * cols_ + i] = inside;
            }
        }
        return in;
    }

    std::vector<char> fill(const std::vector<Box>& boxes) const {
        std::vector<char> in(cells(), 0);
        for (int j = 0; j < rows_; ++j) {
            const double y = (ys_[j] + ys_[j + 1]) / 2;
            for (int i = 0; i < cols_; ++i) {
                const double x = (xs_[i] + xs_[i + 1]) / 2;
                for (const Box& b : boxes)
                    if (x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1) in[j * cols_ + i] = 1;
            }
        }
        return in;
    }

    // 4-connected pieces: the label of every cell that is in (-1 for the others), and their count.
    int label(const std::vector<char>& in, std::vector<int>& labels) const {
        labels.assign(cells(), -1);
        int pieces = 0;
        std::vector<int> stack;
        for (int start = 0; start < cells(); ++start) {
            if (!in[start] || labels[start] >= 0) continue;
            labels[start] = pieces;
            stack.push_back(start);
            while (!stack.empty()) {
                const int k = stack.back();
                stack.pop_back();
                const int i = k % cols_, j = k / cols_;
                const int around[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
                for (const auto& n : around) {
                    if (n[0] < 0 || n[0] >= cols_ || n[1] < 0 || n[1] >= rows_) continue;
                    const int m = n[1] * cols_ + n[0];
                    if (in[m] && labels[m] < 0) {
                        labels[m] = pieces;
                        stack.push_back(m);
                    }
                }
            }
            ++pieces;
        }
        return pieces;
    }

private:
    std::vector<double> xs_, ys_;
    int cols_ = 0, rows_ = 0;
};

long double cross(const ClipVertex& o, const ClipVertex& a, const ClipVertex& b) {
    return (static_cast<long double>(a.x) - o.x) * (static_cast<long double>(b.y) - o.y) -
           (static_cast<long double>(a.y) - o.y) * (static_cast<long double>(b.x) - o.x);
}

// Whether the closed segments a-b and c-d share a point.
bool meet(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipVertex& d) {
    const long double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](const ClipVertex& p, const ClipVertex& q, const ClipVertex& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && on(a, b, c)) || (d2 == 0 && on(a, b, d)) || (d3 == 0 && on(c, d, a)) || (d4 == 0 && on(c, d, b));
}

// Simple and nothing wasted: every vertex a real corner (no straight-through vertex, no spike
// doubling back), no vertex twice, and no two edges meeting anywhere but at the corner they
// share. The game's own shapes also have only horizontal and vertical edges.
std::string simplicityFault(const std::vector<ClipVertex>& v, bool rectilinear = true) {
    const size_t n = v.size();
    if (n < 3 || (rectilinear && n < 4)) return "too few corners";
    for (size_t i = 0; i < n; ++i) {
        const ClipVertex& p = v[i];
        const ClipVertex& q = v[(i + 1) % n];
        const ClipVertex& r = v[(i + 2) % n];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a corner that is not finite";
        if (rectilinear && p.x != q.x && p.y != q.y) return "a slanted edge";
        if (p.x == q.x && p.y == q.y) return "a repeated vertex";
        if (cross(p, q, r) == 0) return "a vertex that is no corner (straight on or a spike)";
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (v[i].x == v[j].x && v[i].y == v[j].y) return "a vertex visited twice";
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // the closing edge shares vertex 0
            if (meet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n])) return "two edges that meet away from a corner";
        }
    return "";
}

// Triangles of the fill's ear clipping, which gives up on contours that are not simple.
bool earClipsWhole(const std::vector<ClipVertex>& v) {
    Vector2dVector contour, triangles;
    for (const ClipVertex& p : v) contour.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    if (!Triangulate::Process(contour, triangles)) return false;
    double area = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const Vector2d &a = triangles[t], &b = triangles[t + 1], &c = triangles[t + 2];
        area += std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    }
    const double exact = std::fabs(signedArea(v));
    return std::fabs(area - exact) <= 1e-6 * std::max(1.0, exact);
}

// Everything a result must be against its reference region (the cells `expected` marks on a
// raster over the inputs' coordinates). Returns the number of pieces, or -1 after a failure.
template <class Expected>
int checkPieces(const GPCPolygonSet& result, const std::vector<std::vector<ClipVertex>>& inputContours,
                const std::vector<Box>& inputBoxes, Expected expectedOf, const std::string& what) {
    const auto resultContours = contoursOf(result);
    Raster raster;
    raster.addCoordinates(inputContours);
    raster.addCoordinates(inputBoxes);
    raster.addCoordinates(resultContours);
    raster.seal();

    // Every corner of the result is an input coordinate, bit for bit.
    std::vector<double> xs, ys;
    for (const auto& c : inputContours)
        for (const ClipVertex& v : c) {
            xs.push_back(v.x);
            ys.push_back(v.y);
        }
    for (const Box& b : inputBoxes) {
        xs.insert(xs.end(), {b.x0, b.x1});
        ys.insert(ys.end(), {b.y0, b.y1});
    }
    for (const auto& c : resultContours)
        for (const ClipVertex& v : c) {
            const bool known =
                std::find(xs.begin(), xs.end(), v.x) != xs.end() && std::find(ys.begin(), ys.end(), v.y) != ys.end();
            EXPECT_TRUE(known) << what << ": corner (" << v.x << ", " << v.y << ") is no input coordinate";
            if (!known) return -1;
        }

    const std::vector<char> expected = expectedOf(raster), got = raster.fill(resultContours);
    for (int k = 0; k < raster.cells(); ++k) {
        EXPECT_EQ(got[k], expected[k]) << what << ": region differs in cell " << k % raster.cols() << ", "
                                       << k / raster.cols();
        if (got[k] != expected[k]) return -1;
    }

    std::vector<int> labels;
    const int pieces = raster.label(expected, labels);
    // Each cell belongs to the smallest outer contour around it: with a piece inside another's
    // hole, that is the inner piece's own contour.
    std::vector<int> owner(raster.cells(), -1);
    std::vector<double> ownerArea(raster.cells(), 0.0);
    int outer = 0;
    for (size_t c = 0; c < resultContours.size(); ++c) {
        const std::string fault = simplicityFault(resultContours[c]);
        EXPECT_EQ(fault, "") << what << ": contour " << c;
        if (!fault.empty()) return -1;
        const double area = signedArea(resultContours[c]);
        EXPECT_EQ(result.getRecord()->hole[c] != 0, area < 0) << what << ": hole flag of contour " << c;
        if (area < 0) continue;
        ++outer;
        EXPECT_TRUE(earClipsWhole(resultContours[c])) << what << ": the fill cannot triangulate contour " << c;
        const std::vector<char> inside = raster.fill({resultContours[c]});
        for (int k = 0; k < raster.cells(); ++k)
            if (inside[k] && expected[k] && (owner[k] < 0 || area < ownerArea[k])) {
                owner[k] = static_cast<int>(c);
                ownerArea[k] = area;
            }
    }
    EXPECT_EQ(outer, pieces) << what << ": outer contours against connected pieces";
    if (outer != pieces) return -1;
    // One contour per piece: a piece never spans two contours, a contour never two pieces.
    std::vector<int> contourOfPiece(pieces, -1), pieceOfContour(resultContours.size(), -1);
    for (int k = 0; k < raster.cells(); ++k) {
        if (!expected[k]) continue;
        EXPECT_GE(owner[k], 0) << what << ": cell outside every contour";
        if (owner[k] < 0) return -1;
        int& c = contourOfPiece[labels[k]];
        int& p = pieceOfContour[owner[k]];
        if (c < 0) c = owner[k];
        if (p < 0) p = labels[k];
        EXPECT_EQ(c, owner[k]) << what << ": piece " << labels[k] << " spans two contours";
        EXPECT_EQ(p, labels[k]) << what << ": contour " << owner[k] << " spans two pieces";
        if (c != owner[k] || p != labels[k]) return -1;
    }
    return pieces;
}

// The field minus the legs' rectangles.
int checkCut(const GPCPolygonSet& field, const std::vector<Box>& legs, const GPCPolygonSet& result,
             const std::string& what) {
    const auto fieldContours = contoursOf(field);
    return checkPieces(
        result, fieldContours, legs,
        [&](const Raster& raster) {
            const std::vector<char> inField = raster.fill(fieldContours), inBand = raster.fill(legs);
            std::vector<char> expected(raster.cells());
            for (int k = 0; k < raster.cells(); ++k) expected[k] = inField[k] && !inBand[k];
            return expected;
        },
        what);
}

// The union of the legs' rectangles.
int checkBand(const std::vector<Box>& legs, const GPCPolygonSet& band, const std::string& what) {
    return checkPieces(
        band, {}, legs, [&](const Raster& raster) { return raster.fill(legs); }, what);
}

class RandomCuts {
public:
    explicit RandomCuts(unsigned seed) : rng_(seed) {}

    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    float half(int lo, int hi) { return static_cast<float>(integer(2 * lo, 2 * hi)) / 2.f; }

    GPCPolygonSet* field() {
        const float x0 = half(0, 100), y0 = half(0, 100);
        std::unique_ptr<GPCPolygonSet> f(newSet({rect(x0, y0, x0 + half(80, 560), y0 + half(120, 800))}));
        for (int cuts = integer(0, 3); cuts > 0; --cuts) {
            std::unique_ptr<GPCPolygonSet> b(bandOf(path(*f, integer(1, 4), false)));
            f.reset(f->differenceWithPolygonSet(b.get()));
        }
        return f.release();
    }

    // Quarter turns only, as the runner makes them; a turn point is often one of the field's
    // coordinates moved by 0, 20, 40 or 0.5 either way.
    Path path(const GPCPolygonSet& field, int legs, bool allowStill) {
        xs_.clear();
        ys_.clear();
        for (const auto& c : contoursOf(field))
            for (const ClipVertex& v : c) {
                xs_.push_back(static_cast<float>(v.x));
                ys_.push_back(static_cast<float>(v.y));
            }
        Path p;
        Vec2 at(coordinate(xs_, -40, 700), coordinate(ys_, -40, 1000));
        p.points.push_back(at);
        bool horizontal = chance(0.5);
        for (int l = 0; l < legs; ++l) {
            Vec2 next = at;
            for (int attempt = 0; attempt < 8 && next == at; ++attempt) {
                if (horizontal)
                    next.x = coordinate(xs_, -40, 700);
                else
                    next.y = coordinate(ys_, -40, 1000);
                if (allowStill && chance(0.05)) break;
            }
            // A leg of no length has no direction.
            p.directions.push_back(directionOf(at, next));
            p.points.push_back(next);
            // Later legs snap onto this one's edges too, so a band can meet itself.
            xs_.push_back(next.x);
            ys_.push_back(next.y);
            at = next;
            horizontal = !horizontal;
        }
        p.directions.push_back(p.directions.back());
        return p;
    }

private:
    float coordinate(const std::vector<float>& existing, int lo, int hi) {
        if (existing.empty() || chance(0.2)) return half(lo, hi);
        // A band's edges run 20 to the side of its legs and its ends 20 past them: +-20 puts
        // them on the field's edges, 0 and +-40 a band's width away, +-0.5 just short.
        // Half the time the same vertex as the last coordinate: corners of a band then land on
        // corners of the field, where pieces meet at a single point.
        static const float offsets[] = {0.f, 20.f, -20.f, 20.f, -20.f, 40.f, -40.f, 0.5f, -0.5f};
        if (vertex_ >= existing.size() || chance(0.5))
            vertex_ = static_cast<size_t>(integer(0, static_cast<int>(existing.size()) - 1));
        return existing[vertex_] + offsets[integer(0, 8)];
    }

    std::mt19937 rng_;
    std::vector<float> xs_, ys_;
    size_t vertex_ = 0;
};

TEST(CutPieces, RandomFieldsAndBandsLeaveOneSimpleContourPerPiece) {
    RandomCuts random(20261223);
    int splits = 0, touching = 0;
    for (int round = 0; round < 3000; ++round) {
        std::unique_ptr<GPCPolygonSet> field(random.field());
        const Path path = random.path(*field, random.integer(1, 12), true);
        std::unique_ptr<GPCPolygonSet> band(bandOf(path));
        std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(band.get()));
        const std::string what = "round " + std::to_string(round);
        const std::vector<Box> legs = legBoxes(path);
        // The band on its own is the legs' union, simple too.
        if (checkBand(legs, *band, what + " band") < 0) break;
        const int pieces = checkCut(*field, legs, *left, what);
        if (pieces < 0) break;
        if (pieces > 1) ++splits;
        // Corners shared by two contours: pieces that meet at a point were kept apart.
        const auto contours = contoursOf(*left);
        for (size_t a = 0; a < contours.size(); ++a)
            for (size_t b = a + 1; b < contours.size(); ++b)
                for (const ClipVertex& u : contours[a])
                    for (const ClipVertex& v : contours[b])
                        if (u.x == v.x && u.y == v.y) ++touching;
        tern::AutoreleasePool::getInstance()->clear();
    }
    // The generator must reach the cases that matter, or the property says nothing.
    EXPECT_GT(splits, 300);
    EXPECT_GT(touching, 0);
}

// A cut of the given legs (as rectangles, clockwise like the playfield's) from the field.
struct NamedCut {
    const char* name;
    Points field;
    std::vector<Box> earlier, band;
    int pieces;
};

GPCPolygonSet* boxesSet(const std::vector<Box>& boxes) {
    std::unique_ptr<GPCPolygonSet> set(new GPCPolygonSet());
    for (const Box& b : boxes) {
        std::unique_ptr<GPCPolygonSet> one(
            newSet({geomtest::reversed(rect(float(b.x0), float(b.y0), float(b.x1), float(b.y1)))}));
        set.reset(set->unionWithPolygonSet(one.get()));
    }
    return set.release();
}

TEST(CutPieces, CasesThatOnceCameBackJoined) {
    const NamedCut cases[] = {
        // The second band's top edge lies on the floor of the first cut's notch: three pieces,
        // not two rectangles joined by a zero-width bridge along y = 690.5.
        {"bridge along a notch floor",
         rect(86, 131, 454, 731),
         {{120, 690.5, 160, 731}},
         {{-38, 650.5, 633, 690.5}},
         3},
        // A band ending flush with the far side of an earlier notch: the piece above it is a
        // plain rectangle, with no zero-width spike along the band's edge.
        {"spike at a notch's far side", rect(0, 0, 100, 100), {{60, 60, 80, 120}}, {{-20, 20, 80, 60}}, 2},
        // Two pieces meeting at a single corner are two contours.
        {"pieces meeting at a corner", rect(0, 0, 100, 100), {{50, -20, 120, 50}}, {{-20, 50, 50, 120}}, 2},
    };
    for (const NamedCut& c : cases) {
        std::unique_ptr<GPCPolygonSet> start(newSet({c.field}));
        std::unique_ptr<GPCPolygonSet> earlier(boxesSet(c.earlier));
        std::unique_ptr<GPCPolygonSet> field(start->differenceWithPolygonSet(earlier.get()));
        std::unique_ptr<GPCPolygonSet> band(boxesSet(c.band));
        std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(band.get()));
        EXPECT_EQ(checkCut(*field, c.band, *left, c.name), c.pieces) << c.name;
        EXPECT_EQ(left->count(), c.pieces) << c.name;
    }
    // The spike case in detail: the piece above the band is exactly its four corners.
    std::unique_ptr<GPCPolygonSet> start(newSet({rect(0, 0, 100, 100)}));
    std::unique_ptr<GPCPolygonSet> notch(boxesSet({{60, 60, 80, 120}}));
    std::unique_ptr<GPCPolygonSet> field(start->differenceWithPolygonSet(notch.get()));
    std::unique_ptr<GPCPolygonSet> band(boxesSet({{-20, 20, 80, 60}}));
    std::unique_ptr<GPCPolygonSet> left(field->differenceWithPolygonSet(band.get()));
    bool found = false;
    for (int i = 0; i < left->count(); ++i) {
        std::unique_ptr<GPCPolygon> piece(left->polygonAtIndex(i));
        if (!piece->containtPosition({30, 80})) continue;
        found = true;
        EXPECT_EQ(piece->count(), 4);
        EXPECT_FLOAT_EQ(piece->area(), 60 * 40);
    }
    EXPECT_TRUE(found);
}

// Floats anywhere, not only whole and half points: 10.1 must come back as the same 10.1f.
TEST(CutPieces, CornersComeBackBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> any(-3.f, 700.f);
    for (int round = 0; round < 300; ++round) {
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            x[i] = any(rng);
            y[i] = any(rng);
        }
        if (round == 0) x[0] = 10.1f;
        std::sort(x, x + 4);
        std::sort(y, y + 4);
        std::unique_ptr<GPCPolygonSet> field(newSet({rect(x[0], y[0], x[3], y[3])}));
        std::unique_ptr<GPCPolygonSet> band(newSet({geomtest::reversed(rect(x[1], y[1] - 700, x[2], y[2]))}));
        for (ClipOp op : {ClipOp::Difference, ClipOp::Union, ClipOp::Intersection, ClipOp::Xor}) {
            GPCPolygonSet* r = op == ClipOp::Difference     ? field->differenceWithPolygonSet(band.get())
                               : op == ClipOp::Union        ? field->unionWithPolygonSet(band.get())
                               : op == ClipOp::Intersection ? field->intersectWithPolygonSet(band.get())
                                                            : field->xorWithPolygonSet(band.get());
            ASSERT_GT(r->count(), 0);
            const float inputs[] = {x[0], x[1], x[2], x[3], y[0], y[1] - 700, y[1], y[2], y[3]};
            for (int c = 0; c < r->count(); ++c) {
                std::unique_ptr<GPCPolygon> piece(r->polygonAtIndex(c));
                for (int i = 0; i < piece->count(); ++i) {
                    const Vec2 p = piece->pointAtIndex(i);
                    for (float v : {p.x, p.y})
                        EXPECT_NE(std::find(std::begin(inputs), std::end(inputs), v), std::end(inputs))
                            << "round " << round << ": " << v << " moved";
                }
            }
            delete r;
        }
    }
    // Shapes the general clipper takes (a slanted edge) keep their corners too.
    std::unique_ptr<GPCPolygonSet> slanted(newSet({{{10.1f, 10.1f}, {200.3f, 10.1f}, {10.1f, 150.7f}}}));
    std::unique_ptr<GPCPolygonSet> cut(newSet({rect(-10, -10, 50.3f, 300)}));
    std::unique_ptr<GPCPolygonSet> left(slanted->differenceWithPolygonSet(cut.get()));
    ASSERT_EQ(left->count(), 1);
    std::unique_ptr<GPCPolygon> piece(left->polygonAtIndex(0));
    bool kept = false;
    for (int i = 0; i < piece->count(); ++i) kept |= piece->pointAtIndex(i) == Vec2(200.3f, 10.1f);
    EXPECT_TRUE(kept);
}

// Broken input keeps its sound handling (clamped, empty) through every new pass: no crash, no
// endless loop, and whatever comes back is finite and simple.
TEST(CutPieces, BrokenCoordinatesAndBandsGiveSoundResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float bad[] = {nan, inf, -inf, 1e30f, -1e30f, 3e38f};
    RandomCuts random(404);
    for (int round = 0; round < 400; ++round) {
        std::unique_ptr<GPCPolygonSet> field(random.field());
        Path path = random.path(*field, random.integer(1, 12), true);
        const size_t spoilt = static_cast<size_t>(random.integer(0, static_cast<int>(path.points.size()) - 1));
        if (random.chance(0.5))
            path.points[spoilt].x = bad[random.integer(0, 5)];
        else
            path.points[spoilt].y = bad[random.integer(0, 5)];
        std::unique_ptr<GPCPolygonSet> band(bandOf(path));
        std::unique_ptr<GPCPolygonSet> broken(
            newSet({rect(0, 0, bad[round % 6], 100), {{nan, nan}, {nan, 1}, {1, nan}}}));
        const GPCPolygonSet* others[] = {band.get(), broken.get()};
        for (const GPCPolygonSet* other : others) {
            const GPCPolygonSet* orders[2][2] = {{field.get(), other}, {other, field.get()}};
            for (const auto& order : orders) {
                const GPCPolygonSet *first = order[0], *second = order[1];
                std::unique_ptr<GPCPolygonSet> results[] = {
                    std::unique_ptr<GPCPolygonSet>(first->differenceWithPolygonSet(second)),
                    std::unique_ptr<GPCPolygonSet>(first->unionWithPolygonSet(second)),
                    std::unique_ptr<GPCPolygonSet>(first->intersectWithPolygonSet(second)),
                    std::unique_ptr<GPCPolygonSet>(first->xorWithPolygonSet(second))};
                for (const auto& r : results) {
                    for (const auto& c : contoursOf(*r)) EXPECT_EQ(simplicityFault(c, false), "") << "round " << round;
                    EXPECT_TRUE(std::isfinite(r->area())) << "round " << round;
                }
            }
            // Measuring and drawing a broken set itself reach the tessellator directly.
            EXPECT_TRUE(std::isfinite(other->area()));
            for (tern::Ref* t : *other->triangulateWithMask(other))
                for (const Vec2& p : static_cast<tern::PointArray*>(t)->getControlPoints())
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "round " << round;
        }
        tern::AutoreleasePool::getInstance()->clear();
    }
}

// A leg of no length has no direction: it adds nothing to the band, and the legs around it
// still cut what they cover.
TEST(CutPieces, LegOfNoLengthCutsNothing) {
    const struct {
        const char* name;
        Path path;
        float area;
    } cases[] = {
        {"only leg", {{{100, 100}, {100, 100}}, {0, 0}}, 0},
        // Pushed 20 on, a step 20 back ends where it began.
        {"step back of 20", {{{100, 100}, {100, 80}}, {4, 4}}, 0},
        // The first leg has no length: the second is the whole band, 40 by (300 - 100 + 20).
        {"first of two", {{{100, 100}, {100, 100}, {300, 100}}, {0, 1, 1}}, 40 * 220},
        {"last of two", {{{100, 100}, {100, 300}, {100, 300}}, {4, 0, 0}}, 40 * 220},
    };
    for (const auto& c : cases) {
        tern::PointArray* points = tern::PointArray::create(4);
        for (const Vec2& p : c.path.points) points->addControlPoint(p);
        tern::Array* directions = tern::Array::create();
        for (int d : c.path.directions) directions->addObject(tern::Integer::create(d));
        std::unique_ptr<GPCPolygonSet> band(MainGameLayer::makePoligonsetFromPointArray(points, directions));
        ASSERT_NE(band, nullptr) << c.name;
        EXPECT_FLOAT_EQ(band->area(), c.area) << c.name;
        for (const auto& contour : contoursOf(*band)) {
            EXPECT_EQ(simplicityFault(contour), "") << c.name;
        }
    }
}

// Prepared for many questions, a contour answers each one as the plain crossing test does,
// on its edges and corners too, where the half-open rule decides.
TEST(CutPieces, PreparedContourAnswersAsThePlainTest) {
    RandomCuts random(77);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int round = 0; round < 200; ++round) {
        std::unique_ptr<GPCPolygonSet> field(random.field());
        for (int c = 0; c < field->count(); ++c) {
            std::unique_ptr<GPCPolygon> plain(field->polygonAtIndex(c)), prepared(field->polygonAtIndex(c));
            prepared->prepareForManyQueries();
            std::vector<Vec2> probes = {{nan, 10}, {10, nan}, {inf, 10}, {10, inf}, {-inf, -inf}};
            for (int i = 0; i < plain->count(); ++i) {
                const Vec2 v = plain->pointAtIndex(i);
                probes.push_back(v);
                for (const Vec2& d : {Vec2(5, 0), Vec2(-5, 0), Vec2(0, 5), Vec2(0, -5), Vec2(0.5f, 0.5f)})
                    probes.push_back(v + d);
            }
            for (int k = 0; k < 40; ++k) probes.push_back({random.half(-50, 750), random.half(-50, 1050)});
            for (const Vec2& p : probes)
                ASSERT_EQ(prepared->containtPosition(p), plain->containtPosition(p))
                    << "round " << round << " at " << p.x << ", " << p.y;
        }
    }
}

}  // namespace
