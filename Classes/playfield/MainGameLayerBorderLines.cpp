// The border lines: one physics segment 20 outside every field edge, lengthened at convex
// corners and shortened at concave ones so that neighbours meet, rebuilt after every cut.
#include <algorithm>
#include <memory>

#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/PlayfieldTypes.h"
#include "playfield/SegmentContainer.h"
#include "playfield/SegmentShapeContainer.h"

namespace {

constexpr float kShortEdge = 2.f;
constexpr float kSideWidth = 5.f;
constexpr float kBorderOffset = 20.f;
constexpr float kBorderRadius = 1.2f;

tern::Vec2 midpoint(const tern::Vec2& a, const tern::Vec2& b) { return tern::Vec2((a.x + b.x) / 2, (a.y + b.y) / 2); }

}  // namespace

void MainGameLayer::removeBorderLines() {
    for (tern::Ref* ref : *borderLines) {
        auto* holder = static_cast<SegmentShapeContainer*>(ref);
        cpSpaceRemoveShape(space, holder->shape);
        cpShapeFree(holder->shape);
        holder->shape = nullptr;
    }
    borderLines->removeAllObjects();
}

void MainGameLayer::restructBorderLine() {
    removeBorderLines();
    const int contours = fieldSet->count();
    for (int i = 0; i < contours; ++i) {
        const std::unique_ptr<GPCPolygon> contour(fieldSet->polygonAtIndex(i));
        tern::PointArray* vertices = contour->toArray();
        const size_t n = vertices->count();
        if (n == 0) continue;
        const std::vector<tern::Vec2>& p = vertices->getControlPoints();
        tern::PointArray* edgeStarts = tern::PointArray::create(128);
        tern::Array* edges = tern::Array::create();
        for (size_t j = 0; j + 1 < n; ++j) {
            if (p[j].distance(p[j + 1]) > kShortEdge) {
                edgeStarts->addControlPoint(p[j]);
                edges->addObject(SegmentContainer::create(p[j], p[j + 1]));
            }
        }
        // The closing edge is kept whatever its length.
        edgeStarts->addControlPoint(p[n - 1]);
        edges->addObject(SegmentContainer::create(p[n - 1], p[0]));
        makeOutbountBorderLine(edgeStarts, edges, contour.get());
    }
}

void MainGameLayer::makeOutbountBorderLine(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour) {
    checkAndRemovePoint(edgeStarts, segments, contour);
}

void MainGameLayer::checkAndRemovePoint(tern::PointArray* edgeStarts, tern::Array* segments, GPCPolygon* contour) {
    const size_t count = edgeStarts->count();
    for (size_t k = 0; k < count; ++k) {
        tern::Array* touching = countSegmentCrossOverPoint(edgeStarts->getControlPointAtIndex(k), segments);
        if (touching->count() != 2) continue;
        const int firstIndex = static_cast<tern::Integer*>(touching->objectAtIndex(0))->getValue();
        const int secondIndex = static_cast<tern::Integer*>(touching->objectAtIndex(1))->getValue();
        auto* first = segments->at<SegmentContainer>(firstIndex);
        auto* second = segments->at<SegmentContainer>(secondIndex);
        const int orientation = first->getDirection();
        // Two parallel edges at one vertex: a short step between them was skipped; flatten it.
        if (orientation != second->getDirection()) continue;
        SegmentContainer* merged = combineTwoSegmentIntoOne(first, second, orientation);
        segments->removeObjectAtIndex(std::max(firstIndex, secondIndex));
        segments->removeObjectAtIndex(std::min(firstIndex, secondIndex));
        segments->addObject(merged);
    }
    for (tern::Ref* ref : *segments) {
        auto* edge = static_cast<SegmentContainer*>(ref);
        if (cpShape* shape = makeRealBorderFromSegment(edge, contour, edge->getDirection())) {
            borderLines->addObject(SegmentShapeContainer::create(shape));
        } else {
            tern::log("Can not make");
        }
    }
}

tern::Array* MainGameLayer::countSegmentCrossOverPoint(tern::Vec2 point, tern::Array* segments) {
    tern::Array* indices = tern::Array::create();
    for (size_t i = 0; i < segments->count(); ++i) {
        auto* segment = segments->at<SegmentContainer>(i);
        if (GPCPolygon::distancePointToSegment(point, segment->pointA, segment->pointB) < kShortEdge) {
            indices->addObject(tern::Integer::create(static_cast<int>(i)));
        }
    }
    return indices;
}

SegmentContainer* MainGameLayer::combineTwoSegmentIntoOne(SegmentContainer* first, SegmentContainer* second,
                                                          int orientation) {
    if (orientation == SegmentOrientation::Horizontal) {
        const float lo = std::min({first->pointA.x, first->pointB.x, second->pointA.x, second->pointB.x});
        const float hi = std::max({first->pointA.x, first->pointB.x, second->pointA.x, second->pointB.x});
        const float y = first->pointA.y;
        return SegmentContainer::create(tern::Vec2(lo, y), tern::Vec2(hi, y));
    }
    const float lo = std::min({first->pointA.y, first->pointB.y, second->pointA.y, second->pointB.y});
    const float hi = std::max({first->pointA.y, first->pointB.y, second->pointA.y, second->pointB.y});
    const float x = first->pointA.x;
    return SegmentContainer::create(tern::Vec2(x, lo), tern::Vec2(x, hi));
}

cpShape* MainGameLayer::makeRealBorderFromSegment(SegmentContainer* edge, GPCPolygon* contour, int orientation) {
    const int cornerCode = edge->validateAddExtentionForSegment(contour);
    tern::PointArray* rect = makeRectFromTwoPointWithDelta(edge->pointA, edge->pointB, kSideWidth);
    // The thin rectangle's corners fall into two lines, one on each side of the edge.
    const tern::Vec2 first = rect->getControlPointAtIndex(0);
    std::vector<tern::Vec2> sideA, sideB;
    for (const tern::Vec2& corner : rect->getControlPoints()) {
        const bool onA = orientation == SegmentOrientation::Horizontal ? corner.y == first.y : corner.x == first.x;
        (onA ? sideA : sideB).push_back(corner);
    }
    if (sideA.size() != 2 || sideB.size() != 2) return nullptr;
    for (const std::vector<tern::Vec2>* side : {&sideA, &sideB}) {
        if (!contour->containtPosition(midpoint((*side)[0], (*side)[1]))) {
            SegmentContainer* outer = SegmentContainer::create((*side)[0], (*side)[1]);
            return makeSegmentWithExtention(edge, outer, orientation, cornerCode);
        }
    }
    return nullptr;
}

cpShape* MainGameLayer::makeSegmentWithExtention(SegmentContainer* edge, SegmentContainer* side, int orientation,
                                                 int cornerCode) {
    tern::Vec2 p1 = edge->pointA;
    tern::Vec2 p2 = edge->pointB;
    const bool horizontal = orientation == SegmentOrientation::Horizontal;
    if (horizontal) {
        const float shift = side->pointA.y > edge->pointA.y ? kBorderOffset : -kBorderOffset;
        p1.y += shift;
        p2.y += shift;
    } else {
        const float shift = side->pointA.x > edge->pointA.x ? kBorderOffset : -kBorderOffset;
        p1.x += shift;
        p2.x += shift;
    }
    // On equal coordinates the second end counts as the low one.
    const bool firstIsLow = horizontal ? p1.x < p2.x : p1.y < p2.y;
    tern::Vec2 lo = firstIsLow ? p1 : p2;
    tern::Vec2 hi = firstIsLow ? p2 : p1;
    const bool lowConvex = cornerCode == ConvexEnds::Low || cornerCode == ConvexEnds::Both;
    const bool highConvex = cornerCode == ConvexEnds::High || cornerCode == ConvexEnds::Both;
    const float lowShift = lowConvex ? -kBorderOffset : kBorderOffset;
    const float highShift = highConvex ? kBorderOffset : -kBorderOffset;
    if (horizontal) {
        lo.x += lowShift;
        hi.x += highShift;
    } else {
        lo.y += lowShift;
        hi.y += highShift;
    }
    return makeSegmentFromTwoPoints(lo, hi);
}

cpShape* MainGameLayer::makeSegmentFromTwoPoints(tern::Vec2 a, tern::Vec2 b) {
    cpShape* shape = cpSegmentShapeNew(lineBody, cpv(a.x, a.y), cpv(b.x, b.y), kBorderRadius);
    cpShapeSetElasticity(shape, 1.0);
    cpShapeSetFriction(shape, 1.0);
    cpSpaceAddShape(space, shape);
    cpShapeSetCollisionType(shape, CollisionType::Border);
    return shape;
}
