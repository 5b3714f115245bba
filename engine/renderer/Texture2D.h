// A GL texture made from an image: alpha premultiplied at load, reduced to the default pixel
// format (RGBA4444 when the application asks for it: flat colour rounded, gradients diffused).
// Where the GL takes BGRA8888 textures, every texture goes up as 32-bit BGRA instead, 4444
// colours expanded exactly as the GPU would read them, so the picture is the same. A software
// rasteriser then fetches texels without unpacking four-bit channels (on Mesa's llvmpipe, one
// core, a screen of texture fills 0.6 ms faster), and BGRA is the layout its fast paths take.
#pragma once
#include <cstdint>
#include <vector>

#include <GLES2/gl2.h>

#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

class Image;

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGBA4444 };
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    /// Texels per design unit, for content sizes; whoever owns the view sets it.
    static void setContentScaleFactor(float factor);
    /// Whether textures go up as 32-bit BGRA; the renderer sets it once GL exists, from the
    /// context's extensions. Read by prepare(), so it may be read on any thread.
    static void setStoresBgra(bool bgra);
    static bool storesBgra();

    Texture2D();
    ~Texture2D() override;
    bool initWithImage(Image* image);
    bool initWithImage(Image* image, PixelFormat format);
    /// Straight-alpha RGBA8 data, top row first.
    bool initWithData(const unsigned char* rgba, int width, int height, PixelFormat format, bool premultiply);

    /// Texels ready to go up: what initWithData does before it touches GL.
    struct Prepared {
        std::vector<unsigned char> rgba8;  // RGBA8888, or BGRA8888 when `bgra`
        std::vector<uint16_t> rgba4444;    // or packed RGBA4444
        bool bgra = false;
        int width = 0, height = 0;
        PixelFormat format = PixelFormat::RGBA8888;
        bool premultiplied = false;
        bool opaque = false;
    };
    /// Premultiplies and packs without GL, so it may run on any thread.
    static bool prepare(const unsigned char* rgba, int width, int height, PixelFormat format, bool premultiply,
                        Prepared* out);
    bool initWithPrepared(const Prepared& prepared);
    /// Texels of undefined content, 8 bits a channel, for drawing into through a framebuffer
    /// (in the layout other textures take, BGRA where the GL stores them so).
    bool initAsTarget(int width, int height);
    /// Something was drawn into the texels: the texture has a new revision.
    void texelsChanged();

    GLuint getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// In points: pixels divided by the content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// Every pixel as stored has full alpha (read from the pixels at load).
    bool isOpaque() const { return opaque_; }
    PixelFormat getPixelFormat() const { return format_; }
    void setTexParameters(GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    void setAntiAliasTexParameters();
    /// Both filters are GL_LINEAR (as a texture starts).
    bool filtersLinear() const { return linearFilters_; }

    /// The live texture with this GL name, or null: for the renderer, which gets names only.
    static const Texture2D* forName(GLuint name);
    /// Changes whenever the texels or the sampling of a texture do; no two textures share one.
    /// What a draw's pixels depend on besides its vertices (0 for a name no texture has).
    uint64_t getRevision() const { return revision_; }
    static uint64_t revisionOfName(GLuint name);

private:
    void forget();
    GLuint name_ = 0;
    int width_ = 0, height_ = 0;
    bool premultiplied_ = false;
    bool opaque_ = false;
    bool linearFilters_ = true;
    // The sampling as last set, so that setting it again changes nothing, the revision included.
    GLint minFilter_ = GL_LINEAR, magFilter_ = GL_LINEAR, wrapS_ = GL_CLAMP_TO_EDGE, wrapT_ = GL_CLAMP_TO_EDGE;
    uint64_t revision_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
};

}  // namespace tern
