/*
 * Hands out segment shapes from a fixed block of slots, with a stack of free slots deciding which
 * comes next. make() pops one and release() pushes it back, so the slot released last is reused
 * first.
 */
#include "playfield/SegmentShapePool.h"

#include <functional>

SegmentShapePool::SegmentShapePool(size_t capacity)
    : capacity_(capacity), slots_(std::make_unique<cpSegmentShape[]>(capacity)) {
    free_.reserve(capacity);
    // Handed out from the first slot on.
    for (size_t i = capacity; i > 0; --i) free_.push_back(&slots_[i - 1]);
}

cpShape* SegmentShapePool::make(cpBody* body, cpVect a, cpVect b, cpFloat radius) {
    if (free_.empty()) return cpSegmentShapeNew(body, a, b, radius);
    cpSegmentShape* slot = free_.back();
    free_.pop_back();
    return &cpSegmentShapeInit(slot, body, a, b, radius)->shape;
}

bool SegmentShapePool::owns(const cpShape* shape) const {
    const auto* segment = reinterpret_cast<const cpSegmentShape*>(shape);
    // Pointers into different objects compare only through std::less.
    return !std::less<const cpSegmentShape*>()(segment, slots_.get()) &&
           std::less<const cpSegmentShape*>()(segment, slots_.get() + capacity_);
}

void SegmentShapePool::release(cpShape* shape) {
    if (!shape) return;
    if (!owns(shape)) {
        cpShapeFree(shape);
        return;
    }
    // Only the shape is torn down here: its memory lies inside slots_, so cpShapeFree must not be
    // given it.
    cpShapeDestroy(shape);
    free_.push_back(reinterpret_cast<cpSegmentShape*>(shape));
}
