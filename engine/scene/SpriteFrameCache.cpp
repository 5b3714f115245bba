/*
 * Turns property-list sprite sheets into SpriteFrame objects that callers find by name. A load
 * reads and parses the list, settles which image belongs to it, gets that image from the texture
 * cache and only then builds frames, so a failure before that point leaves both maps as they were.
 * Frame names from different sheets share one map, and a name loaded later replaces an earlier
 * one. The map holds one reference to each frame, given up when the frame is replaced or the cache
 * is emptied.
 */
#include "scene/SpriteFrameCache.h"

#include <cstdio>
#include <cstring>

#include <pugixml.hpp>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/SceneContext.h"
#include "scene/SpriteFrame.h"

namespace tern {

namespace {

// The value node that follows <key>name</key> in a property-list <dict>.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* name) {
    // Keys and values are siblings, so the value is simply the node after the key: for
    // <key>x</key><integer>4</integer>, asking for "x" gives the integer node. The first of two
    // equal keys wins.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
        if (std::strcmp(key.text().get(), name) == 0) return key.next_sibling();
    // An empty node tests as false and pugixml accepts further lookups on it, so callers may chain
    // calls and check once at the end.
    return {};
}

// "{{x,y},{w,h}}" and "{x,y}": the numbers in order, whatever the braces.
int parseNumbers(const char* text, float* out, int max) {
    // "{{2,4},{30,16}}" fills out with 2, 4, 30, 16 and returns 4. Callers compare the result with
    // the count they need, so a short or empty text is noticed.
    int count = 0;
    const char* p = text;
    while (p && *p && count < max) {
        while (*p && !(*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))) ++p;
        if (!*p) break;
        char* end = nullptr;
        out[count++] = std::strtof(p, &end);
        if (end == p) break;
        p = end;
    }
    return count;
}

// The fallback is used when the key is missing and also when its value has no text.
float numberValue(const pugi::xml_node& dict, const char* name, float fallback) {
    pugi::xml_node v = dictValue(dict, name);
    return v ? v.text().as_float(fallback) : fallback;
}

}  // namespace

// The cache lives until the process ends; its frames (and their textures) go with it.
SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

// Sheets are remembered by the name as passed, not by resolved path, so two spellings of one file
// count as two sheets.
bool SpriteFrameCache::isLoaded(const std::string& plistFile) const { return loadedSheets_.count(plistFile) != 0; }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    if (isLoaded(plistFile)) return true;
    std::string contents;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (full.empty() || !FileUtils::getInstance()->getContents(full, &contents)) {
        logOnce("sprite sheet not found: %s", plistFile.c_str());
        return false;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(contents.data(), contents.size())) {
        log("sprite sheet is not a property list: %s", plistFile.c_str());
        return false;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    // The frame loop below walks key and value pairs, so a frames value of another kind, such as
    // an array, is turned down here.
    if (!root || !frames || std::strcmp(frames.name(), "dict") != 0) {
        log("sprite sheet has no frames: %s", plistFile.c_str());
        return false;
    }

    std::string textureFile;
    if (pugi::xml_node meta = dictValue(root, "metadata")) {
        if (pugi::xml_node name = dictValue(meta, "textureFileName")) textureFile = name.text().get();
        if (textureFile.empty())
            if (pugi::xml_node name = dictValue(meta, "realTextureFileName")) textureFile = name.text().get();
    }
    // Tested before the sheet's folder is put in front, so the check sees the name exactly as the
    // list gives it.
    if (!textureFile.empty() && !FileUtils::staysInsideFolder(textureFile)) {
        log("sprite sheet image \"%s\" lies outside the assets: %s", textureFile.c_str(), plistFile.c_str());
        return false;
    }
    if (textureFile.empty()) {
        textureFile = plistFile;
        // "ui/hero.plist" becomes "ui/hero.png"; a name without a dot just gains the ending.
        const size_t dot = textureFile.rfind('.');
        if (dot != std::string::npos) textureFile.erase(dot);
        textureFile += ".png";
    } else {
        // A bare image name is taken from the sheet's own folder: "atlas.png" in "ui/hero.plist"
        // becomes "ui/atlas.png". A name that already has a slash is used as it stands.
        const size_t slash = plistFile.rfind('/');
        if (slash != std::string::npos && textureFile.find('/') == std::string::npos)
            textureFile = plistFile.substr(0, slash + 1) + textureFile;
    }
    // One line either way: a missing image is reported here, a broken one by the texture cache.
    if (FileUtils::getInstance()->fullPathForFilename(textureFile).empty()) {
        logOnce("sprite sheet image missing: %s", textureFile.c_str());
        return false;
    }
    Texture2D* texture = SceneContext::installed()->getTextureCache()->addImage(textureFile);
    if (!texture) return false;

    int added = 0;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node dict = key.next_sibling();
        if (std::strcmp(dict.name(), "dict") != 0) continue;
        Rect rect;
        float n[4] = {0, 0, 0, 0};
        // The rectangle may be one string under either of two keys, or four separate numbers; the
        // separate ones are read only if the string does not yield four values.
        pugi::xml_node frameText = dictValue(dict, "frame");
        if (!frameText) frameText = dictValue(dict, "textureRect");
        if (frameText && parseNumbers(frameText.text().get(), n, 4) == 4) {
            rect = Rect(n[0], n[1], n[2], n[3]);
        } else {
            rect = Rect(numberValue(dict, "x", 0), numberValue(dict, "y", 0), numberValue(dict, "width", 0),
                        numberValue(dict, "height", 0));
        }
        // A frame with no rectangle at all reads as zeros and is dropped here too.
        if (rect.size.width <= 0 || rect.size.height <= 0) continue;
        bool rotated = false;
        pugi::xml_node rot = dictValue(dict, "rotated");
        if (!rot) rot = dictValue(dict, "textureRotated");
        // Property lists write booleans as the elements <true/> and <false/>, so the node's name
        // holds the answer, not its text.
        if (rot) rotated = std::strcmp(rot.name(), "true") == 0;
        Vec2 offset;
        pugi::xml_node off = dictValue(dict, "offset");
        if (!off) off = dictValue(dict, "spriteOffset");
        if (off && parseNumbers(off.text().get(), n, 2) == 2) offset = Vec2(n[0], n[1]);
        // Without a source size of its own, the frame counts as untrimmed.
        Size source = rect.size;
        pugi::xml_node src = dictValue(dict, "sourceSize");
        if (!src) src = dictValue(dict, "spriteSourceSize");
        if (src && parseNumbers(src.text().get(), n, 2) == 2) source = Size(n[0], n[1]);
        auto* frame = new SpriteFrame();
        if (!frame->init(texture, rect, rotated, offset, source)) {
            delete frame;
            continue;
        }
        auto it = frames_.find(key.text().get());
        // The replaced frame's reference must go before the pointer is overwritten, or nothing
        // could release it later.
        if (it != frames_.end()) it->second->release();
        frames_[key.text().get()] = frame;
        ++added;
    }
    // A sheet that gave no frames is not marked as loaded, so a later call reads it again.
    if (added == 0) {
        log("sprite sheet has no usable frames: %s", plistFile.c_str());
        return false;
    }
    loadedSheets_[plistFile] = true;
    return true;
}

// The caller gets a borrowed pointer and must retain it to keep it beyond a replacement or
// removeSpriteFrames.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : frames_) entry.second->release();
    frames_.clear();
    // Forgotten together with the frames; otherwise loading a sheet again would return true at
    // once and add nothing.
    loadedSheets_.clear();
}

}  // namespace tern
