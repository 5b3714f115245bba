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

// (v8 * 15 + 127) / 255, without the division (exact for every 8-bit value) so that a row of
// pixels can be done in parallel lanes.
int nibbleOf(int v8) {
    const int x = v8 * 15 + 127;
    return (x + 1 + (x >> 8)) >> 8;
}

// True when every channel is a multiple of 17 (its two nibbles alike): such a colour is exact
// in 4 bits, so whether it is diffused or rounded makes no difference.
bool onGrid(uint32_t a) { return ((a >> 4) & 0x0f0f0f0fu) == (a & 0x0f0f0f0fu); }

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
    const size_t h = static_cast<size_t>(height);
    const size_t n = w * h;
    std::vector<uint8_t> row(n), flat(n);
    if (n == 0) return flat;
    // The passes below are plain loops over a row, without branches, so that the compiler can
    // do many pixels at once.
    //
    // First along rows: the pixel equals every pixel within the radius of its own row. With
    // same[k + kRadius] telling whether pixels k and k + 1 are equal, and true past either end
    // (the edge clips the neighbourhood), that is the pixel's four links within the radius.
    std::vector<uint8_t> same(w + 2 * kRadius, 1);
    for (size_t y = 0; y < h; ++y) {
        const unsigned char* line = rgba + y * w * 4;
        uint8_t* __restrict links = same.data() + kRadius;
        for (size_t x = 0; x + 1 < w; ++x) links[x] = word(line, x) == word(line, x + 1);
        const uint8_t* __restrict s = same.data();
        uint8_t* __restrict out = row.data() + y * w;
        for (size_t x = 0; x < w; ++x) out[x] = s[x] & s[x + 1] & s[x + 2] & s[x + 3];
    }
    // Then down the columns: every row within the radius is flat and of the same colour. Row y
    // links to row y + 1 where both are flat and the colours match, and a pixel needs the (up
    // to) four links within the radius of its row.
    std::vector<uint8_t> down(n - w);  // down[y * w + x]: row y linked to row y + 1
    for (size_t y = 0; y + 1 < h; ++y) {
        const unsigned char* a = rgba + y * w * 4;
        const unsigned char* b = a + w * 4;
        const uint8_t* __restrict ra = row.data() + y * w;
        const uint8_t* __restrict rb = ra + w;
        uint8_t* __restrict link = down.data() + y * w;
        for (size_t x = 0; x < w; ++x) link[x] = ra[x] & rb[x] & (word(a, x) == word(b, x));
    }
    for (size_t y = 0; y < h; ++y) {
        uint8_t* __restrict out = flat.data() + y * w;
        std::memcpy(out, row.data() + y * w, w);
        for (size_t from = y >= kRadius ? y - kRadius : 0; from < y + kRadius && from + 1 < h; ++from) {
            const uint8_t* __restrict link = down.data() + from * w;
            for (size_t x = 0; x < w; ++x) out[x] &= link[x];
        }
    }
    // Last, plateaus of slow gradients: a pixel further along its row or column, within reach,
    // one or two levels off. Only flat colours that 4 bits do not hold exactly are asked.
    std::vector<uint8_t> ask(w);
    for (int y = 0; y < height; ++y) {
        const size_t base = static_cast<size_t>(y) * w;
        const unsigned char* line = rgba + base * 4;
        const uint8_t* __restrict f = flat.data() + base;
        uint8_t* __restrict q = ask.data();
        for (size_t x = 0; x < w; ++x) q[x] = f[x] & !onGrid(word(line, x));
        if (std::find(ask.begin(), ask.end(), 1) == ask.end()) continue;
        for (int x = 0; x < width; ++x) {
            if (!ask[static_cast<size_t>(x)]) continue;
            const size_t i = base + static_cast<size_t>(x);
            const uint32_t p = word(rgba, i);
            for (int d = kRadius + 1; d <= kGradientReach && flat[i]; ++d) {
                const int xs[2] = {x - d, x + d}, ys[2] = {y - d, y + d};
                for (int k = 0; k < 2 && flat[i]; ++k) {
                    if (xs[k] >= 0 && xs[k] < width && nextLevel(p, word(rgba, base + static_cast<size_t>(xs[k]))))
                        flat[i] = 0;
                    if (ys[k] >= 0 && ys[k] < height &&
                        nextLevel(p, word(rgba, static_cast<size_t>(ys[k]) * w + static_cast<size_t>(x))))
                        flat[i] = 0;
                }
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
    // Every pixel is rounded plainly first, in a pass without branches; then the pixels that
    // take part in diffusion, opaque ones that are not flat, are done again in the serpentine
    // order. Error reaching a pixel that does not take part is dropped rather than carried on
    // as speckle across a flat area.
    std::vector<uint8_t> diffuse(w);
    // Error still to be added to this row and the next, three channels a pixel, with one
    // pixel of padding at either end so that spreading never needs a bounds check.
    std::vector<int> here((w + 2) * 3), below((w + 2) * 3);
    bool hereDirty = false, belowDirty = false;
    const int cap = premultiplied ? 0 : 15;  // with premultiplied colour no channel is above alpha
    for (int y = 0; y < height; ++y) {
        const size_t base = static_cast<size_t>(y) * w;
        const unsigned char* __restrict line = rgba + base * 4;
        uint16_t* __restrict packed = out.data() + base;
        const uint8_t* __restrict f = flat.data() + base;
        uint8_t* __restrict d = diffuse.data();
        for (size_t x = 0; x < w; ++x) {
            const unsigned char* p = line + x * 4;
            const int a = nibbleOf(p[3]);
            const int limit = std::max(a, cap);
            const int r = std::min(nibbleOf(p[0]), limit), g = std::min(nibbleOf(p[1]), limit),
                      b = std::min(nibbleOf(p[2]), limit);
            packed[x] = static_cast<uint16_t>((r << 12) | (g << 8) | (b << 4) | a);
        }
        for (size_t x = 0; x < w; ++x) d[x] = (f[x] == 0) & (line[x * 4 + 3] == 255);
        if (belowDirty) std::fill(below.begin(), below.end(), 0);
        belowDirty = false;
        if (std::find(diffuse.begin(), diffuse.end(), 1) != diffuse.end()) {
            const bool forward = (y % 2) == 0;
            const int ahead = forward ? 1 : -1;
            // The error passed along the row goes straight to the next pixel, so it is carried
            // in a variable; a pixel that takes no part drops it.
            int carry[3] = {0, 0, 0};
            for (int step = 0; step < width; ++step) {
                const int x = forward ? step : width - 1 - step;
                if (!diffuse[static_cast<size_t>(x)]) {
                    carry[0] = carry[1] = carry[2] = 0;
                    continue;
                }
                const unsigned char* p = line + static_cast<size_t>(x) * 4;
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    const int slot = (x + 1) * 3 + k;
                    const int v16 = std::clamp(p[k] * 16 + here[static_cast<size_t>(slot)] + carry[k], 0, 255 * 16);
                    c[k] = (v16 + kStep16 / 2) / kStep16;
                    const int err = v16 - c[k] * kStep16;
                    const int e7 = err * 7 / 16, e3 = err * 3 / 16, e5 = err * 5 / 16, e1 = err - e7 - e3 - e5;
                    carry[k] = e7;
                    const int behindBelow = slot - ahead * 3, aheadBelow = slot + ahead * 3;
                    below[static_cast<size_t>(behindBelow)] += e3;
                    below[static_cast<size_t>(slot)] += e5;
                    below[static_cast<size_t>(aheadBelow)] += e1;
                }
                // Opaque: alpha is 15, and no channel can be above it.
                out[base + static_cast<size_t>(x)] =
                    static_cast<uint16_t>((c[0] << 12) | (c[1] << 8) | (c[2] << 4) | 15);
            }
            hereDirty = belowDirty = true;
        }
        std::swap(here, below);
        std::swap(hereDirty, belowDirty);
    }
    return out;
}

}  // namespace tern
