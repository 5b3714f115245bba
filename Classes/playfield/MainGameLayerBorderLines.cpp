// The border lines: one physics segment 20 outside every field edge, lengthened at convex
// corners and shortened at concave ones so that neighbours meet, rebuilt after every cut.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "field/CutSteps.h"
#include "field/Rules.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentContainer.h"
#include "playfield/SegmentShapeContainer.h"

namespace {

constexpr float kShortEdge = 2.f;
constexpr float kSideWidth = 5.f;
using rules::kBorderOffset;
using rules::kBorderRadius;

tern::Vec2 midpoint(const tern::Vec2& a, const tern::Vec2& b) { return tern::Vec2((a.x + b.x) / 2, (a.y + b.y) / 2); }

// The segments of a contour's edge list by grid cell, each in every cell its box grown by 2
// touches, so that the segments within 2 of a point are all in the point's own cell. A
// segment's place in the list is kept as a rising number: removing two keeps the order of the
// rest, and a merged segment goes last, as in the list itself. The cells are one array (each
// cell's entries in a run of it), filled in two passes, so that a field of many edges costs a
// few allocations, not one a cell; the few merged segments are tested for every point.
class NearSegments {
public:
    explicit NearSegments(tern::Array* segments) {
        // The grid covers the segments' boxes as they are; merged segments lie within them.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (tern::Ref* ref : *segments) {
            const auto* s = static_cast<SegmentContainer*>(ref);
            for (const tern::Vec2& p : {s->pointA, s->pointB}) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        const float pad = kShortEdge + 1.f;
        originX = x0 - pad;
        originY = y0 - pad;
        if (std::isfinite(originX) && std::isfinite(originY) && std::isfinite(x1) && std::isfinite(y1)) {
            columns = std::min(kMaxCells, static_cast<int>((x1 + pad - originX) / kCell) + 1);
            rows = std::min(kMaxCells, static_cast<int>((y1 + pad - originY) / kCell) + 1);
        }
        entries.reserve(segments->count() + 8);
        found.reserve(8);
        // First the number of entries of each cell, then the cells' runs, then the entries.
        starts.assign(static_cast<size_t>(columns) * rows + 1, 0);
        for (tern::Ref* ref : *segments) {
            auto* s = static_cast<SegmentContainer*>(ref);
            const int e = static_cast<int>(entries.size());
            Span span;
            const bool onGrid = spanOf(s, span);
            entries.push_back({s, true, !onGrid});
            if (!onGrid) {
                // Broken coordinates, or a grid too coarse to hold it: tested for every point.
                wide.push_back(e);
                continue;
            }
            for (int cy = span.cy0; cy <= span.cy1; ++cy)
                for (int cx = span.cx0; cx <= span.cx1; ++cx) ++starts[static_cast<size_t>(cy) * columns + cx + 1];
        }
        for (size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
        cells.resize(static_cast<size_t>(starts.back()));
        std::vector<int>& next = fill;
        next.assign(starts.begin(), starts.end() - 1);
        for (int e = 0; e < static_cast<int>(entries.size()); ++e) {
            if (entries[e].wide) continue;
            Span span;
            spanOf(entries[e].segment, span);
            for (int cy = span.cy0; cy <= span.cy1; ++cy)
                for (int cx = span.cx0; cx <= span.cx1; ++cx)
                    cells[static_cast<size_t>(next[static_cast<size_t>(cy) * columns + cx]++)] = e;
        }
    }

    /// How many segments lie within 2 of the point; the first three of them, in list order.
    int touching(tern::Vec2 p, SegmentContainer* out[3]) {
        found.clear();
        auto test = [&](int e) {
            const Entry& entry = entries[e];
            if (entry.alive &&
                GPCPolygon::distancePointToSegment(p, entry.segment->pointA, entry.segment->pointB) < kShortEdge)
                found.push_back(e);
        };
        int cx, cy;
        if (cell(p.x, originX, columns, cx) && cell(p.y, originY, rows, cy)) {
            const size_t c = static_cast<size_t>(cy) * columns + cx;
            for (int i = starts[c]; i < starts[c + 1]; ++i) test(cells[static_cast<size_t>(i)]);
        } else {
            // A point off the grid is tested against everything.
            for (int e = 0; e < static_cast<int>(entries.size()); ++e)
                if (!entries[e].wide) test(e);
        }
        for (int e : wide) test(e);
        std::sort(found.begin(), found.end());  // entry numbers rise with list order
        for (size_t i = 0; i < found.size() && i < 3; ++i) out[i] = entries[found[i]].segment;
        return static_cast<int>(found.size());
    }

    void replace(SegmentContainer* first, SegmentContainer* second, SegmentContainer* merged) {
        for (Entry& e : entries)
            if (e.segment == first || e.segment == second) e.alive = false;
        // Tested for every point: the cells are laid out once.
        wide.push_back(static_cast<int>(entries.size()));
        entries.push_back({merged, true, true});
    }

private:
    static constexpr float kCell = 16.f;
    static constexpr int kMaxCells = 1024;

    struct Entry {
        SegmentContainer* segment;
        bool alive, wide;
    };
    struct Span {
        int cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
    };

    static bool cell(float v, float origin, int count, int& out) {
        const float c = std::floor((v - origin) / kCell);
        if (!(c >= 0.f && c < static_cast<float>(count))) return false;
        out = static_cast<int>(c);
        return true;
    }

    /// The cells the segment's box grown by a little more than 2 touches (so that rounding in
    /// the distance cannot reach past them); false when they are not all on the grid.
    bool spanOf(const SegmentContainer* s, Span& span) const {
        const float pad = kShortEdge + 0.5f;
        return cell(std::min(s->pointA.x, s->pointB.x) - pad, originX, columns, span.cx0) &&
               cell(std::max(s->pointA.x, s->pointB.x) + pad, originX, columns, span.cx1) &&
               cell(std::min(s->pointA.y, s->pointB.y) - pad, originY, rows, span.cy0) &&
               cell(std::max(s->pointA.y, s->pointB.y) + pad, originY, rows, span.cy1);
    }

    float originX = 0.f, originY = 0.f;
    int columns = 0, rows = 0;
    std::vector<Entry> entries;
    std::vector<int> wide, found;
    std::vector<int> starts;  // cell c's entries are cells[starts[c]] .. cells[starts[c + 1] - 1]
    std::vector<int> cells, fill;
};

}  // namespace

void MainGameLayer::removeBorderLines() {
    for (tern::Ref* ref : *borderLines) {
        auto* holder = static_cast<SegmentShapeContainer*>(ref);
        freeShape(holder->shape);
        holder->shape = nullptr;
        if (spareBorderHolders) spareBorderHolders->addObject(holder);
    }
    borderLines->removeAllObjects();
}

void MainGameLayer::restructBorderLine() {
    removeBorderLines();
    const int contours = fieldSet->count();
    for (int i = 0; i < contours; ++i) {
        const std::unique_ptr<GPCPolygon> contour(fieldSet->polygonAtIndex(i));
        tern::PointArray* vertices = contour->toArray();
        const size_t n = vertices->count();
        if (n == 0) continue;
        const std::vector<tern::Vec2>& p = vertices->getControlPoints();
        const double area = GPCPolygon::signedArea(&contour->getRecord()->contour[0]);
        const int winding = area > 0 ? 1 : (area < 0 ? -1 : 0);
        tern::PointArray* edgeStarts = tern::PointArray::create(128);
        tern::Array* edges = tern::Array::create();
        SegmentContainer::contourEdges(p, winding, edgeStarts, edges);
        makeOutbountBorderLine(edgeStarts, edges, contour.get());
    }
}

void MainGameLayer::makeOutbountBorderLine(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour) {
    checkAndRemovePoint(edgeStarts, segments, contour);
}

void MainGameLayer::checkAndRemovePoint(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour) {
    // An edge that does not know its corners and outside asks the contour up to four
    // containment questions below.
    contour->prepareForManyQueries();
    NearSegments near(segments);
    const size_t count = edgeStarts->count();
    for (size_t k = 0; k < count; ++k) {
        // The segments within 2 of the vertex, in their order in `segments`: what
        // countSegmentCrossOverPoint answers, found through the grid instead of every segment.
        SegmentContainer* touching[3] = {nullptr, nullptr, nullptr};
        if (near.touching(edgeStarts->getControlPointAtIndex(k), touching) != 2) continue;
        SegmentContainer* first = touching[0];
        SegmentContainer* second = touching[1];
        const int orientation = first->getDirection();
        // Two parallel edges at one vertex: a short step between them was skipped; flatten it.
        if (!first->canMergeWith(second)) continue;
        SegmentContainer* merged = combineTwoSegmentIntoOne(first, second, orientation);
        const long firstIndex = segments->indexOfObject(first), secondIndex = segments->indexOfObject(second);
        segments->removeObjectAtIndex(static_cast<size_t>(std::max(firstIndex, secondIndex)));
        segments->removeObjectAtIndex(static_cast<size_t>(std::min(firstIndex, secondIndex)));
        segments->addObject(merged);
        near.replace(first, second, merged);
    }
    for (tern::Ref* ref : *segments) {
        auto* edge = static_cast<SegmentContainer*>(ref);
        if (cpShape* shape = makeRealBorderFromSegment(edge, contour, edge->getDirection())) {
            auto* holder =
                spareBorderHolders ? static_cast<SegmentShapeContainer*>(spareBorderHolders->lastObject()) : nullptr;
            if (holder) {
                holder->shape = shape;
                borderLines->addObject(holder);
                spareBorderHolders->removeLastObject();
            } else {
                borderLines->addObject(SegmentShapeContainer::create(shape));
            }
        } else {
            tern::log("Can not make");
        }
    }
}

tern::Array* MainGameLayer::countSegmentCrossOverPoint(tern::Vec2 point, tern::Array* segments) {
    tern::Array* indices = tern::Array::create();
    for (size_t i = 0; i < segments->count(); ++i) {
        auto* segment = segments->at<SegmentContainer>(i);
        if (GPCPolygon::distancePointToSegment(point, segment->pointA, segment->pointB) < kShortEdge) {
            indices->addObject(tern::Integer::create(static_cast<int>(i)));
        }
    }
    return indices;
}

SegmentContainer* MainGameLayer::combineTwoSegmentIntoOne(SegmentContainer* first, SegmentContainer* second,
                                                          int orientation) {
    const bool horizontal = orientation == SegmentOrientation::Horizontal;
    // The four ends with their corners; the merged segment keeps the corners of the two
    // outermost, the first of equals as std::min and std::max pick it.
    const struct {
        float at;
        int corner;
    } ends[] = {{horizontal ? first->pointA.x : first->pointA.y, first->cornerAtA},
                {horizontal ? first->pointB.x : first->pointB.y, first->cornerAtB},
                {horizontal ? second->pointA.x : second->pointA.y, second->cornerAtA},
                {horizontal ? second->pointB.x : second->pointB.y, second->cornerAtB}};
    size_t lo = 0, hi = 0;
    for (size_t i = 1; i < 4; ++i) {
        if (ends[i].at < ends[lo].at) lo = i;
        if (ends[i].at > ends[hi].at) hi = i;
    }
    SegmentContainer* merged = horizontal ? SegmentContainer::create(tern::Vec2(ends[lo].at, first->pointA.y),
                                                                     tern::Vec2(ends[hi].at, first->pointA.y))
                                          : SegmentContainer::create(tern::Vec2(first->pointA.x, ends[lo].at),
                                                                     tern::Vec2(first->pointA.x, ends[hi].at));
    merged->cornerAtA = ends[lo].corner;
    merged->cornerAtB = ends[hi].corner;
    merged->outside = first->outside != 0 ? first->outside : second->outside;
    return merged;
}

cpShape* MainGameLayer::makeRealBorderFromSegment(SegmentContainer* edge, GPCPolygon* contour, int orientation) {
    const int cornerCode = edge->validateAddExtentionForSegment(contour);
    // The thin rectangle's corners (as makeRectFromTwoPointWithDelta gives them) fall into two
    // lines, one on each side of the edge.
    const cutsteps::LegCorners rect = cutsteps::legCorners(edge->pointA, edge->pointB, kSideWidth);
    const tern::Vec2 first = rect.corner[0];
    tern::Vec2 sides[2][2];
    int counts[2] = {0, 0};
    for (const tern::Vec2& corner : rect.corner) {
        const bool onA = orientation == SegmentOrientation::Horizontal ? corner.y == first.y : corner.x == first.x;
        int& n = counts[onA ? 0 : 1];
        if (n < 2) sides[onA ? 0 : 1][n] = corner;
        ++n;
    }
    if (counts[0] != 2 || counts[1] != 2) return nullptr;
    for (const tern::Vec2* side : {sides[0], sides[1]}) {
        // The contour's winding tells the outside; probing a side 2.5 off the edge would land
        // past a field (or a gap) thinner than that.
        const float across =
            orientation == SegmentOrientation::Horizontal ? side[0].y - edge->pointA.y : side[0].x - edge->pointA.x;
        const bool outer = edge->outside != 0 ? (across > 0) == (edge->outside > 0)
                                              : !contour->containtPosition(midpoint(side[0], side[1]));
        if (outer) return makeSegmentWithExtention(edge, side[0], orientation, cornerCode);
    }
    return nullptr;
}

cpShape* MainGameLayer::makeSegmentWithExtention(SegmentContainer* edge, tern::Vec2 side, int orientation,
                                                 int cornerCode) {
    tern::Vec2 p1 = edge->pointA;
    tern::Vec2 p2 = edge->pointB;
    const bool horizontal = orientation == SegmentOrientation::Horizontal;
    if (horizontal) {
        const float shift = side.y > edge->pointA.y ? kBorderOffset : -kBorderOffset;
        p1.y += shift;
        p2.y += shift;
    } else {
        const float shift = side.x > edge->pointA.x ? kBorderOffset : -kBorderOffset;
        p1.x += shift;
        p2.x += shift;
    }
    // On equal coordinates the second end counts as the low one.
    const bool firstIsLow = horizontal ? p1.x < p2.x : p1.y < p2.y;
    tern::Vec2 lo = firstIsLow ? p1 : p2;
    tern::Vec2 hi = firstIsLow ? p2 : p1;
    const bool lowConvex = cornerCode == ConvexEnds::Low || cornerCode == ConvexEnds::Both;
    const bool highConvex = cornerCode == ConvexEnds::High || cornerCode == ConvexEnds::Both;
    const float lowShift = lowConvex ? -kBorderOffset : kBorderOffset;
    const float highShift = highConvex ? kBorderOffset : -kBorderOffset;
    if (horizontal) {
        lo.x += lowShift;
        hi.x += highShift;
    } else {
        lo.y += lowShift;
        hi.y += highShift;
    }
    return makeSegmentFromTwoPoints(lo, hi);
}

cpShape* MainGameLayer::makeSegmentFromTwoPoints(tern::Vec2 a, tern::Vec2 b) {
    cpShape* shape = borderLinePool.make(lineBody, cpv(a.x, a.y), cpv(b.x, b.y), kBorderRadius);
    cpShapeSetElasticity(shape, 1.0);
    cpShapeSetFriction(shape, 1.0);
    cpSpaceAddShape(space, shape);
    cpShapeSetCollisionType(shape, CollisionType::Border);
    return shape;
}
