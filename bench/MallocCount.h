// Counts heap allocations made on threads that ask for it. The program that includes this
// (once) replaces malloc and its kin for the whole process, C and C++ alike (operator new ends
// in malloc, and so do Chipmunk and the GL driver); only allocations on a thread inside a
// MallocCount scope are counted, so the GL driver's worker threads do not blur the figure.
#pragma once
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace malloc_count {
inline thread_local bool countingHere = false;
inline long allocations = 0;
inline void note() {
    if (countingHere) ++allocations;
}
}  // namespace malloc_count

extern "C" {
void* malloc(size_t size) {
    malloc_count::note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    malloc_count::note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    malloc_count::note();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    malloc_count::note();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    malloc_count::note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    malloc_count::note();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

/// Allocations made on this thread while the scope lives.
class MallocCount {
public:
    MallocCount() : start_(malloc_count::allocations) { malloc_count::countingHere = true; }
    ~MallocCount() { malloc_count::countingHere = false; }
    long sinceStart() const { return malloc_count::allocations - start_; }

private:
    long start_;
};
