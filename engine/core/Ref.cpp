/*
 * Maintains each object's reference count and a process-wide tally of live objects; both are plain
 * integers without locking.
 */
#include "core/Ref.h"

#include "core/AutoreleasePool.h"
#include "core/Log.h"

namespace tern {

namespace {
long liveRefs = 0;
}

Ref::Ref() { ++liveRefs; }

Ref::Ref(const Ref&) { ++liveRefs; }

Ref::~Ref() { --liveRefs; }

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
    if (referenceCount_ == 0) {
        assertReport("release of an object that has no reference left");
        return;
    }
    // A count of 2 drops to 1 and the object stays; 1 drops to 0 and deletes it, so nothing may
    // touch members afterwards.
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

long liveRefCount() { return liveRefs; }

}  // namespace tern
