// One closed contour of the playfield's geometry, kept in the clipping library's record so that
// sets of contours can be cut with single library calls. Winding, area, containment, centroid and
// distances are computed here. Created with new, deleted by whoever holds it.
#pragma once
#include <vector>

#include "core/Types.h"
#include "geometry/ClipLibrary.h"

namespace tern {
class PointArray;
}
struct cpShape;

class GPCPolygon {
public:
    /// No contour at all.
    GPCPolygon();
    /// One contour with the points in list order; hole flag from the winding.
    explicit GPCPolygon(const tern::PointArray* points);
    /// One contour, a deep copy of the vertices; hole flag from the winding.
    explicit GPCPolygon(const ClipVertexList* vertices);
    virtual ~GPCPolygon();
    GPCPolygon(const GPCPolygon&) = delete;
    GPCPolygon& operator=(const GPCPolygon&) = delete;

    /// 1 when contour 0 runs clockwise or has no area (a hole), else 0.
    int isHoleFromWinding() const;
    static bool isHoleFromWindingList(const ClipVertexList* vertices);
    /// The stored hole flag of contour 0 (false without a contour).
    bool isHole() const;

    int count() const;
    /// (0, 0) for an index outside 0..count()-1.
    tern::Vec2 pointAtIndex(int index) const;
    tern::Vec2 lastPoint() const;
    void addPoint(const tern::Vec2& point);
    /// The index is not checked: pass 0..count().
    void insertPoint(const tern::Vec2& point, int index);
    /// A new autoreleased list of the vertices.
    tern::PointArray* toArray() const;

    /// Sum of the triangles' whole-number half-areas (slightly below the exact area).
    float area() const;
    /// Solid triangles in the colour, every vertex moved by the offset; call from a custom draw.
    void fillPolygonWithColor(const tern::Color4F& color, const tern::Vec2& offset) const;
    /// Half-open crossing test: the right and top edges of a rectangle are inside, left and bottom not.
    bool containtPosition(const tern::Vec2& point) const;
    /// Shoelace area in 64 bits: positive counter-clockwise (y up).
    static double signedArea(const ClipVertexList* vertices);
    /// containtPosition on a contour of a record, without copying it into a polygon.
    static bool listContainsPosition(const ClipVertexList* vertices, const tern::Vec2& point);
    /// The same with inclusive comparisons (the bottom edge counts too).
    bool containtPositionTigh(const tern::Vec2& point) const;
    /// Area centroid, independent of the orientation.
    tern::Vec2 centralPoint() const;
    /// One of (0, -60), (60, 0), (0, 60), (-60, 0): where a piece cut off at the point flies to.
    tern::Vec2 calculateRemovalDirectionFromPoint(const tern::Vec2& point) const;
    /// Smallest positive distance from the segment's midpoint to an edge, at most 1000.
    float mindistanceToSegment(const cpShape* segment) const;
    static float distancePointToSegment(const tern::Vec2& p, const tern::Vec2& a, const tern::Vec2& b);

    const ClipPolygon* getRecord() const { return &record; }

    /// Sorts the edges into bands of y, so that every later containtPosition reads only the
    /// edges its point's line can cross (the same edges and arithmetic, so the same answers):
    /// for a contour asked many times, as the border rebuild does. Adding points drops it.
    void prepareForManyQueries();

private:
    ClipPolygon record;
    // Edge indices by band of y (the edge from vertex i to i + 1), when prepared.
    struct QueryBands {
        float low = 0.f, scale = 0.f;
        std::vector<int> start, edges;
        int band(float y) const;
    };
    std::vector<QueryBands> bands;  // none, or one
};
