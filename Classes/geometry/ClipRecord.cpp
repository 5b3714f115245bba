/*
 * Grows the malloc'd arrays of a polygon record in place, by one contour or one vertex per call.
 * Reallocation may move an array, so a contour or vertex pointer taken before a call must be
 * fetched again after it.
 */
#include "geometry/ClipRecord.h"

#include <cstdlib>
#include <cstring>

namespace ClipRecord {

void appendContour(ClipPolygon* polygon, const ClipVertex* vertices, int count, int hole) {
    if (count < 0) count = 0;
    const int n = polygon->contourCount + 1;
    polygon->hole = static_cast<int32_t*>(std::realloc(polygon->hole, sizeof(int32_t) * n));
    polygon->contour = static_cast<ClipVertexList*>(std::realloc(polygon->contour, sizeof(ClipVertexList) * n));
    ClipVertexList& list = polygon->contour[n - 1];
    list.count = count;
    list.vertex = nullptr;
    if (count > 0) {
        list.vertex = static_cast<ClipVertex*>(std::malloc(sizeof(ClipVertex) * count));
        if (vertices != nullptr)
            std::memcpy(list.vertex, vertices, sizeof(ClipVertex) * count);
        else
            std::memset(list.vertex, 0, sizeof(ClipVertex) * count);
    }
    // The flag is stored as given, not derived from the winding.
    polygon->hole[n - 1] = hole;
    polygon->contourCount = n;
}

void appendVertex(ClipVertexList* list, ClipVertex vertex) { insertVertex(list, vertex, list->count); }

void insertVertex(ClipVertexList* list, ClipVertex vertex, int index) {
    // Callers promise 0..count; clamping keeps a wrong index from writing outside the array.
    if (index < 0) index = 0;
    if (index > list->count) index = list->count;
    const int n = list->count + 1;
    list->vertex = static_cast<ClipVertex*>(std::realloc(list->vertex, sizeof(ClipVertex) * n));
    // The count is still the old one here: with 4 vertices and index 1, three move up; at index 4
    // none do, which makes this an append.
    std::memmove(list->vertex + index + 1, list->vertex + index, sizeof(ClipVertex) * (list->count - index));
    list->vertex[index] = vertex;
    list->count = n;
}

}  // namespace ClipRecord
