/*
 * Turns RGBA8 pixels into GL textures and keeps what is known about each one: size, layout,
 * opacity, sampling state and a revision number. Loading has two halves: prepare() does the pixel
 * work in memory without calling GL, and initWithPrepared() uploads the result, while
 * initWithData() runs one after the other. Each texture that holds a GL name is listed in a
 * registry by that name, so code that has just the name can find the object or its revision. A new
 * upload, a change of sampling or texelsChanged() takes the next number from one shared counter,
 * which lets a user of the texture notice that its picture may differ.
 */
#include "renderer/Texture2D.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Rgba4444.h"

namespace tern {

namespace {

Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;
// Atomic because prepare() reads it and, making no GL call, need not run on the thread that sets
// it.
std::atomic<bool> g_storesBgra{false};

// A power of two has a single bit set, so clearing the lowest set bit leaves 0: 64 & 63 is 0, but
// 96 & 95 is 64. The first test keeps out zero, which would otherwise pass.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

}  // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }
void Texture2D::setStoresBgra(bool bgra) { g_storesBgra = bgra; }
bool Texture2D::storesBgra() { return g_storesBgra; }

namespace {
// Textures are made and released on the thread that owns GL only.
std::unordered_map<GLuint, const Texture2D*>& byName() {
    static std::unordered_map<GLuint, const Texture2D*> textures;
    return textures;
}
// Counts every change of any texture's texels or sampling, so that a revision is never reused,
// not even by a texture that gets a deleted one's GL name.
uint64_t g_lastRevision = 0;
}  // namespace

Texture2D::Texture2D() = default;

// The registry holds plain pointers, so the entry has to go before the object does.
Texture2D::~Texture2D() { forget(); }

// Gives up the GL name and its registry entry together; GL may hand the same number out again
// later. Zeroing name_ makes a second call do nothing.
void Texture2D::forget() {
    if (!name_) return;
    byName().erase(name_);
    GL::deleteTexture(name_);
    name_ = 0;
}

// Returns 0 for a name that is not registered. The counter is raised before it is used, so real
// revisions start at 1 and can't be confused with that.
uint64_t Texture2D::revisionOfName(GLuint name) {
    const Texture2D* texture = forName(name);
    return texture ? texture->revision_ : 0;
}

const Texture2D* Texture2D::forName(GLuint name) {
    const auto& textures = byName();
    const auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, g_defaultFormat); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || image->getData().empty()) return false;
    return initWithData(image->getData().data(), image->getWidth(), image->getHeight(), format, true);
}

// Works on a copy, so the caller's pixels stay as they were. On success just one of the two pixel
// vectors in `out` is filled: rgba4444 for packed texels in RGBA order, rgba8 for everything else.
// Bad arguments return false with `out` untouched.
bool Texture2D::prepare(const unsigned char* rgba, int width, int height, PixelFormat format, bool premultiply,
                        Prepared* out) {
    if (!rgba || !out || width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> pixels(rgba, rgba + count * 4);
    if (premultiply) {
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = &pixels[i * 4];
            const unsigned a = p[3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. At
            // alpha 255 the colour comes back unchanged.
            p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
            p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
            p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
        }
    }
    bool opaque = true;
    out->rgba4444.clear();
    out->rgba8.clear();
    // Recorded with the pixels, because the upload must name the layout these bytes were written
    // in, whatever the setting is by then.
    out->bgra = storesBgra();
    if (format == PixelFormat::RGBA4444) {
        out->rgba4444 = Rgba4444::pack(pixels.data(), width, height, premultiply);
        // Judged after packing, as the texture will be sampled: alpha 247 rounds to nibble 15 and
        // counts as opaque, 246 rounds to 14 and does not.
        for (size_t i = 0; i < count && opaque; ++i) opaque = (out->rgba4444[i] & 0xf) == 0xf;
        if (out->bgra) {
            // The pixels buffer is reused: the packed words hold all that is left of it.
            for (size_t i = 0; i < count; ++i) {
                unsigned char* p = &pixels[i * 4];
                // Expands to 8 bits a channel, but with the 4-bit values, so the picture matches
                // what the packed texture would show.
                Rgba4444::unpack(out->rgba4444[i], p);
                std::swap(p[0], p[2]);
            }
            out->rgba4444 = std::vector<uint16_t>();
            out->rgba8 = std::move(pixels);
        }
    } else {
        for (size_t i = 0; i < count && opaque; ++i) opaque = pixels[i * 4 + 3] == 255;
        if (out->bgra)
            for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
        out->rgba8 = std::move(pixels);
    }
    out->width = width;
    out->height = height;
    out->format = format;
    out->premultiplied = premultiply;
    out->opaque = opaque;
    return true;
}

bool Texture2D::initWithData(const unsigned char* rgba, int width, int height, PixelFormat format, bool premultiply) {
    Prepared prepared;
    return prepare(rgba, width, height, format, premultiply, &prepared) && initWithPrepared(prepared);
}

bool Texture2D::initWithPrepared(const Prepared& prepared) {
    const int width = prepared.width, height = prepared.height;
    const size_t count = static_cast<size_t>(width) * height;
    // The format alone does not tell which vector to read: RGBA4444 prepared for BGRA was expanded
    // into rgba8.
    const bool packed = prepared.format == PixelFormat::RGBA4444 && !prepared.bgra;
    // Checked before forget(), so a mismatched or empty Prepared leaves the present texture as it
    // was.
    if (width <= 0 || height <= 0 || (packed ? prepared.rgba4444.size() : prepared.rgba8.size() / 4) != count)
        return false;
    forget();
    glGenTextures(1, &name_);
    byName()[name_] = this;
    revision_ = ++g_lastRevision;
    GL::bindTexture2D(name_);
    // Image rows come top first; GL's first row is v = 0. Sprites map v = 0 to the image's top,
    // so the data goes up unflipped and texture coordinates do the flipping where needed.
    if (packed) {
        // Rows are tightly packed 16-bit texels: 3 of them take 6 bytes, which GL's default
        // alignment of 4 would read as 8. The setting outlasts this call, so both branches set
        // their own.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                     prepared.rgba4444.data());
    } else {
        // With EXT_texture_format_BGRA8888 the internal format must name the layout as well.
        const GLenum layout = prepared.bgra ? GL_BGRA_EXT : GL_RGBA;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout, GL_UNSIGNED_BYTE,
                     prepared.rgba8.data());
    }
    width_ = width;
    height_ = height;
    premultiplied_ = prepared.premultiplied;
    opaque_ = prepared.opaque;
    format_ = prepared.format;
    // ES 2.0 only completes non-power-of-two textures with clamping and no mipmaps.
    const bool pot = isPowerOfTwo(width) && isPowerOfTwo(height);
    // GL's default minifying filter needs mipmaps, and none are uploaded, so without this the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    linearFilters_ = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, pot ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // These fields mirror the GL state; the setters compare against them to skip calls that change
    // nothing.
    minFilter_ = magFilter_ = GL_LINEAR;
    wrapS_ = wrapT_ = pot ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    return true;
}

// Allocates storage without pixels, so the contents are undefined until something is drawn. It is
// marked as not opaque since what will be drawn is unknown, and it clamps whatever its size.
bool Texture2D::initAsTarget(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    forget();
    glGenTextures(1, &name_);
    byName()[name_] = this;
    revision_ = ++g_lastRevision;
    GL::bindTexture2D(name_);
    const GLenum layout = storesBgra() ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout, GL_UNSIGNED_BYTE, nullptr);
    width_ = width;
    height_ = height;
    premultiplied_ = true;
    opaque_ = false;
    format_ = PixelFormat::RGBA8888;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    linearFilters_ = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    minFilter_ = magFilter_ = GL_LINEAR;
    wrapS_ = wrapT_ = GL_CLAMP_TO_EDGE;
    return true;
}

void Texture2D::texelsChanged() { revision_ = ++g_lastRevision; }

namespace {
float g_contentScaleFactor = 1.f;
}

void Texture2D::setContentScaleFactor(float factor) {
    // Zero and negative factors are ignored, since getContentSize() divides by this: 200 pixels at
    // factor 2 measure 100.
    if (factor > 0.f) g_contentScaleFactor = factor;
}

Size Texture2D::getContentSize() const { return Size(width_ / g_contentScaleFactor, height_ / g_contentScaleFactor); }

void Texture2D::setTexParameters(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT) {
    if (!name_) return;
    // ES 2.0 leaves a non-power-of-two texture incomplete (it samples black) unless it clamps and
    // has no mipmaps, so such a texture clamps whatever is asked.
    if (!isPowerOfTwo(width_) || !isPowerOfTwo(height_)) {
        if (wrapS != GL_CLAMP_TO_EDGE || wrapT != GL_CLAMP_TO_EDGE)
            log("texture %dx%d is not a power of two: it clamps instead of repeating", width_, height_);
        wrapS = wrapT = GL_CLAMP_TO_EDGE;
        // Turns the mipmap filters into plain linear; magnification has no mipmap variants, so
        // magFilter stays as asked.
        if (minFilter != GL_NEAREST) minFilter = GL_LINEAR;
    }
    // Fills made from one pattern set it each time: the same sampling is no change.
    if (minFilter == minFilter_ && magFilter == magFilter_ && wrapS == wrapS_ && wrapT == wrapT_) return;
    // Stores the values after the adjustment above, so asking a 300x200 texture to repeat a second
    // time compares equal and returns early.
    minFilter_ = minFilter;
    magFilter_ = magFilter;
    wrapS_ = wrapS;
    wrapT_ = wrapT;
    GL::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    linearFilters_ = minFilter == GL_LINEAR && magFilter == GL_LINEAR;
    revision_ = ++g_lastRevision;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
}

// Changes the filters alone; the wrap modes stay as last set.
void Texture2D::setAntiAliasTexParameters() {
    if (!name_ || (minFilter_ == GL_LINEAR && magFilter_ == GL_LINEAR)) return;
    minFilter_ = magFilter_ = GL_LINEAR;
    GL::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    linearFilters_ = true;
    revision_ = ++g_lastRevision;
}

}  // namespace tern
