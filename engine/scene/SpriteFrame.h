// A named rectangle of a texture: one picture of a sprite sheet.
#pragma once
#include "core/Ref.h"
#include "core/Types.h"

namespace tern {

class Texture2D;

class SpriteFrame : public Ref {
public:
    /// rect in texture pixels, origin at the image's top left (as sheets list them).
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false,
                                          const Vec2& offset = Vec2(), const Size& originalSize = Size());
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace tern
