// Draws all of its sprite children of one texture in one draw call.
#pragma once
#include <string>
#include <vector>

#include "renderer/QuadCommand.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace tern {

class Texture2D;

class SpriteBatchNode : public Node {
public:
    /// Null (with one log line) when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& imageFile, size_t capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = 29);
    bool initWithTexture(Texture2D* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return texture_; }
    /// Takes sprites of the batch's texture (or of none); anything else is refused with one log line.
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    SpriteBatchNode();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Texture2D* texture_ = nullptr;
    BlendFunc blendFunc_;
    std::vector<Quad> quads_;
    QuadCommand command_;
};

}  // namespace tern
