// A parsed BMFont text .fnt file: line height, base, glyph rectangles, page image, kerning.
#pragma once
#include <map>
#include <string>

#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

struct BMFontGlyph {
    Rect rect;  // in the page image, pixels, origin top left
    float xOffset = 0, yOffset = 0, xAdvance = 0;
};

class BMFontConfiguration : public Ref {
public:
    /// Cached by file; null (with one log line) when the file is missing or malformed.
    static BMFontConfiguration* getOrLoad(const std::string& fntFile);
    bool initWithFile(const std::string& fntFile);
    bool initWithString(const std::string& contents, const std::string& directory);
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    const std::string& getPageFile() const { return pageFile_; }
    const BMFontGlyph* glyph(unsigned codepoint) const;
    float kerning(unsigned first, unsigned second) const;

private:
    std::map<unsigned, BMFontGlyph> glyphs_;
    std::map<unsigned long long, float> kerning_;
    std::string pageFile_;
    std::string pageOutside_;  // a page named outside the font's folder, refused
    float lineHeight_ = 0, base_ = 0;
};

}  // namespace tern
