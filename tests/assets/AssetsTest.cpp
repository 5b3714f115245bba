// Every picture, sheet, font and sound the game names loads through the engine, and the ones
// with shape rules keep them: balls fill 96 x 96, tiles repeat without seams, effects are short
// mono 16-bit 44.1 kHz WAV, the music loops are long, seamless and quiet Ogg Vorbis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_vorbis.h>

#include "app/AssetFiles.h"
#include "app/SoundManager.h"
#include "tern.h"

namespace {

using tern::Director;
using tern::FileUtils;

using AssetFiles::kPictures;
using AssetFiles::kTiles;

std::string fullPath(const std::string& name) { return FileUtils::getInstance()->fullPathForFilename(name); }

// Decoded pixels of an asset, through the engine's own PNG reader.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    int at(int x, int y, int channel) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel]; }
};

bool loadPixels(const std::string& name, Pixels* out) {
    tern::Image* image = tern::Image::create();
    if (!image || !image->initWithImageFile(fullPath(name))) return false;
    out->width = image->getWidth();
    out->height = image->getHeight();
    out->rgba = image->getData();
    return true;
}

// Mean colour step between two columns (x1 may wrap round to 0) or, transposed, two rows.
double stepBetween(const Pixels& p, int a, int b, bool columns) {
    const int n = columns ? p.height : p.width;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            sum += std::abs(columns ? p.at(a, i, c) - p.at(b, i, c) : p.at(i, a, c) - p.at(i, b, c));
    return sum / n;
}

// A tile repeats without a visible seam when the step across the wrap (last column to first, last
// row to first) is no bigger than the biggest step between neighbours inside the tile: a motif cut
// by an edge, or a gradient, makes the wrap step stand out.
std::string seamProblem(const Pixels& p) {
    for (bool columns : {true, false}) {
        const int n = columns ? p.width : p.height;
        double inner = 0;
        for (int i = 0; i + 1 < n; ++i) inner = std::max(inner, stepBetween(p, i, i + 1, columns));
        const double wrap = stepBetween(p, n - 1, 0, columns);
        if (wrap > inner + 1.0)
            return std::string(columns ? "left/right" : "top/bottom") + " edges differ by " + std::to_string(wrap) +
                   " (largest inner step " + std::to_string(inner) + ")";
    }
    return "";
}

// Bounds on the 4444 error figures below, in 8-bit units: about 0.4 of a 4-bit step. Plain
// rounding of colours off the 4-bit grid lands near 4.9; see-through colour can never sit on it.
constexpr double kSoftBound = 3.5, kFlatBound = 3.5;

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class AssetsTest : public ::testing::Test {
protected:
    void TearDown() override {
        tern::SpriteFrameCache::getInstance()->removeSpriteFrames();
        tern::TestDriver::reset();
    }
};

TEST_F(AssetsTest, EveryImageLoadsAsATexture) {
    std::vector<const char*> names(std::begin(kPictures), std::end(kPictures));
    names.insert(names.end(), std::begin(kTiles), std::end(kTiles));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        tern::Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_GT(texture->getPixelsWide(), 0);
        EXPECT_GT(texture->getPixelsHigh(), 0);
        EXPECT_NE(tern::Sprite::create(name), nullptr);
    }
}

TEST_F(AssetsTest, BallsAre96SquareAndFillTheirPicture) {
    // Balls are drawn at half size over a collision circle of radius 24, so the disc must reach
    // the picture's edges: opaque at the middle of each side, clear in the corners.
    for (const char* name : {"ball1.png", "ball2.png", "ball3.png"}) {
        SCOPED_TRACE(name);
        Pixels p;
        ASSERT_TRUE(loadPixels(name, &p));
        ASSERT_EQ(p.width, 96);
        ASSERT_EQ(p.height, 96);
        EXPECT_GT(p.at(48, 3, 3), 0);
        EXPECT_GT(p.at(48, 92, 3), 0);
        EXPECT_GT(p.at(3, 48, 3), 0);
        EXPECT_GT(p.at(92, 48, 3), 0);
        EXPECT_EQ(p.at(2, 2, 3), 0);
        EXPECT_EQ(p.at(93, 93, 3), 0);
    }
}

TEST_F(AssetsTest, TilesArePowerOfTwoAndSeamless) {
    for (const char* name : kTiles) {
        SCOPED_TRACE(name);
        Pixels p;
        ASSERT_TRUE(loadPixels(name, &p));
        EXPECT_TRUE(isPowerOfTwo(p.width)) << p.width;
        EXPECT_TRUE(isPowerOfTwo(p.height)) << p.height;
        EXPECT_EQ(seamProblem(p), "");
        // Fills are drawn opaque: a see-through tile would let the cleared ground show through.
        for (size_t i = 3; i < p.rgba.size(); i += 4) ASSERT_EQ(p.rgba[i], 255);
    }
}

TEST_F(AssetsTest, TheFillPatternsDifferFromEachOtherAndFromTheGround) {
    std::vector<std::array<double, 3>> means;
    for (const char* name : kTiles) {
        Pixels p;
        ASSERT_TRUE(loadPixels(name, &p)) << name;
        std::array<double, 3> mean{};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c) mean[c] += p.at(x, y, c);
        for (double& m : mean) m /= p.width * p.height;
        means.push_back(mean);
    }
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            double d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(means[i][c] - means[j][c]);
            EXPECT_GT(d, 60.0) << kTiles[i] << " and " << kTiles[j] << " look alike";
        }
}

// Relative luminance (sRGB) and the contrast ratio between two luminances, as used for legibility.
double luminance(double r, double g, double b) {
    auto linear = [](double c) {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

TEST_F(AssetsTest, TheGhostBallCannotBeTakenForPartOfAnyPattern) {
    // The patterns are drawn in soft tints of one colour, dots and blossoms with no outline. The
    // ghost must carry what none of them has: an unbroken dark rim that stands out from the ground
    // all the way round, more than any two colours of the pattern differ; and it must stay
    // see-through enough to read as a ghost.
    Pixels ghost;
    ASSERT_TRUE(loadPixels("ball3.png", &ghost));
    const double c0 = ghost.width / 2.0, pi = std::acos(-1.0);
    int body = 0, seeThrough = 0;
    for (int y = 0; y < ghost.height; ++y)
        for (int x = 0; x < ghost.width; ++x) {
            if (std::hypot(x + 0.5 - c0, y + 0.5 - c0) > 0.8 * c0) continue;
            ++body;
            seeThrough += ghost.at(x, y, 3) < 230;
        }
    EXPECT_GT(seeThrough, body / 4) << "the ghost's body hides the field like a solid ball";

    for (const char* name : kTiles) {
        SCOPED_TRACE(name);
        Pixels tile;
        ASSERT_TRUE(loadPixels(name, &tile));
        double lightest = 0, darkest = 1;
        for (int y = 0; y < tile.height; ++y)
            for (int x = 0; x < tile.width; ++x) {
                const double l = luminance(tile.at(x, y, 0), tile.at(x, y, 1), tile.at(x, y, 2));
                lightest = std::max(lightest, l), darkest = std::min(darkest, l);
            }
        const double patternContrast = contrast(lightest, darkest);
        // The ghost at two places on the tile; all round its edge, the darkest point of the rim
        // against the ground just outside it.
        for (const int offset : {16, 53}) {
            auto ground = [&](int x, int y, int c) {
                return tile.at((x + offset) % tile.width, (y + offset) % tile.height, c);
            };
            double weakest = HUGE_VAL;
            for (int degree = 0; degree < 360; ++degree) {
                const double angle = degree * pi / 180, ca = std::cos(angle), sa = std::sin(angle);
                double rim = 1;
                for (double r = 0.79 * c0; r <= 0.98 * c0; r += 0.25) {
                    const int x = static_cast<int>(c0 + r * ca), y = static_cast<int>(c0 + r * sa);
                    const double a = ghost.at(x, y, 3) / 255.0;
                    double mixed[3];
                    for (int c = 0; c < 3; ++c) mixed[c] = ghost.at(x, y, c) * a + ground(x, y, c) * (1 - a);
                    rim = std::min(rim, luminance(mixed[0], mixed[1], mixed[2]));
                }
                const int ox = static_cast<int>(c0 + 1.08 * c0 * ca), oy = static_cast<int>(c0 + 1.08 * c0 * sa);
                weakest = std::min(weakest,
                                   contrast(rim, luminance(ground(ox, oy, 0), ground(ox, oy, 1), ground(ox, oy, 2))));
            }
            EXPECT_GE(weakest, 3.0) << "rim fades into the pattern (offset " << offset << ")";
            EXPECT_GT(weakest, 1.2 * patternContrast) << "the pattern has contrasts as strong as the rim";
        }
    }
}

TEST_F(AssetsTest, StarsOnALevelTileStandApartAndTheUnearnedOnesShowOnTheBand) {
    // Along the row through the stars' middles (row 96 of the 128), each star is one run of
    // pixels off the band's colour, with band between them, and an unearned star's middle
    // stands out from the band at 3:1 or better.
    auto* cache = tern::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("level_status_frame_sheet.plist"));
    Pixels page;
    ASSERT_TRUE(loadPixels("level_status_frame_sheet.png", &page));
    for (int earned = 1; earned <= 3; ++earned) {
        const std::string name = "frame_level_" + std::to_string(earned);
        SCOPED_TRACE(name);
        tern::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        const int x0 = static_cast<int>(frame->getRect().origin.x),
                  y = static_cast<int>(frame->getRect().origin.y) + 96;
        auto at = [&](int x, int c) { return page.at(x0 + x, y, c); };
        // The band's colour: what the row shows just inside the tile's left edge.
        const int band[3] = {at(14, 0), at(14, 1), at(14, 2)};
        auto onBand = [&](int x) {
            return std::abs(at(x, 0) - band[0]) + std::abs(at(x, 1) - band[1]) + std::abs(at(x, 2) - band[2]) < 40;
        };
        std::vector<std::pair<int, int>> runs;  // first and last x of each star
        for (int x = 14; x < 126; ++x) {
            if (onBand(x)) continue;
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
        ASSERT_EQ(runs.size(), 3u) << "the stars touch or overlap";
        const double bandLuminance = luminance(band[0], band[1], band[2]);
        for (int i = earned; i < 3; ++i) {
            const int mid = (runs[i].first + runs[i].second) / 2;
            EXPECT_GE(contrast(luminance(at(mid, 0), at(mid, 1), at(mid, 2)), bandLuminance), 3.0)
                << "unearned star " << i;
        }
    }
}

TEST_F(AssetsTest, TheQuitButtonPictureOnlyGivesTheButtonItsSize) {
    // The in-game menu button lies over the flower plate and the swaying MENU word, which are
    // what the player sees; anything its picture drew would cross that word.
    Pixels p;
    ASSERT_TRUE(loadPixels("btn_quit_empty.png", &p));
    EXPECT_GE(p.width, 120);
    EXPECT_GE(p.height, 40);
    int shown = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) shown += p.at(x, y, 3) > 0;
    EXPECT_EQ(shown, 0);
}

// The seam check itself, on tiles made for the purpose: it must pass a wrapped motif and
// catch a cut one and a gradient.
TEST(SeamCheck, TellsSeamlessTilesFromCutOnes) {
    struct Case {
        const char* what;
        bool wrapped;  // the disc is drawn again across the opposite edge
        bool gradient;
        bool seamless;
    };
    const Case cases[] = {
        {"disc wrapped across the edge", true, false, true},
        {"disc cut by the edge", false, false, false},
        {"left-to-right gradient", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pixels p;
        p.width = p.height = 32;
        p.rgba.assign(32 * 32 * 4, 255);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                unsigned char* px = &p.rgba[(y * 32 + x) * 4];
                if (c.gradient) {
                    px[0] = static_cast<unsigned char>(x * 8);
                    continue;
                }
                auto inDisc = [&](int cx) { return (x - cx) * (x - cx) + (y - 16) * (y - 16) <= 64; };
                if (inDisc(0) || (c.wrapped && inDisc(32))) px[0] = px[1] = 0;
            }
        EXPECT_EQ(seamProblem(p).empty(), c.seamless) << seamProblem(p);
    }
}

TEST_F(AssetsTest, SheetsLoadWithTheirNamedFrames) {
    struct Sheet {
        const char* plist;
        const char* texture;
        std::vector<const char*> frames;
        float width, height;  // of every frame
    };
    const Sheet sheets[] = {
        {"my_pointer_frame_sheet.plist", "my_pointer_frame_sheet.png", {"frame0", "frame1"}, 48, 48},
        {"level_status_frame_sheet.plist",
         "level_status_frame_sheet.png",
         {"frame_level_0", "frame_level_1", "frame_level_2", "frame_level_3"},
         140,
         128},
    };
    auto* cache = tern::SpriteFrameCache::getInstance();
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.plist);
        ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet.plist));
        tern::Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(sheet.texture);
        ASSERT_NE(texture, nullptr);
        for (const char* name : sheet.frames) {
            SCOPED_TRACE(name);
            tern::SpriteFrame* frame = cache->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr);
            const tern::Rect& r = frame->getRect();
            EXPECT_FLOAT_EQ(r.size.width, sheet.width);
            EXPECT_FLOAT_EQ(r.size.height, sheet.height);
            EXPECT_GE(r.origin.x, 0);
            EXPECT_GE(r.origin.y, 0);
            EXPECT_LE(r.origin.x + r.size.width, texture->getPixelsWide());
            EXPECT_LE(r.origin.y + r.size.height, texture->getPixelsHigh());
            EXPECT_NE(tern::Sprite::createWithSpriteFrameName(name), nullptr);
        }
    }
}

TEST_F(AssetsTest, FramesOfASheetArePicturesOfTheirOwn) {
    // The runner's cutting frame must look different from its running frame, and each star
    // count its own level picture; a sheet listing one rectangle twice would pass every load.
    struct Group {
        const char* plist;
        const char* texture;
        std::vector<const char*> frames;
    };
    const Group groups[] = {
        {"my_pointer_frame_sheet.plist", "my_pointer_frame_sheet.png", {"frame0", "frame1"}},
        {"level_status_frame_sheet.plist",
         "level_status_frame_sheet.png",
         {"frame_level_0", "frame_level_1", "frame_level_2", "frame_level_3"}},
    };
    auto* cache = tern::SpriteFrameCache::getInstance();
    for (const Group& g : groups) {
        ASSERT_TRUE(cache->addSpriteFramesWithFile(g.plist));
        Pixels page;
        ASSERT_TRUE(loadPixels(g.texture, &page));
        auto crop = [&](const char* name) {
            tern::SpriteFrame* f = cache->getSpriteFrameByName(name);
            std::vector<unsigned char> out;
            if (!f) return out;
            const tern::Rect& r = f->getRect();
            for (int y = 0; y < static_cast<int>(r.size.height); ++y)
                for (int x = 0; x < static_cast<int>(r.size.width); ++x)
                    for (int c = 0; c < 4; ++c)
                        out.push_back(static_cast<unsigned char>(
                            page.at(static_cast<int>(r.origin.x) + x, static_cast<int>(r.origin.y) + y, c)));
            return out;
        };
        for (size_t i = 0; i < g.frames.size(); ++i)
            for (size_t j = i + 1; j < g.frames.size(); ++j) {
                std::vector<unsigned char> a = crop(g.frames[i]), b = crop(g.frames[j]);
                ASSERT_FALSE(a.empty());
                EXPECT_NE(a, b) << g.frames[i] << " and " << g.frames[j] << " are the same picture";
            }
    }
}

TEST_F(AssetsTest, TrueTypeFontRendersText) {
    tern::LabelTTF* label = tern::LabelTTF::create("Quillane 0123", "OptimaExtraBlack.ttf", 44);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getTextRect().size.width, 100);
    EXPECT_GT(label->getTextRect().size.height, 20);
    // The font is a copy of a free font; its licence travels with it.
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("OptimaExtraBlack-LICENSE.txt"));
}

TEST_F(AssetsTest, BitmapFontCoversPrintableAsciiOnItsPage) {
    tern::BMFontConfiguration* font = tern::BMFontConfiguration::getOrLoad("defaultfont.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_GE(font->getLineHeight(), 36);
    EXPECT_LE(font->getLineHeight(), 64);
    EXPECT_GT(font->getBase(), 0);
    EXPECT_LE(font->getBase(), font->getLineHeight());

    Pixels page;
    ASSERT_TRUE(loadPixels(font->getPageFile(), &page));
    ASSERT_NE(Director::getInstance()->getTextureCache()->addImage(font->getPageFile()), nullptr);
    for (unsigned ch = 32; ch < 127; ++ch) {
        SCOPED_TRACE(static_cast<char>(ch));
        const tern::BMFontGlyph* g = font->glyph(ch);
        ASSERT_NE(g, nullptr);
        EXPECT_GT(g->xAdvance, 0);
        EXPECT_LE(g->rect.origin.x + g->rect.size.width, page.width);
        EXPECT_LE(g->rect.origin.y + g->rect.size.height, page.height);
        if (ch == ' ') continue;
        // Some ink inside the glyph's rectangle, and the face is white so that labels can tint it.
        int inked = 0, white = 0;
        for (int y = 0; y < static_cast<int>(g->rect.size.height); ++y)
            for (int x = 0; x < static_cast<int>(g->rect.size.width); ++x) {
                const int px = static_cast<int>(g->rect.origin.x) + x, py = static_cast<int>(g->rect.origin.y) + y;
                if (page.at(px, py, 3) == 255) {
                    ++inked;
                    if (page.at(px, py, 0) == 255 && page.at(px, py, 1) == 255 && page.at(px, py, 2) == 255) ++white;
                }
            }
        EXPECT_GT(inked, 0);
        EXPECT_GT(white, 0);
    }
    tern::LabelBMFont* label = tern::LabelBMFont::create("Select Level", "defaultfont.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->getTexture(), nullptr);
}

// How far a picture moves when the game reduces it to 4 bits a channel, through the same
// reduction its textures use. `soft` is the RMS difference after a 5 x 5 binomial blur, which is
// what the eye sees of a dither; `flat` is the mean difference on flat areas, where rounding is
// all there is, so it stays low only when the palette sits on 4-bit values. Both are taken over
// the pixels that show (alpha above 0), in 8-bit units.
struct ReductionError {
    double soft = 0, flat = 0;
};

ReductionError reductionError(const Pixels& p) {
    const size_t count = static_cast<size_t>(p.width) * p.height;
    std::vector<unsigned char> pre(p.rgba);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            pre[i * 4 + c] = static_cast<unsigned char>((pre[i * 4 + c] * pre[i * 4 + 3] + 127) / 255);
    const std::vector<uint16_t> packed = tern::Rgba4444::pack(pre.data(), p.width, p.height, true);
    const std::vector<uint8_t> flat = tern::Rgba4444::flatMask(pre.data(), p.width, p.height);
    std::vector<double> diff(count * 4);
    double flatSum = 0;
    size_t flatCount = 0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char back[4];
        tern::Rgba4444::unpack(packed[i], back);
        const bool visible = p.rgba[i * 4 + 3] > 0;
        for (int c = 0; c < 4; ++c) {
            diff[i * 4 + c] = static_cast<double>(back[c]) - pre[i * 4 + c];
            if (flat[i] && visible) flatSum += std::abs(diff[i * 4 + c]);
        }
        flatCount += flat[i] && visible;
    }
    const double weight[5] = {1, 4, 6, 4, 1};
    double sum = 0;
    size_t visibleCount = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y, 3) == 0) continue;
            ++visibleCount;
            for (int c = 0; c < 4; ++c) {
                double blurred = 0, total = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
                        const double w = weight[dx + 2] * weight[dy + 2];
                        blurred += w * diff[(static_cast<size_t>(sy) * p.width + sx) * 4 + c];
                        total += w;
                    }
                blurred /= total;
                sum += blurred * blurred;
            }
        }
    ReductionError e;
    e.soft = visibleCount ? std::sqrt(sum / (visibleCount * 4)) : 0;
    e.flat = flatCount ? flatSum / (flatCount * 4) : 0;
    return e;
}

TEST_F(AssetsTest, EveryPictureSurvivesTheReductionTo16Bits) {
    std::vector<std::string> names(std::begin(kPictures), std::end(kPictures));
    names.insert(names.end(), std::begin(kTiles), std::end(kTiles));
    for (const char* sheet : {"my_pointer_frame_sheet.png", "level_status_frame_sheet.png", "defaultfont.png"})
        names.push_back(sheet);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Pixels p;
        ASSERT_TRUE(loadPixels(name, &p));
        const ReductionError e = reductionError(p);
        std::printf("4444 error %-30s soft %.2f flat %.2f\n", name.c_str(), e.soft, e.flat);
        EXPECT_LT(e.soft, kSoftBound);
        EXPECT_LT(e.flat, kFlatBound);
    }
}

// The parts of a WAV file the game relies on.
struct WavInfo {
    bool ok = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    double seconds = 0;
    int peak = 0;
    std::vector<double> samples;  // in [-1, 1)
    std::string problem;
};

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

WavInfo readWav(const std::string& path) {
    WavInfo info;
    std::string bytes;
    if (!FileUtils::getInstance()->getContents(path, &bytes)) {
        info.problem = "unreadable";
        return info;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        info.problem = "not RIFF/WAVE";
        return info;
    }
    bool sawFormat = false;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint32_t size = le32(b + pos + 4);
        const unsigned char* body = b + pos + 8;
        if (pos + 8 + size > bytes.size()) {
            info.problem = "chunk runs past the end";
            return info;
        }
        if (std::memcmp(b + pos, "fmt ", 4) == 0 && size >= 16) {
            info.format = le16(body);
            info.channels = le16(body + 2);
            info.rate = static_cast<int>(le32(body + 4));
            info.bits = le16(body + 14);
            sawFormat = true;
        } else if (std::memcmp(b + pos, "data", 4) == 0) {
            if (!sawFormat || info.bits != 16 || info.channels != 1 || size < 2) {
                info.problem = "data without a 16-bit mono format";
                return info;
            }
            for (uint32_t i = 0; i + 1 < size; i += 2) {
                const int v = static_cast<int16_t>(le16(body + i));
                info.peak = std::max(info.peak, std::abs(v));
                info.samples.push_back(v / 32768.0);
            }
            const auto frames = size / 2;  // 16-bit mono samples
            info.seconds = static_cast<double>(frames) / info.rate;
            info.ok = true;
            return info;
        }
        pos += 8 + size + (size & 1);
    }
    info.problem = "no data chunk";
    return info;
}

TEST_F(AssetsTest, SoundsAreShortCleanMonoWav) {
    struct Sound {
        const char* name;
        double maxSeconds;
    };
    // swipe2 plays at every turn of a cut, so it must be over almost at once.
    // win holds on while the stars fly in and land, 1.5 s after it starts.
    const Sound sounds[] = {
        {"slide.wav", 1.0}, {"fail.wav", 1.5},  {"win.wav", 2.5},   {"swipe2.wav", 0.12},
        {"tap.wav", 0.2},   {"star1.wav", 0.8}, {"star2.wav", 0.8}, {"star3.wav", 0.8},
    };
    auto* audio = tern::AudioEngine::getInstance();
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = fullPath(s.name);
        ASSERT_FALSE(path.empty());
        WavInfo wav = readWav(path);
        ASSERT_TRUE(wav.ok) << wav.problem;
        EXPECT_EQ(wav.format, 1);  // plain PCM
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_GT(wav.seconds, 0.02);
        EXPECT_LE(wav.seconds, s.maxSeconds);
        // Loud enough to hear, and never clipped.
        EXPECT_GT(wav.peak, 1000);
        EXPECT_LT(wav.peak, 32000);
        audio->preloadEffect(s.name);
        if (audio->isAvailable()) {
            EXPECT_TRUE(audio->isPreloaded(s.name));
        }
    }
}

// Loudness as the generator measures it: K-weighted mean power in LUFS, over 100 ms blocks with
// 75 % overlap (one block for a shorter sound; music 400 ms, as broadcast meters do), leaving out
// blocks below -70 LUFS and blocks more than 10 LU under the mean of the rest.
double loudnessLufs(const std::vector<double>& x, int rate, double blockSeconds = 0.1) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
        std::vector<double> run(const std::vector<double>& in) const {
            std::vector<double> out(in.size());
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (size_t i = 0; i < in.size(); ++i) {
                out[i] = b0 * in[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = in[i], y2 = y1, y1 = out[i];
            }
            return out;
        }
    };
    const double pi = std::acos(-1.0);
    double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                       2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / rate), q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const Biquad highPass{1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    const std::vector<double> y = highPass.run(shelf.run(x));

    const size_t block = std::min(y.size(), static_cast<size_t>(std::lround(blockSeconds * rate)));
    const size_t step = std::max<size_t>(1, static_cast<size_t>(std::lround(block * 0.25)));
    auto lufs = [](double power) { return power > 0 ? -0.691 + 10 * std::log10(power) : -HUGE_VAL; };
    std::vector<double> powers;
    for (size_t start = 0; start + block <= y.size(); start += step) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += y[i] * y[i];
        powers.push_back(sum / block);
    }
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double p : powers)
            if (lufs(p) > gate) sum += p, ++n;
        return n ? sum / n : 0.0;
    };
    return lufs(gatedMean(lufs(gatedMean(-70)) - 10));
}

TEST(Loudness, MatchesTheReferenceLevelOfASineAndIgnoresSilence) {
    // A full-scale sine near 1 kHz reads -3.01 LUFS; the gates keep a second of silence on either
    // side from lowering the figure by more than the blocks that straddle the edges.
    std::vector<double> sine(48000), padded(48000 * 3);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = padded[48000 + i] = std::sin(2 * std::acos(-1.0) * 997 * i / 48000);
    EXPECT_NEAR(loudnessLufs(sine, 48000), -3.01, 0.05);
    EXPECT_NEAR(loudnessLufs(padded, 48000), -3.01, 0.5);
    std::vector<double> half(sine);
    for (double& v : half) v *= 0.5;
    EXPECT_NEAR(loudnessLufs(half, 48000), -3.01 - 6.02, 0.05);
}

TEST_F(AssetsTest, SoundsAreBalancedByLoudnessAndFadeInAndOut) {
    // The balance the generator aims for, in LUFS: the reward loudest, the frequent swipe softest
    // but clear.
    const struct {
        const char* name;
        double lufs;
    } sounds[] = {{"win.wav", -15},   {"fail.wav", -18},  {"slide.wav", -19}, {"star1.wav", -20},
                  {"star2.wav", -20}, {"star3.wav", -20}, {"tap.wav", -21},   {"swipe2.wav", -22}};
    constexpr size_t kSwipe = std::size(sounds) - 1;
    double measured[std::size(sounds)];
    for (size_t i = 0; i < std::size(sounds); ++i) {
        SCOPED_TRACE(sounds[i].name);
        const WavInfo wav = readWav(fullPath(sounds[i].name));
        ASSERT_TRUE(wav.ok) << wav.problem;
        measured[i] = loudnessLufs(wav.samples, wav.rate);
        std::printf("%-11s %6.1f LUFS  peak %5.1f dBFS\n", sounds[i].name, measured[i],
                    20 * std::log10(wav.peak / 32768.0));
        EXPECT_NEAR(measured[i], sounds[i].lufs, 0.5);
        // Headroom: a peak under -1 dBFS survives resampling and mixing without clipping.
        EXPECT_LT(wav.peak, 32768 * 0.891);
        // No click: each end starts from silence and takes more than a quarter of a millisecond
        // to rise (a step to full level there is heard as a click).
        const size_t quarterMs = static_cast<size_t>(wav.rate / 4000);
        ASSERT_GT(wav.samples.size(), 2 * quarterMs);
        EXPECT_LT(std::abs(wav.samples.front()), 0.005);
        EXPECT_LT(std::abs(wav.samples.back()), 0.005);
        for (size_t j = 0; j < quarterMs; ++j) {
            EXPECT_LT(std::abs(wav.samples[j]), 0.05) << "sample " << j;
            EXPECT_LT(std::abs(wav.samples[wav.samples.size() - 1 - j]), 0.05) << "sample from the end " << j;
        }
    }
    EXPECT_GE(measured[0] - measured[1], 2.0) << "win must sound louder than fail";
    // And brighter: its pitch, read from how often the wave crosses zero, at least twice as high.
    auto crossingsPerSecond = [](const WavInfo& wav) {
        int n = 0;
        for (size_t i = 1; i < wav.samples.size(); ++i)
            n += (wav.samples[i - 1] < 0) != (wav.samples[i] < 0) &&
                 std::max(std::abs(wav.samples[i - 1]), std::abs(wav.samples[i])) > 1e-3;
        return n / wav.seconds;
    };
    EXPECT_GT(crossingsPerSecond(readWav(fullPath("win.wav"))), 2 * crossingsPerSecond(readWav(fullPath("fail.wav"))));
    for (size_t i = 0; i < kSwipe; ++i) EXPECT_GT(measured[i], measured[kSwipe]) << "swipe2 is the softest";
    EXPECT_GT(measured[kSwipe], -26.0) << "swipe2 must stay audible";

    // The reward is not silent when it lands: win still sounds while the stars come down (1.3
    // to 1.5 s after it starts), no more than 20 dB under its loudest tenth of a second.
    const WavInfo win = readWav(fullPath("win.wav"));
    auto rmsDb = [&](double from, double to) {
        double sum = 0;
        const size_t a = static_cast<size_t>(from * win.rate), b = std::min(win.samples.size(), size_t(to * win.rate));
        for (size_t i = a; i < b; ++i) sum += win.samples[i] * win.samples[i];
        return b > a ? 10 * std::log10(sum / static_cast<double>(b - a) + 1e-12) : -HUGE_VAL;
    };
    double loudest = -HUGE_VAL;
    for (double at = 0; at + 0.1 <= win.seconds; at += 0.05) loudest = std::max(loudest, rmsDb(at, at + 0.1));
    EXPECT_GT(rmsDb(1.3, 1.6), loudest - 20) << "win has died away before the stars land";
}

// A music file decoded to mono samples in [-1, 1).
struct Music {
    bool ok = false;
    int rate = 0;
    std::vector<double> samples;
};

Music decodeMusic(const std::string& name) {
    Music m;
    std::string bytes;
    if (!FileUtils::getInstance()->getContents(fullPath(name), &bytes)) return m;
    int channels = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &channels, &m.rate, &decoded);
    if (frames <= 0 || channels <= 0 || !decoded) return m;
    for (int i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += decoded[static_cast<size_t>(i) * channels + c];
        m.samples.push_back(sum / channels / 32768.0);
    }
    std::free(decoded);
    m.ok = true;
    return m;
}

TEST_F(AssetsTest, MusicLoopsAreLongSeamlessQuietAndUnderTheEffects) {
    const double swipe = loudnessLufs(readWav(fullPath("swipe2.wav")).samples, 44100);
    for (const char* name : {SoundManager::kMenuMusic, SoundManager::kPlayMusic}) {
        SCOPED_TRACE(name);
        const Music m = decodeMusic(name);
        ASSERT_TRUE(m.ok) << "not Ogg Vorbis";
        const double seconds = static_cast<double>(m.samples.size()) / m.rate;
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 90.0);
        const double lufs = loudnessLufs(m.samples, m.rate, 0.4);
        double peak = 0;
        for (double v : m.samples) peak = std::max(peak, std::abs(v));
        std::printf("%-15s %5.1f s %6.1f LUFS  peak %5.1f dBFS\n", name, seconds, lufs, 20 * std::log10(peak));
        EXPECT_NEAR(lufs, -23.0, 1.0);
        EXPECT_LT(peak, 0.891) << "peaks above -1 dBFS";
        // Played at the game's volumes, well under the softest effect.
        EXPECT_LT(lufs + 20 * std::log10(SoundManager::kMusicVolume),
                  swipe + 20 * std::log10(SoundManager::kEffectsVolume) - 6.0);

        // Seamless: the step from the last sample back to the first is no bigger than the
        // wave's own steps nearly always are, and the level runs on across the loop point (no
        // fade or gap there).
        std::vector<double> steps;
        for (size_t i = 1; i < m.samples.size(); ++i) steps.push_back(std::abs(m.samples[i] - m.samples[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
        EXPECT_LE(std::abs(m.samples.front() - m.samples.back()), steps[steps.size() * 99 / 100]);
        const size_t tenth = static_cast<size_t>(m.rate / 10);
        auto rms = [&](size_t from) {
            double sum = 0;
            for (size_t i = from; i < from + tenth; ++i) sum += m.samples[i] * m.samples[i];
            return 10 * std::log10(sum / static_cast<double>(tenth) + 1e-12);
        };
        // A loop starts on a downbeat and ends on the last beat's tail, so its ends differ as
        // the two sides of any bar line do; the jump across the loop point must be no bigger
        // than the biggest between neighbouring tenths of a second inside the loop.
        double inner = 0;
        for (size_t at = 0; at + 2 * tenth <= m.samples.size(); at += tenth / 2)
            inner = std::max(inner, std::abs(rms(at) - rms(at + tenth)));
        const double head = rms(0), tail = rms(m.samples.size() - tenth);
        EXPECT_LE(std::abs(head - tail), inner) << "the level jumps at the loop point";
        EXPECT_GT(std::min(head, tail), 20 * std::log10(peak) - 30) << "the loop fades out or in at its ends";
    }
}

}  // namespace
