// Growing and copying the polygon records of ClipLibrary.h. Storage grows by exactly what is
// added (one vertex or contour at a time, by reallocation), and is freed by ClipLibrary's release.
#pragma once
#include "geometry/ClipLibrary.h"

namespace ClipRecord {

/// Appends a contour holding a copy of the `count` vertices (none when count is 0); with no
/// vertices given, room for `count` that the caller fills.
void appendContour(ClipPolygon* polygon, const ClipVertex* vertices, int count, int hole);
void appendVertex(ClipVertexList* list, ClipVertex vertex);
/// Stores the vertex at `index`, moving the later ones up; the index is clamped to 0..count.
void insertVertex(ClipVertexList* list, ClipVertex vertex, int index);

}  // namespace ClipRecord
