// Cuts a simple polygon into triangles for PRFilledPolygon, by ear clipping.
#pragma once
#include "PRKit/Vector2d.h"

class PRTesselTriangulator {
public:
    virtual ~PRTesselTriangulator() = default;
    /// Three entries per triangle; a contour the clipping cannot finish gives the triangles found
    /// so far. `whole`, when given, tells whether the triangles cover the whole contour.
    Vector2dVector triangulateVertices(const Vector2dVector& points, bool* whole = nullptr);
};
