// Makes the game's bitmap font: renders printable ASCII from a TrueType file with SDL_ttf into one
// page image and writes a BMFont text description beside it.
//
//   fontgen FONT.ttf PIXEL_SIZE OUT_DIR NAME
//
// writes OUT_DIR/NAME.fnt and OUT_DIR/NAME.png. Glyphs are white with a dark ink rim: labels tint
// the white part and the rim stays dark, so tinted text reads on light and dark ground alike.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOutline = 4;
constexpr int kSpacing = 2;
constexpr int kPageWidth = 512;
constexpr uint8_t kInk[3] = {0x22, 0x22, 0x44};

struct Glyph {
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    std::vector<uint8_t> rgba;  // width * height straight-alpha pixels
};

// Alpha of a rendered ARGB8888 surface at (x, y); 0 outside it.
uint8_t alphaAt(SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    uint32_t p;
    std::memcpy(&p, row + x * 4, 4);
    uint8_t r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return a;
}

// The smallest box holding every pixel with some alpha; false when there is none.
bool inkBox(SDL_Surface* s, int* x0, int* y0, int* x1, int* y1) {
    *x0 = *y0 = 1 << 30;
    *x1 = *y1 = -1;
    for (int y = 0; s && y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(s, x, y)) {
                *x0 = std::min(*x0, x);
                *y0 = std::min(*y0, y);
                *x1 = std::max(*x1, x);
                *y1 = std::max(*y1, y);
            }
    return *x1 >= 0;
}

SDL_Surface* renderGlyph(TTF_Font* font, Uint32 ch) {
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
}

// White glyph over its ink rim: the rim is the outlined rendering's alpha, the face the plain one's,
// aligned on their ink boxes (the rim's box is the face's grown by the outline on every side).
bool buildGlyph(TTF_Font* font, Uint32 ch, int ascent, Glyph* g) {
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    g->id = static_cast<int>(ch);
    g->xAdvance = advance + 1;

    TTF_SetFontOutline(font, 0);
    SDL_Surface* face = renderGlyph(font, ch);
    TTF_SetFontOutline(font, kOutline);
    SDL_Surface* rim = renderGlyph(font, ch);
    TTF_SetFontOutline(font, 0);

    int fx0, fy0, fx1, fy1, rx0, ry0, rx1, ry1;
    const bool hasFace = inkBox(face, &fx0, &fy0, &fx1, &fy1);
    const bool hasRim = inkBox(rim, &rx0, &ry0, &rx1, &ry1);
    if (hasFace && hasRim) {
        g->width = rx1 - rx0 + 1;
        g->height = ry1 - ry0 + 1;
        g->xOffset = minx - kOutline;
        g->yOffset = ascent - maxy - kOutline;
        g->rgba.assign(static_cast<size_t>(g->width) * g->height * 4, 0);
        // Centre the face inside the rim's box; they differ by 2 * outline up to a pixel of rounding.
        const int dx = ((g->width - (fx1 - fx0 + 1)) / 2) - fx0;
        const int dy = ((g->height - (fy1 - fy0 + 1)) / 2) - fy0;
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x) {
                const float ra = alphaAt(rim, x + rx0, y + ry0) / 255.f;
                const float fa = alphaAt(face, x - dx, y - dy) / 255.f;
                const float a = fa + ra * (1.f - fa);
                uint8_t* px = &g->rgba[(static_cast<size_t>(y) * g->width + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const float v = a > 0.f ? (255.f * fa + kInk[c] * ra * (1.f - fa)) / a : 0.f;
                    px[c] = static_cast<uint8_t>(std::clamp(v + 0.5f, 0.f, 255.f));
                }
                px[3] = static_cast<uint8_t>(std::clamp(a * 255.f + 0.5f, 0.f, 255.f));
            }
    }
    SDL_FreeSurface(face);
    SDL_FreeSurface(rim);
    return true;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

/// The code points past ASCII that a UTF-8 text uses, in code order, each once.
std::vector<Uint32> extraCodePoints(const std::string& path) {
    std::vector<Uint32> found;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return found;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        Uint32 cp = width == 1 ? lead : lead & (0xFF >> (width + 1));
        for (size_t k = 1; k < width && at + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        at += width;
        if (cp > 126) found.push_back(cp);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s FONT.ttf PIXEL_SIZE OUT_DIR NAME [TEXTS]\n", argv[0]);
        std::fprintf(stderr, "  TEXTS: a UTF-8 file whose letters past ASCII the font also gets\n");
        return 2;
    }
    const std::string fontPath = argv[1], outDir = argv[3], name = argv[4];
    const int size = std::atoi(argv[2]);
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "fontgen: %s\n", TTF_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), size);
    if (!font) {
        std::fprintf(stderr, "fontgen: %s\n", TTF_GetError());
        return 1;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    const int ascent = TTF_FontAscent(font) + kOutline;
    const int lineHeight = TTF_FontLineSkip(font) + 2 * kOutline;

    // ASCII first, then the translations' letters: the ASCII glyphs keep their places on the page.
    std::vector<Uint32> codePoints;
    for (Uint32 ch = 32; ch < 127; ++ch) codePoints.push_back(ch);
    if (argc == 6)
        for (Uint32 ch : extraCodePoints(argv[5])) codePoints.push_back(ch);
    std::vector<Glyph> glyphs;
    for (Uint32 ch : codePoints) {
        Glyph g;
        if (!TTF_GlyphIsProvided32(font, ch) || !buildGlyph(font, ch, ascent, &g)) {
            std::fprintf(stderr, "fontgen: no glyph for %u\n", ch);
            return 1;
        }
        glyphs.push_back(std::move(g));
    }

    // Shelf packing in code order keeps the page stable from run to run.
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (Glyph& g : glyphs) {
        if (x + g.width + kSpacing > kPageWidth) {
            x = kSpacing;
            y += shelf + kSpacing;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + kSpacing;
        shelf = std::max(shelf, g.height);
    }
    int pageHeight = 1;
    while (pageHeight < y + shelf + kSpacing) pageHeight *= 2;

    std::vector<uint8_t> page(static_cast<size_t>(kPageWidth) * pageHeight * 4, 0);
    for (const Glyph& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            std::copy_n(&g.rgba[static_cast<size_t>(row) * g.width * 4], g.width * 4,
                        &page[(static_cast<size_t>(g.y + row) * kPageWidth + g.x) * 4]);
    const std::string pngName = name + ".png";
    if (!writePng(outDir + "/" + pngName, kPageWidth, pageHeight, page)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", pngName.c_str());
        return 1;
    }

    FILE* fnt = std::fopen((outDir + "/" + name + ".fnt").c_str(), "w");
    if (!fnt) return 1;
    std::fprintf(fnt,
                 "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                 "padding=0,0,0,0 spacing=%d,%d outline=%d\n",
                 TTF_FontFaceFamilyName(font), size, kSpacing, kSpacing, kOutline);
    std::fprintf(fnt, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight, ascent,
                 kPageWidth, pageHeight);
    std::fprintf(fnt, "page id=0 file=\"%s\"\n", pngName.c_str());
    std::fprintf(fnt, "chars count=%zu\n", glyphs.size());
    for (const Glyph& g : glyphs)
        std::fprintf(fnt, "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                     g.id, g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance);
    std::vector<std::string> kernings;
    for (const Glyph& a : glyphs)
        for (const Glyph& b : glyphs) {
            const int k = TTF_GetFontKerningSizeGlyphs32(font, a.id, b.id);
            if (k != 0)
                kernings.push_back("kerning first=" + std::to_string(a.id) + " second=" + std::to_string(b.id) +
                                   " amount=" + std::to_string(k));
        }
    std::fprintf(fnt, "kernings count=%zu\n", kernings.size());
    for (const std::string& line : kernings) std::fprintf(fnt, "%s\n", line.c_str());
    std::fclose(fnt);

    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
