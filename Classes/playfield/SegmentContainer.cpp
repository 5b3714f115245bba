#include "playfield/SegmentContainer.h"

#include <cmath>

#include "geometry/GPCPolygon.h"
#include "playfield/PlayfieldTypes.h"

namespace {

constexpr float kShortEdge = 2.f;

int sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

double cross(tern::Vec2 a, tern::Vec2 b) { return static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x; }

}  // namespace

SegmentContainer* SegmentContainer::create(tern::Vec2 a, tern::Vec2 b) {
    return tern::createAutoreleased<SegmentContainer>(a, b);
}

SegmentContainer* SegmentContainer::createContourEdge(const std::vector<tern::Vec2>& vertices, size_t from, size_t to,
                                                      int winding) {
    SegmentContainer* edge = create(vertices[from], vertices[to]);
    const size_t n = vertices.size();
    const tern::Vec2 d = vertices[to] - vertices[from];
    if (winding == 0 || n < 3) return edge;
    if (d.x != 0 || d.y != 0)
        edge->axis = std::fabs(d.x) >= std::fabs(d.y) ? SegmentOrientation::Horizontal : SegmentOrientation::Vertical;
    // A counter-clockwise contour has its inside on the left of every edge.
    edge->outside = edge->getDirection() == SegmentOrientation::Horizontal ? -sign(d.x) * winding : sign(d.y) * winding;
    // The turn the contour makes at each end decides the corner, however thin the field beyond
    // it. Edges in line with this one (collinear, or of no length) are walked past: the corner
    // is where the contour first leaves the edge's line.
    for (size_t k = to, steps = 0; steps < n; k = (k + 1) % n, ++steps) {
        const int turn = sign(cross(d, vertices[(k + 1) % n] - vertices[k]));
        if (turn != 0) {
            edge->cornerAtB = turn * winding;
            break;
        }
    }
    for (size_t k = from, steps = 0; steps < n; k = (k + n - 1) % n, ++steps) {
        const int turn = sign(cross(vertices[k] - vertices[(k + n - 1) % n], d));
        if (turn != 0) {
            edge->cornerAtA = turn * winding;
            break;
        }
    }
    return edge;
}

void SegmentContainer::contourEdges(const std::vector<tern::Vec2>& vertices, int winding, tern::PointArray* starts,
                                    tern::Array* edges) {
    const size_t n = vertices.size();
    if (n == 0) return;
    for (size_t j = 0; j + 1 < n; ++j) {
        const tern::Vec2& a = vertices[j];
        const tern::Vec2& b = vertices[j + 1];
        bool kept = a.distance(b) > kShortEdge;
        if (!kept && winding != 0 && a != b && n >= 4) {
            const tern::Vec2 before = a - vertices[(j + n - 1) % n], after = vertices[(j + 2) % n] - b;
            kept = cross(before, after) == 0 &&
                   static_cast<double>(before.x) * after.x + static_cast<double>(before.y) * after.y < 0;
        }
        if (kept) {
            starts->addControlPoint(a);
            edges->addObject(createContourEdge(vertices, j, j + 1, winding));
        }
    }
    // The closing edge is kept whatever its length.
    starts->addControlPoint(vertices[n - 1]);
    edges->addObject(createContourEdge(vertices, n - 1, 0, winding));
}

bool SegmentContainer::init(tern::Vec2 a, tern::Vec2 b) {
    pointA = a;
    pointB = b;
    return true;
}

int SegmentContainer::getDirection() const {
    if (axis >= 0) return axis;
    return std::fabs(pointA.x - pointB.x) < 2.f ? SegmentOrientation::Vertical : SegmentOrientation::Horizontal;
}

bool SegmentContainer::canMergeWith(const SegmentContainer* other) const {
    if (getDirection() != other->getDirection()) return false;
    return outside == 0 || other->outside == 0 || outside == other->outside;
}

int SegmentContainer::validateAddExtentionForSegment(GPCPolygon* contour) const {
    const bool horizontal = getDirection() == SegmentOrientation::Horizontal;
    // On equal coordinates pointB counts as the low end.
    const bool aIsLow = horizontal ? pointA.x < pointB.x : pointA.y < pointB.y;
    tern::Vec2 low = aIsLow ? pointA : pointB;
    tern::Vec2 high = aIsLow ? pointB : pointA;
    const int lowCorner = aIsLow ? cornerAtA : cornerAtB;
    const int highCorner = aIsLow ? cornerAtB : cornerAtA;
    if (horizontal) {
        low.x -= 5.f;
        high.x += 5.f;
    } else {
        low.y -= 5.f;
        high.y += 5.f;
    }
    // Without the contour's turn, a probe 5 past the end on the edge's own line: the half-open
    // containment rule puts it outside past a convex corner and inside past a concave one,
    // unless the field beyond the corner is thinner than 5 and the probe lands past it.
    const bool lowOut = lowCorner != 0 ? lowCorner > 0 : !contour->containtPosition(low);
    const bool highOut = highCorner != 0 ? highCorner > 0 : !contour->containtPosition(high);
    if (lowOut && highOut) return ConvexEnds::Both;
    if (lowOut) return ConvexEnds::Low;
    return highOut ? ConvexEnds::High : ConvexEnds::Neither;
}
