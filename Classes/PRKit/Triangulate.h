// Ear clipping of a simple polygon. The order of the ear tests and the give-up budget decide
// which triangles a broken contour still yields, so both are kept exactly as they are.
#pragma once
#include <vector>

#include "PRKit/Vector2d.h"

class Triangulate {
public:
    /// Signed shoelace area; positive for counter-clockwise (y up).
    static float Area(const Vector2dVector& contour);
    /// P inside or on triangle ABC (ABC counter-clockwise).
    static bool InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py);
    /// Whether corner (u, v, w) of the working polygon V of n entries is an ear.
    static bool Snip(const Vector2dVector& contour, int u, int v, int w, int n, const int* V);
    /// Appends three points per triangle to result; false when the contour could not be finished.
    static bool Process(const Vector2dVector& contour, Vector2dVector& result);
    /// The same with the caller's working storage, so that a caller doing it often allocates
    /// nothing once both vectors have grown.
    static bool Process(const Vector2dVector& contour, Vector2dVector& result, std::vector<int>& working);
};
