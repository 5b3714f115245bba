#include "playfield/SegmentContainer.h"

#include <cmath>

#include "geometry/GPCPolygon.h"
#include "playfield/PlayfieldTypes.h"

SegmentContainer* SegmentContainer::create(tern::Vec2 a, tern::Vec2 b) {
    return tern::createAutoreleased<SegmentContainer>(a, b);
}

bool SegmentContainer::init(tern::Vec2 a, tern::Vec2 b) {
    pointA = a;
    pointB = b;
    return true;
}

int SegmentContainer::getDirection() const {
    return std::fabs(pointA.x - pointB.x) < 2.f ? SegmentOrientation::Vertical : SegmentOrientation::Horizontal;
}

int SegmentContainer::validateAddExtentionForSegment(GPCPolygon* contour) const {
    const bool horizontal = getDirection() == SegmentOrientation::Horizontal;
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
    const bool lowOut = !contour->containtPosition(low);
    const bool highOut = !contour->containtPosition(high);
    if (lowOut && highOut) return ConvexEnds::Both;
    if (lowOut) return ConvexEnds::Low;
    return highOut ? ConvexEnds::High : ConvexEnds::Neither;
}
