#include "text/LabelTTF.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "scene/SceneContext.h"

namespace tern {

namespace {

// ---------------------------------------------------------------------------------------------
// Fonts: opened once per file and pixel size, kept for the life of the process (labels come and
// go with every screen, and opening a TrueType file is far dearer than keeping it). The maps
// are heap objects that are never destroyed so that no label outlives them at exit.

struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::set<std::pair<std::string, int>> missing;  // already reported once
};

FontCache& fontCache() {
    static auto* cache = new FontCache();
    return *cache;
}

// Returns a pointer the cache owns, or null. Callers must not close it, since other labels of the
// same file and size share it.
TTF_Font* fontFor(const std::string& fontFile, int pixelSize) {
    FontCache& cache = fontCache();
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    // The resolved path is the key, so two names for one file share a font. An unresolved name
    // stands for itself, which lets the failure be remembered too.
    auto key = std::make_pair(full.empty() ? fontFile : full, pixelSize);
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) return it->second;
    // A failure sticks for the life of the process: a font file that turns up later is not tried
    // again at this size.
    if (cache.missing.count(key)) return nullptr;

    if (!TTF_WasInit() && TTF_Init() != 0) {
        cache.missing.insert(key);
        log("LabelTTF: cannot start the font library: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), pixelSize);
    if (!font) {
        cache.missing.insert(key);
        logOnce("LabelTTF: cannot open font '%s'", fontFile.c_str());
        return nullptr;
    }
    cache.fonts[key] = font;
    return font;
}

// ---------------------------------------------------------------------------------------------
// Pictures of outlined labels: working out the edge costs far more than the glyphs (a title of
// 88 points, about 7 ms on one core), and a screen built again (the title after level
// selection) asks for the same ones. The most recently used few are kept, for the life of the
// process like the fonts.

struct PictureKey {
    std::string text, font;
    int pixelSize = 0, boxW = 0, boxH = 0, pad = 0;
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    Color3B outline;
    float scale = 1.f;
    bool operator==(const PictureKey& o) const {
        return text == o.text && font == o.font && pixelSize == o.pixelSize && boxW == o.boxW && boxH == o.boxH &&
               pad == o.pad && hAlign == o.hAlign && vAlign == o.vAlign && outline == o.outline && scale == o.scale;
    }
};

struct KeptPicture {
    PictureKey key;
    Texture2D* texture = nullptr;  // retained
    int width = 0, height = 0;
    Rect textRect;
    Vec2 inkOrigin;
    Size contentSize;
};

constexpr size_t kKeptPictures = 24;

std::list<KeptPicture>& keptPictures() {
    static auto* kept = new std::list<KeptPicture>();
    return *kept;
}

const KeptPicture* findPicture(const PictureKey& key) {
    std::list<KeptPicture>& kept = keptPictures();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->key == key) {
            kept.splice(kept.begin(), kept, it);
            return &kept.front();
        }
    return nullptr;
}

void keepPicture(KeptPicture picture) {
    std::list<KeptPicture>& kept = keptPictures();
    picture.texture->retain();
    kept.push_front(std::move(picture));
    while (kept.size() > kKeptPictures) {
        kept.back().texture->release();
        kept.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Line breaking

int textWidth(TTF_Font* font, const std::string& text) {
    // Empty text and a failed measurement both give 0, so the line breaker treats them as fitting.
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Reads the sequence length from the lead byte: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is 0xE, so
// 3. A stray continuation byte counts as 1, and a sequence cut off by the end of the string is
// clamped to what is left. The result is at least 1 for a valid index, so callers stepping by it
// move forward.
size_t utf8Length(const std::string& s, size_t at) {
    unsigned char c = static_cast<unsigned char>(s[at]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, s.size() - at);
}

// A word wider than the box is cut between characters, so that no line ever pokes out.
void breakLongWord(TTF_Font* font, const std::string& word, int maxWidth, std::vector<std::string>& out,
                   std::string& rest) {
    std::string piece;
    for (size_t i = 0; i < word.size();) {
        size_t len = utf8Length(word, i);
        std::string next = piece + word.substr(i, len);
        // A piece takes its first character whatever its width; without the empty check, a box
        // narrower than one character would produce an empty line first.
        if (!piece.empty() && textWidth(font, next) > maxWidth) {
            out.push_back(piece);
            piece = word.substr(i, len);
        } else {
            piece = std::move(next);
        }
        i += len;
    }
    // The tail is handed back rather than pushed, so the words that follow can still join it on
    // the same line.
    rest = piece;
}

std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string paragraph = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (maxWidth <= 0 || textWidth(font, paragraph) <= maxWidth) {
            lines.push_back(paragraph);
        } else {
            std::string current;
            size_t i = 0;
            while (i <= paragraph.size()) {
                size_t sp = paragraph.find(' ', i);
                if (sp == std::string::npos) sp = paragraph.size();
                std::string word = paragraph.substr(i, sp - i);
                i = sp + 1;
                if (word.empty()) continue;
                std::string candidate = current;
                if (!candidate.empty()) candidate += ' ';
                candidate += word;
                if (textWidth(font, candidate) <= maxWidth) {
                    current = std::move(candidate);
                    continue;
                }
                if (!current.empty()) lines.push_back(current);
                current.clear();
                if (textWidth(font, word) > maxWidth)
                    breakLongWord(font, word, maxWidth, lines, current);
                else
                    current = word;
            }
            lines.push_back(current);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The size a font is opened at for a label of fontSize points.
int pixelSizeFor(float fontSize, float scale) { return std::max(1, static_cast<int>(std::lround(fontSize * scale))); }

// Puts an edge of `width` pixels in `color` under the white glyphs of an RGBA canvas (straight
// alpha), inside the rectangle x0..x1, y0..y1 (the ink grown by the width). Each pixel takes the
// strongest glyph coverage within reach, softened over the last half pixel so the edge's outer
// rim is smooth; the glyph is then laid over it.
void addOutline(std::vector<unsigned char>& rgba, int w, int h, int x0, int y0, int x1, int y1, int width,
                const Color3B& color) {
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w - 1, x1), y1 = std::min(h - 1, y1);
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    for (int dy = -width - 1; dy <= width + 1; ++dy)
        for (int dx = -width - 1; dx <= width + 1; ++dx) {
            const float weight = std::clamp(
                static_cast<float>(width) + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.f,
                1.f);
            if (weight > 0) taps.push_back({dx, dy, weight});
        }
    // The heaviest taps first: inside a glyph the first ones already give full cover, which ends
    // the search. The edge is the largest product whatever the order.
    std::stable_sort(taps.begin(), taps.end(), [](const Tap& a, const Tap& b) { return a.weight > b.weight; });
    // Inked pixels counted over every rectangle from the corner: a pixel with no ink within
    // reach of its taps has no edge, and its taps are not visited.
    const int reach = width + 1;
    const size_t stride = static_cast<size_t>(w) + 1;
    std::vector<int> inked(stride * (static_cast<size_t>(h) + 1), 0);
    for (int y = 0; y < h; ++y) {
        int row = 0;
        for (int x = 0; x < w; ++x) {
            row += rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0 ? 1 : 0;
            inked[static_cast<size_t>(y + 1) * stride + static_cast<size_t>(x) + 1] =
                inked[static_cast<size_t>(y) * stride + static_cast<size_t>(x) + 1] + row;
        }
    }
    const auto inkNear = [&](int x, int y) {
        const size_t xa = static_cast<size_t>(std::max(0, x - reach)), ya = static_cast<size_t>(std::max(0, y - reach));
        const size_t xb = static_cast<size_t>(std::min(w - 1, x + reach)) + 1;
        const size_t yb = static_cast<size_t>(std::min(h - 1, y + reach)) + 1;
        return inked[yb * stride + xb] - inked[ya * stride + xb] - inked[yb * stride + xa] + inked[ya * stride + xa] >
               0;
    };
    const int spanW = x1 - x0 + 1;
    std::vector<float> edge(static_cast<size_t>(spanW) * (y1 - y0 + 1), 0.f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float best = 0;
            if (!inkNear(x, y)) continue;
            for (const Tap& t : taps) {
                const int sx = x + t.dx, sy = y + t.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                best = std::max(best, rgba[(static_cast<size_t>(sy) * w + sx) * 4 + 3] / 255.f * t.weight);
                if (best >= 1.f) break;
            }
            edge[static_cast<size_t>(y - y0) * spanW + (x - x0)] = best;
        }
    const float edgeColor[3] = {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b)};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const float glyph = p[3] / 255.f, under = edge[static_cast<size_t>(y - y0) * spanW + (x - x0)];
            const float alpha = glyph + under * (1 - glyph);
            if (alpha <= 0) continue;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(
                    std::lround((255.f * glyph + edgeColor[c] * under * (1 - glyph)) / alpha));
            p[3] = static_cast<unsigned char>(std::lround(alpha * 255.f));
        }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                           TextHAlignment hAlign, TextVAlignment vAlign) {
    return createAutoreleased<LabelTTF>(&LabelTTF::initWithString, text, fontFile, fontSize, dimensions, hAlign,
                                        vAlign);
}

// Fields are stored directly rather than through the setters, so creation renders once. A font
// that cannot be opened does not make this fail.
bool LabelTTF::initWithString(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    dirty_ = true;
    renderText();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    renderText();
}

void LabelTTF::setOutline(float width, const Color3B& color) {
    if (width == outlineWidth_ && color == outlineColor_) return;
    outlineWidth_ = width;
    outlineColor_ = color;
    renderText();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    renderText();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    renderText();
}

void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    renderText();
}

void LabelTTF::preloadFont(const std::string& fontFile, float fontSize, float contentScale, const std::string& glyphs) {
    // Uses the same rounding as renderText(), since a different pixel size would fill another
    // cache entry: 24 points at scale 1.5 must give 36 in both.
    TTF_Font* font = fontFor(fontFile, pixelSizeFor(fontSize, contentScale));
    if (!font || glyphs.empty()) return;
    // The font library keeps the glyphs it has rendered; the picture itself is not needed.
    if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, glyphs.c_str(), SDL_Color{255, 255, 255, 255}))
        SDL_FreeSurface(rendered);
}

void LabelTTF::renderText() {
    dirty_ = false;
    const float scale = getContext()->getContentScaleFactor();
    const int pixelSize = pixelSizeFor(fontSize_, scale);
    const int boxW = std::max(0, static_cast<int>(std::lround(dimensions_.width * scale)));
    const int boxH = std::max(0, static_cast<int>(std::lround(dimensions_.height * scale)));

    TTF_Font* font = fontFor(fontFile_, pixelSize);
    if (!font) {
        // Nothing to show, but the label keeps its box so that layouts around it hold.
        textRect_ = Rect();
        setContentSize(Size(boxW / scale, boxH / scale));
        return;
    }

    // The outline's width in pixels; the glyphs go onto a canvas with room for it on every side.
    const int pad = outlineWidth_ > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth_ * scale))) : 0;
    PictureKey key;
    if (pad > 0) {
        key = PictureKey{text_,         FileUtils::getInstance()->fullPathForFilename(fontFile_),
                         pixelSize,     boxW,
                         boxH,          pad,
                         hAlign_,       vAlign_,
                         outlineColor_, scale};
        if (const KeptPicture* kept = findPicture(key)) {
            textRect_ = kept->textRect;
            setTexture(kept->texture);
            setTextureRect(Rect(0, 0, static_cast<float>(kept->width), static_cast<float>(kept->height)));
            setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
            inkOrigin_ = kept->inkOrigin;
            setContentSize(kept->contentSize);
            ++renderCount_;
            return;
        }
    }

    std::vector<std::string> lines = layoutLines(font, text_, boxW);
    std::vector<SDL_Surface*> surfaces;
    int widest = 0;
    for (const std::string& line : lines) {
        SDL_Surface* s = nullptr;
        if (!line.empty()) {
            if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
                s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(rendered);
            }
        }
        if (s) widest = std::max(widest, s->w);
        surfaces.push_back(s);
    }
    const int lineSkip = TTF_FontLineSkip(font);
    const int blockH = lines.empty() ? 0 : lineSkip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(font);
    // A box is never smaller than its text: the game sets boxes shorter than the font's line
    // (a title of 88 in a box 50 high) and means the whole text to show, not a slice of it.
    const int texW = std::max(boxW, widest);
    const int texH = std::max(boxH, blockH);

    int top = 0;  // pixel row of the block's top, from the texture's top
    if (vAlign_ == TextVAlignment::CENTER)
        top = (texH - blockH) / 2;
    else if (vAlign_ == TextVAlignment::BOTTOM)
        top = texH - blockH;

    // Box coordinates (tx, ty) sit at (tx + pad, ty + pad) on the canvas.
    const int canvasW = texW + 2 * pad, canvasH = texH + 2 * pad;
    std::vector<unsigned char> pixels(static_cast<size_t>(canvasW) * canvasH * 4, 0);
    int inkMinX = texW, inkMinY = texH, inkMaxX = -1, inkMaxY = -1;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        SDL_Surface* s = surfaces[i];
        if (!s) continue;
        int left = 0;
        if (hAlign_ == TextHAlignment::CENTER)
            left = (texW - s->w) / 2;
        else if (hAlign_ == TextHAlignment::RIGHT)
            left = texW - s->w;
        const int lineTop = top + lineSkip * static_cast<int>(i);
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const int ty = lineTop + y;
            if (ty < 0 || ty >= texH) continue;
            const auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const int tx = left + x;
                const unsigned char a = row[x * 4 + 3];
                if (tx < 0 || tx >= texW || a == 0) continue;
                unsigned char* p = &pixels[(static_cast<size_t>(ty + pad) * canvasW + tx + pad) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = std::max(p[3], a);
                inkMinX = std::min(inkMinX, tx);
                inkMaxX = std::max(inkMaxX, tx);
                inkMinY = std::min(inkMinY, ty);
                inkMaxY = std::max(inkMaxY, ty);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }

    textRect_ = Rect();
    if (inkMaxX >= 0) {
        textRect_ = Rect(inkMinX / scale, (texH - 1 - inkMaxY) / scale, (inkMaxX - inkMinX + 1) / scale,
                         (inkMaxY - inkMinY + 1) / scale);
        // The ink's bounds on the canvas, grown by the outline (shifted by pad, then grown by it).
        const int cx0 = inkMinX, cy0 = inkMinY, cx1 = inkMaxX + 2 * pad, cy1 = inkMaxY + 2 * pad;
        if (pad > 0) addOutline(pixels, canvasW, canvasH, cx0, cy0, cx1, cy1, pad, outlineColor_);
        // Upload only the inked part, with one clear pixel round it so that filtering at its
        // edges fades to nothing rather than smearing the edge pixels.
        const int x0 = std::max(0, cx0 - 1), y0 = std::max(0, cy0 - 1);
        const int x1 = std::min(canvasW - 1, cx1 + 1), y1 = std::min(canvasH - 1, cy1 + 1);
        const int cropW = x1 - x0 + 1, cropH = y1 - y0 + 1;
        std::vector<unsigned char> crop(static_cast<size_t>(cropW) * cropH * 4);
        for (int y = 0; y < cropH; ++y)
            std::copy_n(&pixels[(static_cast<size_t>(y0 + y) * canvasW + x0) * 4], static_cast<size_t>(cropW) * 4,
                        &crop[static_cast<size_t>(y) * cropW * 4]);
        auto* texture = new Texture2D();
        if (texture->initWithData(crop.data(), cropW, cropH, Texture2D::PixelFormat::RGBA8888, true)) {
            setTexture(texture);
            setTextureRect(Rect(0, 0, static_cast<float>(cropW), static_cast<float>(cropH)));
            setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
            inkOrigin_ = Vec2(static_cast<float>(x0 - pad) / scale, static_cast<float>(texH - 1 - (y1 - pad)) / scale);
            if (pad > 0)
                keepPicture(KeptPicture{std::move(key), texture, cropW, cropH, textRect_, inkOrigin_,
                                        Size(texW / scale, texH / scale)});
        } else {
            textRect_ = Rect();
        }
        texture->release();
    }
    setContentSize(Size(texW / scale, texH / scale));
    ++renderCount_;
}

void LabelTTF::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // No ink (missing font, empty text): nothing to draw, not even the box.
    if (!texture_ || textRect_.size.width <= 0 || textRect_.size.height <= 0) return;
    // The offset is multiplied on the right, so it applies in the label's own space before its
    // rotation and scale.
    Sprite::draw(renderer, transform * Mat4::translation(inkOrigin_.x, inkOrigin_.y), flags);
}

}  // namespace tern
