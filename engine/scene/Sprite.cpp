/*
 * Turns a texture, a rectangle in it and a node transform into one quad with colour and texture
 * coordinates. The create functions lead to an init function that picks the texture and rectangle;
 * the setters keep content size and blending in step with them. In a frame, draw() rebuilds the
 * quad and then either leaves it for the batch node to copy or queues the sprite's own command.
 * Rectangles are in texture pixels, while content size and quad positions are in design units, so
 * pixel sizes are divided by the content scale factor.
 */
#include "scene/Sprite.h"

#include "core/Log.h"
#include "core/LogOnce.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/SceneContext.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"

namespace tern {

Sprite::Sprite() = default;

// The batch node is not owned, so only the texture and frame are released.
Sprite::~Sprite() {
    TERN_SAFE_RELEASE(texture_);
    TERN_SAFE_RELEASE(spriteFrame_);
}

Sprite* Sprite::create(const std::string& filename) {
    return createAutoreleased<Sprite>(&Sprite::initWithFile, filename);
}

// A null texture makes an empty sprite: it draws nothing but takes part in the scene like any other.
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // The size stays in pixels because setTextureRect does the scaling.
    const Rect rect =
        texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()))
                : Rect();
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createAutoreleased<Sprite>(&Sprite::initWithTexture, texture, rect);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        logOnce("no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // This is the default for a sprite without a texture. The init functions run init() before
    // setTexture(), which then corrects it for straight-alpha images; the other order would undo
    // that choice.
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = getContext()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                         static_cast<float>(texture->getPixelsHigh())));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // A null frame fails here, unlike a null texture in initWithTexture, which gives an empty
    // sprite.
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    TERN_SAFE_RETAIN(texture);
    TERN_SAFE_RELEASE(texture_);
    texture_ = texture;
    // Blending follows the texture, so a custom setBlendFunc is lost when a different texture is
    // set; setting the same one returns early and keeps it.
    blendFunc_ = (texture_ && !texture_->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                                  : BlendFunc::ALPHA_PREMULTIPLIED;
}

// At a scale factor of 2, a 100 by 60 pixel rect gives a content size of 50 by 30. The old sprite
// frame is kept, and updateQuad compares rectangles to tell whether its trim offset still applies.
void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    rectRotated_ = false;
    const float s = getContext()->getContentScaleFactor();
    setContentSize(Size(rect.size.width / s, rect.size.height / s));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Retaining first matters when the same frame is set again: releasing first could destroy it
    // if this sprite held the last reference.
    TERN_SAFE_RETAIN(frame);
    TERN_SAFE_RELEASE(spriteFrame_);
    spriteFrame_ = frame;
    setTexture(frame->getTexture());
    textureRect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    // A trimmed frame keeps the size of the picture it was cut from.
    const float s = getContext()->getContentScaleFactor();
    const Size& original = frame->getOriginalSize();
    setContentSize(Size(original.width / s, original.height / s));
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        logOnce("no sprite frame named %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// These four only forward to Node; the displayed colour and opacity reach the vertices when
// updateQuad next reads them.
void Sprite::setOpacity(uint8_t opacity) { Node::setOpacity(opacity); }
void Sprite::setColor(const Color3B& color) { Node::setColor(color); }
void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) { Node::updateDisplayedOpacity(parentOpacity); }
void Sprite::updateDisplayedColor(const Color3B& parentColor) { Node::updateDisplayedColor(parentColor); }

void Sprite::updateQuad(const Mat4& transform) {
    const float s = getContext()->getContentScaleFactor();
    const float w = textureRect_.size.width / s;
    const float h = textureRect_.size.height / s;
    // A trimmed frame's picture sits off the centre of its content box by the sheet's offset (y up).
    Vec2 o;
    // For example, at scale 1 a 60 by 40 picture cut from a 100 by 80 original with offset (5,
    // -10) starts at x = 20 + 5 = 25 and y = 20 - 10 = 10. After setTextureRect picks another area
    // the offset is left out.
    if (spriteFrame_ && spriteFrame_->getRect() == textureRect_) {
        o.x = (contentSize_.width - w) / 2 + spriteFrame_->getOffset().x / s;
        o.y = (contentSize_.height - h) / 2 + spriteFrame_->getOffset().y / s;
    }
    const Vec2 bl = transform.transformPoint(o);
    const Vec2 br = transform.transformPoint(Vec2(o.x + w, o.y));
    const Vec2 tl = transform.transformPoint(Vec2(o.x, o.y + h));
    const Vec2 tr = transform.transformPoint(Vec2(o.x + w, o.y + h));

    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (texture_) {
        const float tw = static_cast<float>(texture_->getPixelsWide());
        const float th = static_cast<float>(texture_->getPixelsHigh());
        // The rect gives the picture's upright size, so a turned one covers the swapped area in
        // the sheet. A 30 by 50 frame at (10, 20) in a 100 by 100 texture spans u 0.1 to 0.6 and v
        // 0.2 to 0.5.
        const float rw = rectRotated_ ? textureRect_.size.height : textureRect_.size.width;
        const float rh = rectRotated_ ? textureRect_.size.width : textureRect_.size.height;
        u0 = textureRect_.origin.x / tw;
        u1 = (textureRect_.origin.x + rw) / tw;
        v0 = textureRect_.origin.y / th;  // the image's top row
        v1 = (textureRect_.origin.y + rh) / th;
    }

    const uint8_t a = getDisplayedOpacity();
    const Color3B& c = getDisplayedColor();
    const bool pre = !texture_ || texture_->hasPremultipliedAlpha();
    // Premultiplied textures need the tint scaled by opacity too. Adding 127 rounds to nearest:
    // 150 at opacity 200 is 30127 / 255 = 118, where plain division gives 117. Straight-alpha
    // colours pass unchanged.
    auto ch = [a, pre](uint8_t v) { return pre ? static_cast<uint8_t>((v * a + 127) / 255) : v; };
    const uint8_t r = ch(c.r), g = ch(c.g), b = ch(c.b);

    auto set = [&](QuadVertex& vert, const Vec2& p, float u, float v) {
        vert = QuadVertex{p.x, p.y, r, g, b, a, u, v};
    };
    // Image rows run down while y runs up, so an upright picture's top corners take v0. A turned
    // picture has its top edge along the right side of its area, so its top corners take u1.
    if (rectRotated_) {
        // A frame stored turned a quarter clockwise in the sheet.
        set(quad_.bl, bl, u0, v0);
        set(quad_.br, br, u0, v1);
        set(quad_.tl, tl, u1, v0);
        set(quad_.tr, tr, u1, v1);
    } else {
        set(quad_.bl, bl, u0, v1);
        set(quad_.br, br, u1, v1);
        set(quad_.tl, tl, u0, v0);
        set(quad_.tr, tr, u1, v0);
    }
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!texture_ || textureRect_.size.width <= 0 || textureRect_.size.height <= 0) return;
    // This comes before the batch test because the batch copies the quad after visiting its
    // children.
    updateQuad(transform);
    // The batch collects this quad and draws it with its siblings; a sprite that has since taken
    // another texture draws itself rather than show the wrong picture.
    if (batchNode_ && static_cast<Node*>(batchNode_) == parent_ && batchNode_->getTexture() == texture_) return;
    if (!glProgram_) return;
    // The command is given the address of quad_ and is itself queued by address, so both are
    // members that outlive this call.
    quadCommand_.init(globalZOrder_, texture_->getName(), glProgram_, blendFunc_, &quad_, 1);
    // All four corners share one alpha, so checking one is enough.
    quadCommand_.setOpaque(texture_->isOpaque() && quad_.bl.a == 255 && blendFunc_.replacesWhenOpaque());
    renderer->addCommand(&quadCommand_);
}

}  // namespace tern
