#include "renderer/Rgba4444.h"

#include <algorithm>
#include <cstring>

namespace tern {

namespace {

constexpr int kRadius = 2;
// A plateau of a slow gradient looks flat close up; a neighbour this near that differs from it
// by a level or two gives it away, so it is diffused with the rest of the gradient.
constexpr int kGradientReach = 6;
constexpr int kGradientLevels = 2;
// One 4-bit step is 17 in 8 bits; the error is carried in sixteenths of an 8-bit unit.
constexpr int kStep16 = 17 * 16;

uint32_t word(const unsigned char* rgba, size_t i) {
    uint32_t w;
    std::memcpy(&w, rgba + i * 4, 4);
    return w;
}

int nibble(int v8) { return (v8 * 15 + 127) / 255; }

// True when every channel is a multiple of 17: such a colour is exact in 4 bits, so whether it is
// diffused or rounded makes no difference.
bool onGrid(uint32_t a) {
    for (int shift = 0; shift < 32; shift += 8)
        if (((a >> shift) & 255) % 17 != 0) return false;
    return true;
}

// True when a and b differ, but by no more than kGradientLevels in any channel.
bool nextLevel(uint32_t a, uint32_t b) {
    if (a == b) return false;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > kGradientLevels || d < -kGradientLevels) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> Rgba4444::flatMask(const unsigned char* rgba, int width, int height) {
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> row(w * static_cast<size_t>(height));
    // First along rows: the pixel equals every pixel within the radius of its own row.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            const uint32_t p = word(rgba, i);
            bool same = true;
            for (int dx = std::max(0, x - kRadius); same && dx <= std::min(width - 1, x + kRadius); ++dx)
                same = word(rgba, static_cast<size_t>(y) * w + static_cast<size_t>(dx)) == p;
            row[i] = same;
        }
    // Then down the columns: every row within the radius is flat and of the same colour.
    std::vector<uint8_t> flat(row.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            const uint32_t p = word(rgba, i);
            bool same = row[i];
            for (int dy = std::max(0, y - kRadius); same && dy <= std::min(height - 1, y + kRadius); ++dy) {
                const size_t j = static_cast<size_t>(dy) * w + static_cast<size_t>(x);
                same = row[j] && word(rgba, j) == p;
            }
            flat[i] = same;
        }
    // Last, plateaus of slow gradients: a pixel further along its row or column, within reach,
    // one or two levels off.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            if (!flat[i]) continue;
            const uint32_t p = word(rgba, i);
            if (onGrid(p)) continue;
            for (int d = kRadius + 1; d <= kGradientReach && flat[i]; ++d) {
                const int xs[2] = {x - d, x + d}, ys[2] = {y - d, y + d};
                for (int k = 0; k < 2 && flat[i]; ++k) {
                    if (xs[k] >= 0 && xs[k] < width &&
                        nextLevel(p, word(rgba, static_cast<size_t>(y) * w + static_cast<size_t>(xs[k]))))
                        flat[i] = 0;
                    if (ys[k] >= 0 && ys[k] < height &&
                        nextLevel(p, word(rgba, static_cast<size_t>(ys[k]) * w + static_cast<size_t>(x))))
                        flat[i] = 0;
                }
            }
        }
    return flat;
}

std::vector<uint16_t> Rgba4444::pack(const unsigned char* rgba, int width, int height, bool premultiplied) {
    const size_t w = static_cast<size_t>(width);
    std::vector<uint16_t> out(w * static_cast<size_t>(height));
    if (out.empty()) return out;
    const std::vector<uint8_t> flat = flatMask(rgba, width, height);
    // Error still to be added to this row and the next, three channels a pixel, with one
    // pixel of padding at either end so that spreading never needs a bounds check.
    std::vector<int> here((w + 2) * 3), below((w + 2) * 3);
    for (int y = 0; y < height; ++y) {
        const bool forward = (y % 2) == 0;
        const int ahead = forward ? 1 : -1;
        std::fill(below.begin(), below.end(), 0);
        for (int n = 0; n < width; ++n) {
            const int x = forward ? n : width - 1 - n;
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            const unsigned char* p = rgba + i * 4;
            const int a = nibble(p[3]);
            // Only opaque pixels that are not flat take part: flat colour rounds plainly, and
            // error reaching it is dropped rather than carried on as speckle across the area.
            const bool diffuse = !flat[i] && p[3] == 255;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                if (!diffuse) {
                    c[k] = nibble(p[k]);
                } else {
                    const int slot = (x + 1) * 3 + k;
                    const int v16 = std::clamp(p[k] * 16 + here[static_cast<size_t>(slot)], 0, 255 * 16);
                    c[k] = (v16 + kStep16 / 2) / kStep16;
                    const int err = v16 - c[k] * kStep16;
                    const int e7 = err * 7 / 16, e3 = err * 3 / 16, e5 = err * 5 / 16, e1 = err - e7 - e3 - e5;
                    here[static_cast<size_t>(slot + ahead * 3)] += e7;
                    below[static_cast<size_t>(slot - ahead * 3)] += e3;
                    below[static_cast<size_t>(slot)] += e5;
                    below[static_cast<size_t>(slot + ahead * 3)] += e1;
                }
                if (premultiplied) c[k] = std::min(c[k], a);
            }
            out[i] = static_cast<uint16_t>((c[0] << 12) | (c[1] << 8) | (c[2] << 4) | a);
        }
        std::swap(here, below);
    }
    return out;
}

void Rgba4444::unpack(uint16_t texel, unsigned char out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(((texel >> (12 - 4 * k)) & 15) * 17);
}

}  // namespace tern
