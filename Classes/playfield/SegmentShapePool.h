// Segment shapes made in storage the pool holds from the start, so that adding a leg to a cut
// allocates nothing. When every slot is taken (a cut with more turns than the pool holds) a
// shape comes from the physics library's own allocator instead; release() tells the two apart,
// so every shape goes back the same way whatever made it.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

class SegmentShapePool {
public:
    explicit SegmentShapePool(size_t capacity);
    SegmentShapePool(const SegmentShapePool&) = delete;
    SegmentShapePool& operator=(const SegmentShapePool&) = delete;

    /// A segment shape as cpSegmentShapeNew makes it, not yet in any space.
    cpShape* make(cpBody* body, cpVect a, cpVect b, cpFloat radius);
    /// Destroys a shape (out of its space already) and frees its storage: a slot back to the
    /// pool, any other shape through the physics library.
    void release(cpShape* shape);
    bool owns(const cpShape* shape) const;
    size_t capacity() const { return slotCount; }
    size_t inUse() const { return slotCount - freeSlots.size(); }

private:
    size_t slotCount;
    std::unique_ptr<cpSegmentShape[]> slots;  // never moves: the space holds pointers into it
    std::vector<cpSegmentShape*> freeSlots;
};
