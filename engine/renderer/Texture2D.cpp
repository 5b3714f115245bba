#include "renderer/Texture2D.h"

#include <algorithm>
#include <vector>

#include "base/Director.h"
#include "core/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Rgba4444.h"

namespace tern {

namespace {

Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (name_) GL::deleteTexture(name_);
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, g_defaultFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->getData().empty()) return false;
    return initWithData(image->getData().data(), image->getWidth(), image->getHeight(), format, true);
}

bool Texture2D::initWithData(const unsigned char* rgba, int width, int height, PixelFormat format, bool premultiply) {
    if (!rgba || width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> pixels(rgba, rgba + count * 4);
    if (premultiply) {
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = &pixels[i * 4];
            const unsigned a = p[3];
            p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
            p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
            p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
        }
    }
    if (name_) GL::deleteTexture(name_);
    glGenTextures(1, &name_);
    GL::bindTexture2D(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Image rows come top first; GL's first row is v = 0. Sprites map v = 0 to the image's top,
    // so the data goes up unflipped and texture coordinates do the flipping where needed.
    bool opaque = true;
    if (format == PixelFormat::RGBA4444) {
        const std::vector<uint16_t> packed = Rgba4444::pack(pixels.data(), width, height, premultiply);
        for (size_t i = 0; i < count && opaque; ++i) opaque = (packed[i] & 0xf) == 0xf;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, packed.data());
    } else {
        for (size_t i = 0; i < count && opaque; ++i) opaque = pixels[i * 4 + 3] == 255;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    width_ = width;
    height_ = height;
    premultiplied_ = premultiply;
    opaque_ = opaque;
    format_ = format;
    // ES 2.0 only completes non-power-of-two textures with clamping and no mipmaps.
    const bool pot = isPowerOfTwo(width) && isPowerOfTwo(height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return true;
}

Size Texture2D::getContentSize() const {
    const float s = Director::getInstance()->getContentScaleFactor();
    return Size(width_ / s, height_ / s);
}

void Texture2D::setTexParameters(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT) {
    if (!name_) return;
    // ES 2.0 leaves a non-power-of-two texture incomplete (it samples black) unless it clamps and
    // has no mipmaps, so such a texture clamps whatever is asked.
    if (!isPowerOfTwo(width_) || !isPowerOfTwo(height_)) {
        if (wrapS != GL_CLAMP_TO_EDGE || wrapT != GL_CLAMP_TO_EDGE)
            log("texture %dx%d is not a power of two: it clamps instead of repeating", width_, height_);
        wrapS = wrapT = GL_CLAMP_TO_EDGE;
        if (minFilter != GL_NEAREST) minFilter = GL_LINEAR;
    }
    GL::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
}

void Texture2D::setAntiAliasTexParameters() {
    if (!name_) return;
    GL::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace tern
