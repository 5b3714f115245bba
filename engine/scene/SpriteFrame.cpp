#include "scene/SpriteFrame.h"

#include "renderer/Texture2D.h"

namespace tern {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (frame->init(texture, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) return false;
    texture->retain();
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() { TERN_SAFE_RELEASE(texture_); }

}  // namespace tern
