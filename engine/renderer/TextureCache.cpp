#include "renderer/TextureCache.h"

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace tern {

namespace {

// Textures are kept by the file they come from, so that "a.png" and the full path of the same
// file share one texture (a sheet names its image one way, a batch node another).
std::string keyFor(const std::string& filename) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
    return full.empty() ? filename : full;
}

}  // namespace

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& filename) {
    const std::string key = keyFor(filename);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    Image image;
    if (!image.initWithImageFile(filename)) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        logOnce("texture cannot be made from %s", filename.c_str());
        texture->release();
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = textures_.find(keyFor(filename));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

}  // namespace tern
