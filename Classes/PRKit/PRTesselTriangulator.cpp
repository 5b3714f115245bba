#include "PRKit/PRTesselTriangulator.h"

#include "PRKit/Triangulate.h"

Vector2dVector PRTesselTriangulator::triangulateVertices(const Vector2dVector& points, bool* whole) {
    Vector2dVector result;
    // A contour the ear clipping cannot finish still yields the triangles found before it gave up.
    const bool finished = Triangulate::Process(points, result);
    if (whole) *whole = finished;
    return result;
}
