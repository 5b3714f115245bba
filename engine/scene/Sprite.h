// A textured quad: from an image file, a texture, or a named frame of a sheet.
#pragma once
#include <string>

#include "renderer/QuadCommand.h"
#include "scene/Node.h"

namespace tern {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    /// Null (with one log line) when the image cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// Null (with one log line) when no frame of that name is loaded.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    /// rect in texture pixels, origin top left.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    void setSpriteFrame(SpriteFrame* frame);
    /// Shows another frame by name; an unknown name is one log line and nothing changes.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return spriteFrame_; }
    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// The quad in world coordinates as last drawn.
    const Quad& getQuad() const { return quad_; }
    /// Set by a batch node that draws this sprite itself.
    void setBatchNode(SpriteBatchNode* batch) { batchNode_ = batch; }
    SpriteBatchNode* getBatchNode() const { return batchNode_; }
    /// Fills quad_ from the transform; used by draw and by the batch node.
    void updateQuad(const Mat4& transform);

protected:
    Sprite();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Texture2D* texture_ = nullptr;
    SpriteFrame* spriteFrame_ = nullptr;
    SpriteBatchNode* batchNode_ = nullptr;
    Rect textureRect_;
    bool rectRotated_ = false;
    BlendFunc blendFunc_;
    Quad quad_{};
    QuadCommand quadCommand_;
};

}  // namespace tern
