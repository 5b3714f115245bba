// The triangles of (subject ∩ mask) in 32-bit engine points, and their area summed the way the
// game scores it. Shared by GPCPolygon and GPCPolygonSet so that measuring and drawing a piece
// need no reference-counted point lists.
#pragma once
#include <vector>

#include "core/Types.h"
#include "geometry/ClipLibrary.h"

namespace ClipTriangles {

struct Triangle {
    tern::Vec2 a, b, c;
};

std::vector<Triangle> triangles(const ClipPolygon* subject, const ClipPolygon* mask);
/// Each triangle's doubled area truncated toward zero to a whole number, then halved and summed
/// in 32 bits: slightly below the exact area when corners are not on whole numbers.
float truncatedArea(const std::vector<Triangle>& triangles);

}  // namespace ClipTriangles
