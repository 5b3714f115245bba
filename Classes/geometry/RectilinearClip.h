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

/// Splits closed directed boundaries (region on the left of every edge) into simple loops: at a
/// vertex where pieces meet, each piece keeps its own boundary; a loop that still passes one
/// vertex twice is cut there; opposite edges along the same line cancel; collinear and repeated
/// vertices go. Used for results of the general clipper too.
LoopList simpleLoops(const std::vector<std::vector<ClipVertex>>& boundaries);

}  // namespace RectilinearClip
