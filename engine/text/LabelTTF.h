// A TrueType label (SDL_ttf): the text rendered to a texture, inside an optional box with
// horizontal and vertical alignment. Re-rendered only when the text or the look changes.
#pragma once
#include <string>

#include "scene/Sprite.h"
#include "text/TextAlignment.h"

namespace tern {

class LabelTTF : public Sprite {
public:
    /// dimensions (0, 0) sizes the box to the text. A missing font is one log line; the label
    /// then shows nothing but works.
    static LabelTTF* create(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::LEFT,
                            TextVAlignment vAlign = TextVAlignment::TOP);
    bool initWithString(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlign, TextVAlignment vAlign);
    /// Opens the font at the size a label of fontSize points gets at this content scale and
    /// renders the glyphs once, so that the first label in it does not pay for reading the file
    /// and shaping those glyphs (start-up, not in play).
    static void preloadFont(const std::string& fontFile, float fontSize, float contentScale, const std::string& glyphs);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    /// A dark edge `width` points wide round every glyph (0: none), so that the text reads on
    /// any ground. The label's colour tints it like the glyphs, so a dark edge stays dark.
    void setOutline(float width, const Color3B& color);
    float getOutlineWidth() const { return outlineWidth_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    /// Number of times the label has taken a new picture of its text, rendered or (outlined
    /// ones) kept from an earlier label of the same text and look (for tests and benchmarks).
    unsigned getRenderCount() const { return renderCount_; }
    /// Where the text's ink box sits inside the label's box, in points (origin bottom left).
    Rect getTextRect() const { return textRect_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    void renderText();
    std::string text_, fontFile_;
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Rect textRect_;
    float outlineWidth_ = 0.f;
    Color3B outlineColor_;
    /// Where the texture's lower-left corner sits in the box: the texture holds only the ink
    /// (and a pixel of clear border), so a label in a wide box blends no empty pixels.
    Vec2 inkOrigin_;
    bool dirty_ = true;
    unsigned renderCount_ = 0;
};

}  // namespace tern
