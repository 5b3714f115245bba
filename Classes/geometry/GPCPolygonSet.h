// Any number of contours with one removal vector each: the field, the path being cut and the
// cut-off pieces. Boolean operations and triangulation are single calls into the clipping
// library. Created with new, deleted by whoever holds it; every operation returning a set or a
// polygon returns a new one that the caller deletes.
#pragma once
#include "core/Types.h"
#include "geometry/ClipLibrary.h"

namespace tern {
class Array;
class PointArray;
}  // namespace tern
struct cpShape;
class GPCPolygon;

class GPCPolygonSet {
public:
    GPCPolygonSet();
    /// An array of tern::PointArray: one contour per list; hole flags from the winding.
    explicit GPCPolygonSet(const tern::Array* pointLists);
    /// One contour copied from the polygon, with its stored hole flag.
    explicit GPCPolygonSet(const GPCPolygon* polygon);
    virtual ~GPCPolygonSet();
    GPCPolygonSet(const GPCPolygonSet&) = delete;
    GPCPolygonSet& operator=(const GPCPolygonSet&) = delete;

    void updateHolesFromWindingList();
    /// Appends a copy of the polygon's contour; the polygon stays with the caller.
    void addPolygon(const GPCPolygon* polygon);
    int count() const;
    /// A new polygon (caller deletes) copied from contour `index`, or null outside the range.
    GPCPolygon* polygonAtIndex(int index) const;
    /// polygonAtIndex(index)->containtPosition(point), without the copy; false outside the range.
    bool contourContainsPosition(int index, const tern::Vec2& point) const;
    /// An autoreleased array of point lists, one per contour with at least one vertex.
    tern::Array* toArray() const;

    GPCPolygonSet* unionWithPolygon(const GPCPolygon* other) const;
    GPCPolygonSet* unionWithPolygonSet(const GPCPolygonSet* other) const;
    GPCPolygonSet* intersectWithPolygon(const GPCPolygon* other) const;
    GPCPolygonSet* intersectWithPolygonSet(const GPCPolygonSet* other) const;
    GPCPolygonSet* differenceWithPolygon(const GPCPolygon* other) const;
    GPCPolygonSet* differenceWithPolygonSet(const GPCPolygonSet* other) const;
    GPCPolygonSet* xorWithPolygon(const GPCPolygon* other) const;
    GPCPolygonSet* xorWithPolygonSet(const GPCPolygonSet* other) const;

    /// An autoreleased array of point lists of three points, covering this ∩ mask.
    tern::Array* triangulateWithMask(const GPCPolygonSet* mask) const;
    /// An autoreleased array with one point list per non-empty triangle strip of this ∩ mask.
    tern::Array* triangulateStripWithMask(const GPCPolygonSet* mask) const;
    float area() const;

    /// Back to a fresh empty set (no contours, an empty removalVectors list).
    void clearAll();
    void addRemovalVector(const tern::Vec2& vector);
    /// The zero vector outside the list.
    tern::Vec2 removalVectorAtIndex(int index) const;
    tern::PointArray* getRemovalVectors() const { return removalVectors; }
    /// The smallest of the contours' mindistanceToSegment, at most 1000.
    float mindistanceToSegment(const cpShape* segment) const;

    const ClipPolygon* getRecord() const { return &record; }

private:
    GPCPolygonSet* booleanWith(ClipOp op, const ClipPolygon* other) const;

    tern::PointArray* removalVectors;
    ClipPolygon record;
};
