#include "geometry/ClipTriangles.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "geometry/RectilinearClip.h"

namespace ClipTriangles {

namespace {

tern::Vec2 narrow(const ClipVertex& v) { return tern::Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

// Truncation toward zero as a 32-bit integer; values a float cannot hold in one (or not a number)
// are clamped so that a broken polygon costs area, not undefined behaviour.
int32_t truncateToInt(float c) {
    if (!(c == c)) return 0;
    if (c >= 2147483520.f) return INT32_MAX;
    if (c <= -2147483520.f) return -INT32_MAX;
    return static_cast<int32_t>(c);
}

}  // namespace

std::vector<Triangle> triangles(const ClipPolygon* subject, const ClipPolygon* mask) {
    std::vector<Triangle> out;
    // The same triangles the strip clip hands out, without a record for each.
    if (RectilinearClip::accepts(subject) && RectilinearClip::accepts(mask)) {
        std::vector<RectilinearClip::Rect> rects;
        RectilinearClip::rectangles(ClipOp::Intersection, subject, mask, rects);
        out.reserve(rects.size() * 2);
        for (const RectilinearClip::Rect& r : rects) {
            ClipVertex c[6];
            RectilinearClip::triangleCorners(r, c);
            out.push_back({narrow(c[0]), narrow(c[1]), narrow(c[2])});
            out.push_back({narrow(c[3]), narrow(c[4]), narrow(c[5])});
        }
        return out;
    }
    ClipStrips strips = {0, nullptr};
    ClipLibrary::stripClip(ClipOp::Intersection, subject, mask, &strips);
    for (int s = 0; s < strips.stripCount; ++s) {
        const ClipVertexList& strip = strips.strip[s];
        for (int i = 0; i + 2 < strip.count; ++i)
            out.push_back({narrow(strip.vertex[i]), narrow(strip.vertex[i + 1]), narrow(strip.vertex[i + 2])});
    }
    ClipLibrary::releaseStrips(&strips);
    return out;
}

float truncatedArea(const std::vector<Triangle>& triangles) {
    float total = 0.f;
    for (const Triangle& t : triangles) {
        const float c = t.a.x * (t.b.y - t.c.y) + t.b.x * (t.c.y - t.a.y) + t.c.x * (t.a.y - t.b.y);
        const int32_t whole = std::abs(truncateToInt(c));
        total = static_cast<float>(static_cast<double>(total) + static_cast<double>(whole) / 2.0);
    }
    return total;
}

}  // namespace ClipTriangles
