/*
 * Describes one picture in a texture and keeps that texture alive for as long as the frame exists.
 */
#include "scene/SpriteFrame.h"

#include "renderer/Texture2D.h"

namespace tern {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) return false;
    // Balanced by the destructor; a failed init leaves texture_ null, so nothing is released.
    texture->retain();
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // Without a usable original size the picture counts as untrimmed.
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() { TERN_SAFE_RELEASE(texture_); }

}  // namespace tern
