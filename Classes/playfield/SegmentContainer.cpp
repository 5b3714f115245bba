#include "playfield/SegmentContainer.h"

#include <cmath>

#include "geometry/GPCPolygon.h"

SegmentContainer* SegmentContainer::create(tern::Vec2 a, tern::Vec2 b) {
    return tern::createAutoreleased<SegmentContainer>(a, b);
}

bool SegmentContainer::init(tern::Vec2 a, tern::Vec2 b) {
    pointA = a;
    pointB = b;
    return true;
}

int SegmentContainer::getDirection() const { return std::fabs(pointA.x - pointB.x) < 2.f ? 0 : 1; }

int SegmentContainer::validateAddExtentionForSegment(GPCPolygon* contour) const {
    const bool horizontal = getDirection() == 1;
    // On equal coordinates pointB counts as the low end.
    const bool aIsLow = horizontal ? pointA.x < pointB.x : pointA.y < pointB.y;
    tern::Vec2 low = aIsLow ? pointA : pointB;
    tern::Vec2 high = aIsLow ? pointB : pointA;
    if (horizontal) {
        low.x -= 5.f;
        high.x += 5.f;
    } else {
        low.y -= 5.f;
        high.y += 5.f;
    }
    // The probes lie on the edge's own line; the half-open containment rule puts them outside
    // past a convex corner and inside past a concave one.
    int code = 1;
    if (!contour->containtPosition(low)) code = 2;
    if (!contour->containtPosition(high)) code *= 4;
    return code;
}
