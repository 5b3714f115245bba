/*
 * Turns UTF-8 text into textured rectangles cut from a bitmap font's page image and submits them
 * as one quad command. Text is decoded to codepoints, split at newlines, wrapped into lines
 * measured in font pixels, then aligned in a box and divided by the content scale factor to give
 * node units. The setters rerun layout() as soon as a value changes, so draw() only transforms and
 * colours the stored glyphs_. The font and its texture are retained at initialisation and released
 * by the destructor.
 */
#include "text/LabelBMFont.h"

#include <algorithm>

#include "core/Log.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/SceneContext.h"
#include "text/BMFontConfiguration.h"

namespace tern {

namespace {

// Invalid bytes come out as U+FFFD, which no font has, so they are simply skipped.
std::vector<unsigned> decodeUtf8(const std::string& s) {
    std::vector<unsigned> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 0x6) {
            // The lead byte gives its low bits and each continuation byte adds six: E2 82 AC goes
            // 0x2, 0x82, 0x20AC.
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the string becomes a single U+FFFD, and decoding
            // stops there.
            if (i + len > s.size()) {
                out.push_back(0xFFFD);
                break;
            }
            for (size_t k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                // Only the bytes before the offending one are consumed, so that byte is read again
                // as a possible lead: C3 41 gives U+FFFD, then 'A'.
                if ((cc >> 6) != 0x2) {
                    cp = 0xFFFD;
                    len = k;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

struct PlacedGlyph {
    const BMFontGlyph* glyph;
    float penX;
};

// Pen positions and width are in font pixels; layout() divides them by the scale.
struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
};

// Lays out one run of codepoints (no line breaks) on a line, kerning included.
Line setLine(const BMFontConfiguration& font, const std::vector<unsigned>& cps, size_t from, size_t to) {
    Line line;
    float pen = 0;
    unsigned prev = 0;
    for (size_t i = from; i < to; ++i) {
        const BMFontGlyph* g = font.glyph(cps[i]);
        // A codepoint without a glyph takes no space and leaves prev alone, so kerning applies
        // between the drawn neighbours on either side of it.
        if (!g) continue;
        if (prev) pen += font.kerning(prev, cps[i]);
        line.glyphs.push_back({g, pen});
        pen += g->xAdvance;
        prev = cps[i];
    }
    // The width is the sum of advances and kerning, not the extent of the visible pixels.
    line.width = pen;
    return line;
}

float runWidth(const BMFontConfiguration& font, const std::vector<unsigned>& cps, size_t from, size_t to) {
    return setLine(font, cps, from, to).width;
}

// Greedy word wrap of one paragraph [from, to) into lines no wider than maxWidth (a single
// word wider than that keeps a line of its own).
void wrapParagraph(const BMFontConfiguration& font, const std::vector<unsigned>& cps, size_t from, size_t to,
                   float maxWidth, std::vector<Line>& out) {
    // An empty paragraph measures 0 and still yields one empty line, which is how blank lines keep
    // their height.
    if (maxWidth <= 0 || runWidth(font, cps, from, to) <= maxWidth) {
        out.push_back(setLine(font, cps, from, to));
        return;
    }
    size_t lineStart = from;
    size_t lastBreak = from;  // index of the last space seen on the current line
    bool haveBreak = false;
    for (size_t i = from; i <= to; ++i) {
        bool atEnd = i == to;
        if (!atEnd && cps[i] != ' ') continue;
        // Width is tested only at spaces and at the end; on overflow the line closes at the
        // previous space, which is dropped. With 10-pixel characters and a limit of 50, "aa bb cc"
        // reaches 80 at the end, so "aa bb" is emitted and "cc" starts the next line.
        if (runWidth(font, cps, lineStart, i) > maxWidth && haveBreak) {
            out.push_back(setLine(font, cps, lineStart, lastBreak));
            lineStart = lastBreak + 1;
        }
        lastBreak = i;
        haveBreak = true;
    }
    // When the break fell on a trailing space nothing is left, and the test avoids an extra empty
    // line.
    if (lineStart < to) out.push_back(setLine(font, cps, lineStart, to));
}

}  // namespace

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, TextHAlignment hAlign,
                                 float maxLineWidth) {
    return createAutoreleased<LabelBMFont>(&LabelBMFont::initWithString, text, fntFile, hAlign, maxLineWidth);
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, TextHAlignment hAlign,
                                 float maxLineWidth) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    text_ = text;
    hAlign_ = hAlign;
    maxLineWidth_ = maxLineWidth;
    config_ = BMFontConfiguration::getOrLoad(fntFile);
    if (config_) {
        config_->retain();
        texture_ = getContext()->getTextureCache()->addImage(config_->getPageFile());
        TERN_SAFE_RETAIN(texture_);
    }
    // Must come last, as it reads the fields set above; it also runs without a font, to give the
    // label its box size.
    layout();
    return true;
}

LabelBMFont::~LabelBMFont() {
    TERN_SAFE_RELEASE(texture_);
    TERN_SAFE_RELEASE(config_);
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    layout();
}

void LabelBMFont::setDimensions(const Size& dimensions, TextVAlignment vAlign) {
    if (dimensions == dimensions_ && vAlign == vAlign_) return;
    dimensions_ = dimensions;
    vAlign_ = vAlign;
    layout();
}

void LabelBMFont::layout() {
    dirty_ = false;
    glyphs_.clear();
    // This path leaves layoutCount_ unchanged, so only completed layouts are counted.
    if (!config_ || !texture_) {
        textRect_ = Rect();
        setContentSize(dimensions_);
        return;
    }
    const float scale = getContext()->getContentScaleFactor();
    const float lineHeight = config_->getLineHeight() / scale;

    std::vector<unsigned> cps = decodeUtf8(text_);
    std::vector<Line> lines;
    size_t start = 0;
    // Running one step past the last codepoint closes the final paragraph; empty text therefore
    // still produces one line.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            wrapParagraph(*config_, cps, start, i, maxLineWidth_ * scale, lines);
            start = i + 1;
        }
    }

    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width / scale);
    const float blockH = lineHeight * static_cast<float>(lines.size());
    // As with TrueType labels, a box too small for the text grows to hold it.
    const float width = std::max(dimensions_.width, widest);
    const float height = std::max(dimensions_.height, blockH);

    // Height of the block's top edge above the box's bottom, y pointing up. For a box 100 high and
    // a block of 40: top 100, centre 70, bottom 40.
    float blockTop = height;
    if (vAlign_ == TextVAlignment::CENTER)
        blockTop = (height + blockH) / 2;
    else if (vAlign_ == TextVAlignment::BOTTOM)
        blockTop = blockH;

    const float texW = static_cast<float>(texture_->getPixelsWide());
    const float texH = static_cast<float>(texture_->getPixelsHigh());
    float blockLeft = width;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float lineW = line.width / scale;
        float left = 0;
        if (hAlign_ == TextHAlignment::CENTER)
            left = (width - lineW) / 2;
        else if (hAlign_ == TextHAlignment::RIGHT)
            left = width - lineW;
        // The widest line has the smallest left edge under every alignment, so blockLeft and
        // widest together describe the block.
        blockLeft = std::min(blockLeft, left);
        const float lineTop = blockTop - lineHeight * static_cast<float>(li);
        for (const PlacedGlyph& pg : line.glyphs) {
            const BMFontGlyph& g = *pg.glyph;
            if (g.rect.size.width <= 0 || g.rect.size.height <= 0) continue;  // spaces
            Glyph out;
            const float w = g.rect.size.width / scale, h = g.rect.size.height / scale;
            // yOffset runs down from the line's top while the rectangle's origin is its bottom
            // edge, hence the height is subtracted too: top 100, offset 5, height 20 gives y = 75.
            out.local = Rect(left + (pg.penX + g.xOffset) / scale, lineTop - g.yOffset / scale - h, w, h);
            out.uv = Rect(g.rect.origin.x / texW, g.rect.origin.y / texH, g.rect.size.width / texW,
                          g.rect.size.height / texH);
            glyphs_.push_back(out);
        }
    }
    // Covers whole line heights and advances rather than ink, and is empty when no line has any
    // width.
    textRect_ = lines.empty() || widest <= 0 ? Rect() : Rect(blockLeft, blockTop - blockH, widest, blockH);
    setContentSize(Size(width, height));
    ++layoutCount_;
}

void LabelBMFont::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (glyphs_.empty() || !texture_) return;
    // A name made once: looked up by the literal, every label would build a string each frame.
    static const std::string programName = GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    if (!program) return;

    // With premultiplied texels the vertex colour must be scaled by opacity as well: 200 at
    // opacity 128 becomes 100. The blend function below is chosen by the same flag and has to
    // agree with it.
    const bool premultiplied = texture_->hasPremultipliedAlpha();
    const uint8_t a = displayedOpacity_;
    auto channel = [&](uint8_t c) { return premultiplied ? static_cast<uint8_t>(c * a / 255) : c; };
    const uint8_t r = channel(displayedColor_.r), g = channel(displayedColor_.g), b = channel(displayedColor_.b);

    // quads_ and command_ are members, so the storage handed to the renderer remains after this
    // call returns.
    quads_.resize(glyphs_.size());
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const Rect& l = glyphs_[i].local;
        const Rect& uv = glyphs_[i].uv;
        auto corner = [&](float x, float y, float u, float v) {
            Vec2 p = transform.transformPoint(Vec2(x, y));
            return QuadVertex{p.x, p.y, r, g, b, a, u, v};
        };
        // Page images are stored top row first, so v grows downwards on screen.
        quads_[i].bl = corner(l.getMinX(), l.getMinY(), uv.getMinX(), uv.getMaxY());
        quads_[i].br = corner(l.getMaxX(), l.getMinY(), uv.getMaxX(), uv.getMaxY());
        quads_[i].tl = corner(l.getMinX(), l.getMaxY(), uv.getMinX(), uv.getMinY());
        quads_[i].tr = corner(l.getMaxX(), l.getMaxY(), uv.getMaxX(), uv.getMinY());
    }
    const BlendFunc blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    command_.init(globalZOrder_, texture_->getName(), program, blend, quads_.data(), quads_.size());
    renderer->addCommand(&command_);
}

}  // namespace tern
