// Textures by file name, loaded on first use.
#pragma once
#include <map>
#include <string>

namespace tern {

class Texture2D;

class TextureCache {
public:
    ~TextureCache();
    /// The cached or newly loaded texture; null (with one log line) when the image cannot be read.
    Texture2D* addImage(const std::string& filename);
    Texture2D* getTextureForKey(const std::string& filename) const;
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace tern
