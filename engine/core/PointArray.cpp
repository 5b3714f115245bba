/*
 * Edits and copies the point list, tolerating indexes past its end: insertion clamps them, while
 * replacement and removal do nothing.
 */
#include "core/PointArray.h"

namespace tern {

PointArray* PointArray::create(size_t capacity) { return createAutoreleased<PointArray>(capacity); }

void PointArray::insertControlPoint(const Vec2& p, size_t index) {
    // With three points, index 7 becomes 3, so the point is appended.
    if (index > points_.size()) index = points_.size();
    points_.insert(points_.begin() + static_cast<long>(index), p);
}

void PointArray::replaceControlPoint(const Vec2& p, size_t index) {
    if (index < points_.size()) points_[index] = p;
}

void PointArray::removeControlPointAtIndex(size_t index) {
    if (index < points_.size()) points_.erase(points_.begin() + static_cast<long>(index));
}

// The copy is autoreleased, so a caller that keeps it must retain it.
PointArray* PointArray::clone() const {
    PointArray* copy = create(points_.size());
    if (copy) copy->points_ = points_;
    return copy;
}

}  // namespace tern
