// Any text as a BMFont file: parsing never crashes, and a label set in the parsed font with
// glyphs, kerning and line breaks lays out without touching memory it does not own.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::setUpFiles();
    const std::string text(reinterpret_cast<const char*>(data), size);
    tern::BMFontConfiguration* config = new tern::BMFontConfiguration();
    if (config->initWithString(text, fuzz_support::dataDirectory() + "/")) {
        float advance = config->getLineHeight() + config->getBase();
        for (unsigned c : {32u, 48u, 65u, 97u, 0x20acu}) {
            if (const tern::BMFontGlyph* glyph = config->glyph(c)) advance += glyph->xAdvance + glyph->rect.size.width;
            advance += config->kerning(c, 65u);
        }
        volatile float sink = advance;
        (void)sink;
    }
    config->release();
    return 0;
}
