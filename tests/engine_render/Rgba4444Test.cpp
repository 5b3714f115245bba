// The reduction to 4 bits a channel: flat colour must come out flat (plain rounding, no grain),
// varying colour must keep its local average, and premultiplied colour must stay under alpha.
#include <cmath>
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

}  // namespace
