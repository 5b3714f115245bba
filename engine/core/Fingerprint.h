// A 64-bit digest built up from the values that decide what something draws: two draws with the
// same fingerprint put the same pixels in the same places. Not for security, only for telling
// one frame's drawing from the last one's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tern {

class Fingerprint {
public:
    Fingerprint& addBytes(const void* data, size_t bytes);
    template <class T>
    Fingerprint& add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "fingerprints read plain values");
        return addBytes(&value, sizeof value);
    }
    /// An object by its address: for things that are the same only when they are the same one.
    Fingerprint& addIdentity(const void* object) { return add(reinterpret_cast<uintptr_t>(object)); }
    uint64_t value() const;

private:
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
    uint64_t length_ = 0;
};

}  // namespace tern
