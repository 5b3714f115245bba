// Intrusive reference counting. An object starts with one reference owned by its creator;
// autorelease() hands that reference to the end-of-frame release pool.
#pragma once

namespace tern {

class Ref {
public:
    virtual ~Ref();
    void retain();
    /// Drops one reference; the object deletes itself when none is left.
    void release();
    /// Gives the creator's reference to the current release pool, emptied at the end of the frame.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref();
    // A copy is a new object with its own single reference, never a share of the original's.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    unsigned int referenceCount_ = 1;
};

/// Live Ref objects in the process; tests use it to prove that nothing leaked.
long liveRefCount();

/// Two-phase creation: construct, init(), and either hand to the pool or destroy.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new T();
    if (obj->init(static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace tern

#define TERN_SAFE_RETAIN(p)   \
    do {                      \
        if (p) (p)->retain(); \
    } while (0)
#define TERN_SAFE_RELEASE(p)   \
    do {                       \
        if (p) (p)->release(); \
    } while (0)
#define TERN_SAFE_RELEASE_NULL(p) \
    do {                          \
        if (p) {                  \
            (p)->release();       \
            (p) = nullptr;        \
        }                         \
    } while (0)
