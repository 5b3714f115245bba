// The reduction to 4 bits a channel: flat colour must come out flat (plain rounding, no grain),
// varying colour must keep its local average, and premultiplied colour must stay under alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tern.h"

using tern::Rgba4444;

namespace {

struct Picture {
    int width, height;
    std::vector<unsigned char> rgba;
    unsigned char* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Picture flat(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Picture p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* px = p.at(x, y);
            px[0] = r, px[1] = g, px[2] = b, px[3] = 255;
        }
    return p;
}

int plain(int v) { return (v * 15 + 127) / 255 * 17; }

std::vector<unsigned char> reduce(const Picture& p) {
    const std::vector<uint16_t> packed = Rgba4444::pack(p.rgba.data(), p.width, p.height, true);
    std::vector<unsigned char> out(packed.size() * 4);
    for (size_t i = 0; i < packed.size(); ++i) Rgba4444::unpack(packed[i], &out[i * 4]);
    return out;
}

TEST(Rgba4444, FlatColourIsRoundedPlainlyEvenBesideEdgesAndGradients) {
    // A pastel ground that no 4-bit value matches, with a hard-edged dark square and a steep
    // gradient strip drawn on it: the ground away from both must be one colour.
    Picture p = flat(64, 48, 250, 240, 221);
    for (int y = 8; y < 20; ++y)
        for (int x = 8; x < 20; ++x) p.at(x, y)[0] = p.at(x, y)[1] = p.at(x, y)[2] = 40;
    for (int y = 30; y < 40; ++y)
        for (int x = 0; x < 64; ++x) p.at(x, y)[1] = static_cast<unsigned char>(90 + x * 2);
    const std::vector<uint8_t> mask = Rgba4444::flatMask(p.rgba.data(), p.width, p.height);
    const std::vector<unsigned char> out = reduce(p);
    int flatPixels = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t i = static_cast<size_t>(y) * p.width + x;
            if (!mask[i]) continue;
            ++flatPixels;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(out[i * 4 + k], plain(p.at(x, y)[k])) << x << "," << y;
        }
    // The mask is not trivially empty: the ground, the square's middle and nothing of the strip.
    EXPECT_GT(flatPixels, 64 * 48 / 2);
    EXPECT_TRUE(mask[14 * 64 + 14]);
    EXPECT_FALSE(mask[35 * 64 + 20]);
    EXPECT_FALSE(mask[8 * 64 + 8]);
}

TEST(Rgba4444, VaryingColourKeepsItsLocalAverage) {
    struct Case {
        const char* what;
        int (*value)(int x, int y);
    };
    const Case cases[] = {
        {"slow horizontal ramp", [](int x, int) { return 100 + x * 34 / 128; }},
        // Each level 8 pixels wide: close up its steps look like flat colour.
        {"very slow vertical ramp", [](int, int y) { return 120 + y / 8; }},
        {"diagonal ramp", [](int x, int y) { return 60 + (x + y) * 120 / 256; }},
        {"radial glow",
         [](int x, int y) {
             const double d = std::hypot(x - 64, y - 64);
             return static_cast<int>(230 - std::min(d, 128.0) * 1.2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p = flat(128, 128, 0, 0, 0);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) p.at(x, y)[0] = p.at(x, y)[1] = static_cast<unsigned char>(c.value(x, y));
        const std::vector<unsigned char> out = reduce(p);
        // Averaged over 4 x 4 blocks the result follows the source; plain rounding misses by up
        // to half a step (8.5) across each band.
        double worst = 0;
        for (int by = 0; by < 128; by += 4)
            for (int bx = 0; bx < 128; bx += 4) {
                double got = 0, want = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        got += out[(static_cast<size_t>(y) * 128 + x) * 4];
                        want += p.at(x, y)[0];
                    }
                worst = std::max(worst, std::fabs(got - want) / 16);
            }
        EXPECT_LT(worst, 3.0);
    }
}

TEST(Rgba4444, PremultipliedColourStaysUnderAlphaAndAlphaIsNotDithered) {
    // A soft white edge: alpha falls from 255 to 0 across the picture, colour premultiplied.
    Picture p = flat(64, 16, 0, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* px = p.at(x, y);
            px[3] = static_cast<unsigned char>(255 - x * 4);
            px[0] = px[1] = px[2] = px[3];
        }
    const std::vector<uint16_t> packed = Rgba4444::pack(p.rgba.data(), p.width, p.height, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint16_t t = packed[static_cast<size_t>(y) * 64 + x];
            const int a = t & 15;
            EXPECT_EQ(a, (p.at(x, y)[3] * 15 + 127) / 255);
            EXPECT_LE((t >> 12) & 15, a);
            EXPECT_LE((t >> 8) & 15, a);
            EXPECT_LE((t >> 4) & 15, a);
        }
}

// The reduction as first written, one pixel at a time: the fast passes must give the same
// texels bit for bit, since the recorded pictures and every texture depend on them.
namespace plain4444 {

uint32_t at(const std::vector<unsigned char>& rgba, int w, int x, int y) {
    uint32_t v;
    std::memcpy(&v, &rgba[(static_cast<size_t>(y) * w + x) * 4], 4);
    return v;
}

bool nearLevel(uint32_t a, uint32_t b) {
    if (a == b) return false;
    for (int s = 0; s < 32; s += 8) {
        const int d = static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255);
        if (d > 2 || d < -2) return false;
    }
    return true;
}

std::vector<uint8_t> flatMask(const std::vector<unsigned char>& rgba, int w, int h) {
    std::vector<uint8_t> flat(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = at(rgba, w, x, y);
            bool same = true;
            for (int dy = std::max(0, y - 2); dy <= std::min(h - 1, y + 2); ++dy)
                for (int dx = std::max(0, x - 2); dx <= std::min(w - 1, x + 2); ++dx)
                    same = same && at(rgba, w, dx, dy) == p;
            bool exact = true;
            for (int s = 0; s < 32; s += 8) exact = exact && ((p >> s) & 255) % 17 == 0;
            for (int d = 3; d <= 6 && same && !exact; ++d) {
                if (x - d >= 0 && nearLevel(p, at(rgba, w, x - d, y))) same = false;
                if (x + d < w && nearLevel(p, at(rgba, w, x + d, y))) same = false;
                if (y - d >= 0 && nearLevel(p, at(rgba, w, x, y - d))) same = false;
                if (y + d < h && nearLevel(p, at(rgba, w, x, y + d))) same = false;
            }
            flat[static_cast<size_t>(y) * w + x] = same;
        }
    return flat;
}

std::vector<uint16_t> pack(const std::vector<unsigned char>& rgba, int w, int h, bool premultiplied) {
    const std::vector<uint8_t> flat = flatMask(rgba, w, h);
    std::vector<uint16_t> out(static_cast<size_t>(w) * h);
    std::vector<int> here((w + 2) * 3), below((w + 2) * 3);
    for (int y = 0; y < h; ++y) {
        const int ahead = y % 2 == 0 ? 1 : -1;
        std::fill(below.begin(), below.end(), 0);
        for (int n = 0; n < w; ++n) {
            const int x = ahead > 0 ? n : w - 1 - n;
            const size_t i = static_cast<size_t>(y) * w + x;
            const unsigned char* p = &rgba[i * 4];
            const int a = (p[3] * 15 + 127) / 255;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                if (flat[i] || p[3] != 255) {
                    c[k] = (p[k] * 15 + 127) / 255;
                } else {
                    const int slot = (x + 1) * 3 + k;
                    const int v16 = std::clamp(p[k] * 16 + here[slot], 0, 255 * 16);
                    c[k] = (v16 + 136) / 272;
                    const int err = v16 - c[k] * 272;
                    const int e7 = err * 7 / 16, e3 = err * 3 / 16, e5 = err * 5 / 16;
                    here[slot + ahead * 3] += e7;
                    below[slot - ahead * 3] += e3;
                    below[slot] += e5;
                    below[slot + ahead * 3] += err - e7 - e3 - e5;
                }
                if (premultiplied) c[k] = std::min(c[k], a);
            }
            out[i] = static_cast<uint16_t>((c[0] << 12) | (c[1] << 8) | (c[2] << 4) | a);
        }
        std::swap(here, below);
    }
    return out;
}

}  // namespace plain4444

TEST(Rgba4444, GivesTheTexelsOfThePlainPixelByPixelReduction) {
    // Pictures of few colours (so that flat runs, edges and corners of every length meet the
    // radius and the picture's border), slow ramps, single off-by-one pixels on a ground,
    // translucent pixels and noise, from 1 x 1 up, odd sizes included.
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(random() % 29), h = 1 + static_cast<int>(random() % 23);
        const int kind = round % 5;
        unsigned char palette[3][4];
        for (auto& colour : palette)
            for (int k = 0; k < 4; ++k) colour[k] = static_cast<unsigned char>(random());
        for (auto& colour : palette)
            if (random() % 3 != 0) colour[3] = 255;
        if (round % 7 == 0)
            for (auto& colour : palette)
                for (unsigned char& v : colour) v = static_cast<unsigned char>(v / 17 * 17);
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const int pick = kind == 0   ? static_cast<int>(random() % 3)
                                 : kind == 1 ? (x / (1 + round % 4) + y / 3) % 2
                                 : kind == 2 ? (random() % 12 == 0 ? 1 : 0)
                                             : (x / 5 + y / 4) % 3;
                std::memcpy(p, palette[pick], 4);
                if (kind == 2 && random() % 9 == 0) p[random() % 3] += static_cast<unsigned char>(1 + random() % 2);
                if (kind == 3)
                    p[0] = static_cast<unsigned char>(p[0] + y / 6), p[1] = static_cast<unsigned char>(p[1] + x / 7);
                if (kind == 4)
                    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(random());
            }
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << w << " x " << h);
        ASSERT_EQ(Rgba4444::flatMask(rgba.data(), w, h), plain4444::flatMask(rgba, w, h));
        for (bool premultiplied : {false, true})
            ASSERT_EQ(Rgba4444::pack(rgba.data(), w, h, premultiplied), plain4444::pack(rgba, w, h, premultiplied));
    }
}

}  // namespace
