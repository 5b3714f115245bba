#include "core/Fingerprint.h"

namespace tern {

namespace {

// The finaliser of SplitMix64: every input bit reaches every output bit.
inline uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

}  // namespace

Fingerprint& Fingerprint::addBytes(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    length_ += bytes;
    // Eight bytes at a time: the quads of a frame are most of what is fed in.
    while (bytes >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        state_ = mix(state_ ^ word) + 0x632be59bd9b4e019ull;
        p += 8;
        bytes -= 8;
    }
    if (bytes > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, bytes);
        state_ = mix(state_ ^ word ^ (static_cast<uint64_t>(bytes) << 59)) + 0x632be59bd9b4e019ull;
    }
    return *this;
}

uint64_t Fingerprint::value() const { return mix(state_ ^ length_); }

}  // namespace tern
