#include "renderer/TextureCache.h"

#include "core/Log.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace tern {

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& filename) {
    auto it = textures_.find(filename);
    if (it != textures_.end()) return it->second;
    Image image;
    if (!image.initWithImageFile(filename)) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        log("texture cannot be made from %s", filename.c_str());
        texture->release();
        return nullptr;
    }
    textures_[filename] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = textures_.find(filename);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

}  // namespace tern
