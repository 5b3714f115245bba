// Booleans of polygon records whose edges are all horizontal or vertical: the only shapes the
// playfield makes. A sweep across x keeps each operand's cross-section as a list of y intervals,
// so the result is exact (every corner is one of the input coordinates, bit for bit) and every
// contour comes out simple: one outer contour per connected piece, pieces meeting at a corner
// apart, no zero-width bridge or spike, no repeated or collinear vertex.
#pragma once
#include <cstddef>
#include <vector>

#include "geometry/ClipLibrary.h"

namespace RectilinearClip {

/// One closed contour of a result; counter-clockwise for an outer contour, clockwise for a hole.
struct Loop {
    std::vector<ClipVertex> vertices;
    bool hole;
};

/// A view of the loops of the last call on this thread.
struct LoopList {
    const Loop* first;
    size_t count;
    const Loop* begin() const { return first; }
    const Loop* end() const { return first + count; }
    size_t size() const { return count; }
};

/// True when every edge of every contour of three or more vertices is horizontal or vertical
/// (contours of fewer vertices enclose nothing and are ignored).
bool accepts(const ClipPolygon* polygon);

/// Fills the empty result with (subject op clip), both read under the even-odd rule. Coordinates
/// that are not numbers count as 0, and magnitudes beyond 1e9 are clamped to it.
void clip(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip, ClipPolygon* result);

/// The same region as loops that stay valid until the next call on this thread. Working storage
/// is kept between calls, so once it has grown to a shape's size a call allocates nothing.
LoopList loops(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip);

/// An axis-aligned rectangle of a result, x0 < x1 and y0 < y1.
struct Rect {
    double x0, y0, x1, y1;
};

/// The same region as disjoint rectangles: each as tall as the region allows and as wide as its
/// span of y stays unchanged, so a shape of n corners gives O(n) of them. For measuring and
/// drawing, where any split into triangles will do. Appends to `out`.
void rectangles(ClipOp op, const ClipPolygon* subject, const ClipPolygon* clip, std::vector<Rect>& out);

/// The rectangle as two counter-clockwise triangles, three corners each.
inline void triangleCorners(const Rect& r, ClipVertex out[6]) {
    out[0] = {r.x0, r.y0};
    out[1] = {r.x1, r.y0};
    out[2] = {r.x1, r.y1};
    out[3] = {r.x0, r.y0};
    out[4] = {r.x1, r.y1};
    out[5] = {r.x0, r.y1};
}

/// Splits closed directed boundaries (region on the left of every edge) into simple loops: at a
/// vertex where pieces meet, each piece keeps its own boundary; a loop that still passes one
/// vertex twice is cut there; opposite edges along the same line cancel; collinear and repeated
/// vertices go. Used for results of the general clipper too.
LoopList simpleLoops(const std::vector<std::vector<ClipVertex>>& boundaries);

}  // namespace RectilinearClip
