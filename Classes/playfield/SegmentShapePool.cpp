/*
 * Lends out segment shapes from one fixed array, keeping the unused slots on a stack, so the slot
 * released last is the next one used. A shape's address alone decides how release frees it, which
 * is why the array must stay put.
 */
#include "playfield/SegmentShapePool.h"

#include <functional>

SegmentShapePool::SegmentShapePool(size_t capacity)
    : slotCount(capacity), slots(std::make_unique<cpSegmentShape[]>(capacity)) {
    freeSlots.reserve(capacity);
    // Handed out from the first slot on.
    for (size_t i = capacity; i > 0; --i) freeSlots.push_back(&slots[i - 1]);
}

cpShape* SegmentShapePool::make(cpBody* body, cpVect a, cpVect b, cpFloat radius) {
    if (freeSlots.empty()) return cpSegmentShapeNew(body, a, b, radius);
    cpSegmentShape* slot = freeSlots.back();
    freeSlots.pop_back();
    return &cpSegmentShapeInit(slot, body, a, b, radius)->shape;
}

bool SegmentShapePool::owns(const cpShape* shape) const {
    const auto* segment = reinterpret_cast<const cpSegmentShape*>(shape);
    // Pointers into different objects compare only through std::less.
    return !std::less<const cpSegmentShape*>()(segment, slots.get()) &&
           std::less<const cpSegmentShape*>()(segment, slots.get() + slotCount);
}

void SegmentShapePool::release(cpShape* shape) {
    if (!shape) return;
    if (!owns(shape)) {
        cpShapeFree(shape);
        return;
    }
    // Destroy ends the shape but leaves its memory, which belongs to the array; cpShapeFree would
    // try to free it.
    cpShapeDestroy(shape);
    freeSlots.push_back(reinterpret_cast<cpSegmentShape*>(shape));
}
