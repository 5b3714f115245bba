/*
 * Cuts a simple polygon into triangles by repeatedly finding a convex corner that holds no other
 * remaining vertex, emitting it and dropping its tip. Process drives this over a list of indices,
 * so the contour itself is never altered; Area picks the direction of that list, and Snip judges
 * each corner through InsideTriangle. A contour of n points that finishes yields n - 2 triangles,
 * appended after whatever result already holds.
 */
#include "PRKit/Triangulate.h"

#include <vector>

namespace {
constexpr float kEpsilon = 1e-10f;
}

float Triangulate::Area(const Vector2dVector& contour) {
    const int n = static_cast<int>(contour.size());
    float a = 0.f;
    for (int p = n - 1, q = 0; q < n; p = q++)
        a += contour[p].GetX() * contour[q].GetY() - contour[q].GetX() * contour[p].GetY();
    return a * 0.5f;
}

bool Triangulate::InsideTriangle(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Px, float Py) {
    // A zero cross product passes, so a vertex on an edge also blocks the ear: for A (0,0), B
    // (4,0), C (0,4), the point (2,2) gives 0, 8 and 8.
    const float bcCrossBp = (Cx - Bx) * (Py - By) - (Cy - By) * (Px - Bx);
    if (bcCrossBp < 0.f) return false;
    const float caCrossCp = (Ax - Cx) * (Py - Cy) - (Ay - Cy) * (Px - Cx);
    if (caCrossCp < 0.f) return false;
    const float abCrossAp = (Bx - Ax) * (Py - Ay) - (By - Ay) * (Px - Ax);
    return abCrossAp >= 0.f;
}

bool Triangulate::Snip(const Vector2dVector& contour, int u, int v, int w, int n, const int* V) {
    const float Ax = contour[V[u]].GetX(), Ay = contour[V[u]].GetY();
    const float Bx = contour[V[v]].GetX(), By = contour[V[v]].GetY();
    const float Cx = contour[V[w]].GetX(), Cy = contour[V[w]].GetY();
    // Reflex, straight and degenerate corners are never ears.
    if ((Bx - Ax) * (Cy - Ay) - (By - Ay) * (Cx - Ax) < kEpsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (InsideTriangle(Ax, Ay, Bx, By, Cx, Cy, contour[V[p]].GetX(), contour[V[p]].GetY())) return false;
    }
    return true;
}

bool Triangulate::Process(const Vector2dVector& contour, Vector2dVector& result) {
    std::vector<int> working;
    return Process(contour, result, working);
}

bool Triangulate::Process(const Vector2dVector& contour, Vector2dVector& result, std::vector<int>& V) {
    const int n = static_cast<int>(contour.size());
    if (n < 3) return false;

    // Walk the polygon counter-clockwise whatever the caller's orientation.
    V.resize(n);
    if (Area(contour) > 0.f) {
        for (int i = 0; i < n; ++i) V[i] = i;
    } else {
        for (int i = 0; i < n; ++i) V[i] = (n - 1) - i;
    }

    int nv = n;
    // Two full laps without an ear means the contour is broken (self-intersecting, straight,
    // a repeated point): give up and keep what was cut so far.
    int budget = 2 * nv;
    for (int v = nv - 1; nv > 2;) {
        if (budget <= 0) return false;
        --budget;

        int u = v;
        if (u >= nv) u = 0;
        v = u + 1;
        if (v >= nv) v = 0;
        int w = v + 1;
        if (w >= nv) w = 0;

        if (Snip(contour, u, v, w, nv, V.data())) {
            result.push_back(contour[V[u]]);
            result.push_back(contour[V[v]]);
            result.push_back(contour[V[w]]);
            // v now indexes the entry after the removed one, which becomes the next u: a
            // counter-clockwise square 0 1 2 3 gives (3, 0, 1), then (1, 2, 3).
            V.erase(V.begin() + v);
            --nv;
            budget = 2 * nv;
        }
    }
    return true;
}
