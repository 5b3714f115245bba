/*
 * Reads BMFont text files into glyph rectangles, kerning pairs and the path of one page image.
 * getOrLoad resolves the file name and returns the cached font, or has initWithFile read the file
 * and pass its text to initWithString, which splits each line with parseLine and stores it by its
 * tag. Fonts in the cache are shared by all who ask for them, so callers must not delete what they
 * get. A failed load is not cached, and the next request tries again.
 */
#include "text/BMFontConfiguration.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {

// Parsed fonts by full path. Never freed: fonts live as long as the process, like the
// texture cache, and the map stays reachable so leak checkers do not flag it.
std::map<std::string, BMFontConfiguration*>& fontCache() {
    static auto* cache = new std::map<std::string, BMFontConfiguration*>();
    return *cache;
}

// One line of the text format: a tag followed by key=value pairs; values may be quoted and
// quoted values may hold spaces.
struct FntLine {
    // Values stay as raw text here and become numbers only when integer is asked for them.
    std::string tag;
    std::map<std::string, std::string> values;

    bool has(const char* key) const { return values.count(key) != 0; }
    const std::string& str(const char* key) const {
        // Shared and static, so the reference returned for a missing key stays valid.
        static const std::string empty;
        auto it = values.find(key);
        return it == values.end() ? empty : it->second;
    }
    // Takes the leading decimal digits with their sign, so "12px" reads as 12. A missing key, an
    // empty value or one without a leading number gives the fallback.
    long integer(const char* key, long fallback = 0) const {
        auto it = values.find(key);
        if (it == values.end() || it->second.empty()) return fallback;
        char* end = nullptr;
        long v = std::strtol(it->second.c_str(), &end, 10);
        return end == it->second.c_str() ? fallback : v;
    }
};

// The line page id=0 file="my font.png" gives the tag page and the values id = 0 and file = my
// font.png, without the quotes.
FntLine parseLine(const std::string& line) {
    FntLine out;
    size_t i = 0, n = line.size();
    // A carriage return counts as space, so files with Windows line ends do not carry it into the
    // last value of a line.
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    // Each pass starts on a character that is not space and consumes at least that one, as part of
    // a key or as the equals sign, so the loop ends on malformed lines too.
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') key += line[i++];
        std::string value;
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"') value += line[i++];
                // Steps over the closing quote. If there is none, the value has run to the end of
                // the line.
                if (i < n) ++i;
            } else {
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
            }
        }
        // A word without an equals sign is stored with an empty value, a value without a key is
        // dropped, and the last of two equal keys wins.
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

// Keeps the slash so a file name can be appended directly: "fonts/a.fnt" gives "fonts/". A path
// without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::getOrLoad(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        logOnce("BMFont: cannot find font file '%s'", fntFile.c_str());
        return nullptr;
    }
    auto& cache = fontCache();
    // Looked up by resolved path, so different names that lead to the same file share one font.
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    auto* config = new BMFontConfiguration();
    if (!config->initWithFile(full)) {
        delete config;
        return nullptr;
    }
    cache[full] = config;
    return config;
}

bool BMFontConfiguration::initWithFile(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    std::string contents;
    if (full.empty() || !FileUtils::getInstance()->getContents(full, &contents)) {
        log("BMFont: cannot read font file '%s'", fntFile.c_str());
        return false;
    }
    if (!initWithString(contents, directoryOf(full))) {
        // initWithString sets pageOutside_ only when it refuses a page name, so the log can tell
        // that case from a malformed file.
        if (!pageOutside_.empty())
            log("BMFont: font file '%s' names a page outside its folder: '%s'", fntFile.c_str(), pageOutside_.c_str());
        else
            log("BMFont: font file '%s' is not a usable BMFont text file", fntFile.c_str());
        return false;
    }
    return true;
}

bool BMFontConfiguration::initWithString(const std::string& contents, const std::string& directory) {
    // Starts from nothing, so no glyph or pair of an earlier font survives. A failed parse may
    // leave some entries behind; use the object only after a true result.
    glyphs_.clear();
    kerning_.clear();
    pageFile_.clear();
    pageOutside_.clear();
    lineHeight_ = base_ = 0;
    bool sawCommon = false;

    std::istringstream in(contents);
    std::string raw;
    while (std::getline(in, raw)) {
        FntLine line = parseLine(raw);
        if (line.tag == "common") {
            lineHeight_ = static_cast<float>(line.integer("lineHeight"));
            base_ = static_cast<float>(line.integer("base"));
            sawCommon = true;
        } else if (line.tag == "page") {
            // Labels draw from one texture, so only the first page is used.
            if (line.integer("id", -1) == 0 && !line.str("file").empty()) {
                std::string dir = directory;
                // The directory may come with or without its final slash. An empty one leaves the
                // page's name as it is.
                if (!dir.empty() && dir.back() != '/') dir += '/';
                const std::string& file = line.str("file");
                if (FileUtils::staysInsideFolder(file))
                    pageFile_ = dir + file;
                else
                    pageOutside_ = file;
            }
        } else if (line.tag == "char") {
            long id = line.integer("id", -1);
            long width = line.integer("width"), height = line.integer("height");
            // A missing id reads as -1 and is skipped, while a missing page counts as page 0, the
            // only one with an image here. Zero width or height is allowed, so a blank such as the
            // space keeps its advance.
            if (id < 0 || width < 0 || height < 0 || line.integer("page") != 0) continue;
            BMFontGlyph g;
            g.rect = Rect(static_cast<float>(line.integer("x")), static_cast<float>(line.integer("y")),
                          static_cast<float>(width), static_cast<float>(height));
            g.xOffset = static_cast<float>(line.integer("xoffset"));
            g.yOffset = static_cast<float>(line.integer("yoffset"));
            g.xAdvance = static_cast<float>(line.integer("xadvance"));
            glyphs_[static_cast<unsigned>(id)] = g;
        } else if (line.tag == "kerning") {
            long first = line.integer("first", -1), second = line.integer("second", -1);
            if (first < 0 || second < 0) continue;
            // Packs the pair into one number, first in the upper 32 bits and second in the lower:
            // 65 and 86 give 65 * 4294967296 + 86. The order counts, so 86 and 65 are another
            // pair. kerning must build its key in the same way.
            unsigned long long key = (static_cast<unsigned long long>(first) << 32) |
                                     static_cast<unsigned long long>(static_cast<unsigned>(second));
            kerning_[key] = static_cast<float>(line.integer("amount"));
        }
    }
    // Glyphs are not required: a font without char lines still loads, and each glyph lookup then
    // returns null.
    return sawCommon && lineHeight_ > 0 && !pageFile_.empty();
}

// The pointer leads into the font's own map and holds until the font is parsed again or destroyed.
// Null means the font lacks the character.
const BMFontGlyph* BMFontConfiguration::glyph(unsigned codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFontConfiguration::kerning(unsigned first, unsigned second) const {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. A pair not
    // listed needs no adjustment and gives 0.
    auto it = kerning_.find((static_cast<unsigned long long>(first) << 32) | second);
    return it == kerning_.end() ? 0.f : it->second;
}

}  // namespace tern
