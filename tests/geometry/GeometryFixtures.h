// Small builders shared by the geometry tests: polygons and sets from literal points, the
// contours of a set read back, and the set-membership rule the clipping library uses.
#pragma once
#include <initializer_list>
#include <vector>

#include "core/Array.h"
#include "core/PointArray.h"
#include "core/Types.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"

namespace geomtest {

using Points = std::vector<tern::Vec2>;

// Owned by the caller (one reference, never in the release pool).
inline tern::PointArray* newPointList(const Points& points) {
    auto* list = new tern::PointArray();
    list->init(points.size());
    for (const tern::Vec2& p : points) list->addControlPoint(p);
    return list;
}

inline GPCPolygon* newPolygon(const Points& points) {
    tern::PointArray* list = newPointList(points);
    auto* polygon = new GPCPolygon(list);
    list->release();
    return polygon;
}

inline GPCPolygonSet* newSet(const std::vector<Points>& contours) {
    auto* lists = new tern::Array();
    lists->init();
    for (const Points& c : contours) {
        tern::PointArray* list = newPointList(c);
        lists->addObject(list);
        list->release();
    }
    auto* set = new GPCPolygonSet(lists);
    lists->release();
    return set;
}

inline Points rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

inline Points reversed(Points p) { return Points(p.rbegin(), p.rend()); }

inline Points contourPoints(const GPCPolygonSet& set, int index) {
    Points out;
    GPCPolygon* polygon = set.polygonAtIndex(index);
    for (int i = 0; i < polygon->count(); ++i) out.push_back(polygon->pointAtIndex(i));
    delete polygon;
    return out;
}

// Even-odd membership over every contour of the set: what the library promises to read.
inline bool insideSet(const GPCPolygonSet& set, const tern::Vec2& p) {
    bool inside = false;
    for (int c = 0; c < set.count(); ++c) {
        GPCPolygon* polygon = set.polygonAtIndex(c);
        if (polygon->containtPosition(p)) inside = !inside;
        delete polygon;
    }
    return inside;
}

// Exact area of the set's region: each contour's shoelace area, added for an outer contour and
// taken away for a hole, as the result's hole flags say.
inline double exactArea(const GPCPolygonSet& set) {
    double total = 0.0;
    for (int c = 0; c < set.count(); ++c) {
        const ClipVertexList& list = set.getRecord()->contour[c];
        double a = 0.0;
        for (int i = 0; i < list.count; ++i) {
            const ClipVertex& p = list.vertex[i];
            const ClipVertex& q = list.vertex[(i + 1) % list.count];
            a += p.x * q.y - q.x * p.y;
        }
        const double magnitude = a < 0 ? -a / 2.0 : a / 2.0;
        total += set.getRecord()->hole[c] ? -magnitude : magnitude;
    }
    return total;
}

}  // namespace geomtest
