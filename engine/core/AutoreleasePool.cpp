#include "core/AutoreleasePool.h"

#include <algorithm>

#include "core/Ref.h"

namespace tern {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::clear() {
    if (clearing_) return;
    clearing_ = true;
    // Releasing may destroy objects whose destructors autorelease others; those land in the
    // fresh list and are released in the next round, so the pool is empty when this returns.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
    clearing_ = false;
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace tern
