// Intrusive reference counting. An object starts with one reference owned by its creator;
// autorelease() hands that reference to the end-of-frame release pool.
#pragma once
#include <type_traits>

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

namespace detail {
// The first argument may name the initialiser (&Sprite::initWithFile); otherwise it is init().
template <class T>
bool initialise(T* obj) {
    return obj->init();
}
template <class T, class First, class... Rest>
bool initialise(T* obj, First&& first, Rest&&... rest) {
    if constexpr (std::is_member_function_pointer_v<std::remove_cvref_t<First>>)
        return (obj->*first)(static_cast<Rest&&>(rest)...);
    else
        return obj->init(static_cast<First&&>(first), static_cast<Rest&&>(rest)...);
}
}  // namespace detail

/// Two-phase creation: construct, initialise, and either hand to the pool or destroy. Called as
/// createAutoreleased<Layer>() for init(), or createAutoreleased<Sprite>(&Sprite::initWithFile, path).
/// A class whose constructor is not public names this template a friend.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new T();
    if (detail::initialise(obj, static_cast<Args&&>(args)...)) {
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
