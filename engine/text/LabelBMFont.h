// A bitmap-font label: one quad per glyph from the font's page image, in a box with alignment.
#pragma once
#include <string>
#include <vector>

#include "renderer/QuadCommand.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "text/TextAlignment.h"

namespace tern {

class BMFontConfiguration;
class Texture2D;

class LabelBMFont : public Node {
public:
    /// A missing font is one log line; the label then shows nothing but works.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile,
                               TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0);
    bool initWithString(const std::string& text, const std::string& fntFile, TextHAlignment hAlign, float maxLineWidth);
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment a);
    /// A box (0, 0: fit the text) with vertical alignment inside it.
    void setDimensions(const Size& dimensions, TextVAlignment vAlign = TextVAlignment::TOP);
    unsigned getRenderCount() const { return layoutCount_; }
    Rect getTextRect() const { return textRect_; }
    Texture2D* getTexture() const { return texture_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    void layout();
    std::string text_;
    BMFontConfiguration* config_ = nullptr;
    Texture2D* texture_ = nullptr;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;
    struct Glyph {
        Rect local;
        Rect uv;
    };
    std::vector<Glyph> glyphs_;
    std::vector<Quad> quads_;
    QuadCommand command_;
    Rect textRect_;
    bool dirty_ = true;
    unsigned layoutCount_ = 0;
};

}  // namespace tern
