#include "scene/SpriteBatchNode.h"

#include "core/Log.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/SceneContext.h"

namespace tern {

namespace {

// Sprites keep a plain pointer to their batch; it must not outlive their membership.
void releaseMembers(SpriteBatchNode* batch, const std::vector<Node*>& children) {
    for (Node* child : children)
        if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getBatchNode() == batch)
            sprite->setBatchNode(nullptr);
}

}  // namespace

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    releaseMembers(this, children_);
    TERN_SAFE_RELEASE(texture_);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, size_t capacity) {
    // The cache reports a missing or unreadable image itself.
    Texture2D* texture = SceneContext::installed()->getTextureCache()->addImage(imageFile);
    if (!texture) return nullptr;
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    return createAutoreleased<SpriteBatchNode>(&SpriteBatchNode::initWithTexture, texture, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture || !Node::init()) return false;
    texture->retain();
    texture_ = texture;
    blendFunc_ = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    quads_.reserve(capacity);
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

// Every other addChild lands here, so this is the one place that checks and adopts the child.
void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (child && !sprite) {
        log("a sprite batch holds sprites only");
        return;
    }
    // Such a sprite is still kept, but draws itself with its own texture.
    if (sprite && sprite->getTexture() && sprite->getTexture() != texture_)
        log("a sprite batch holds sprites of its own texture only");
    const bool free = sprite && !sprite->getParent();
    Node::addChild(child, localZOrder);
    if (free && sprite->getParent() == this) sprite->setBatchNode(this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) { Node::addChild(child, localZOrder, tag); }

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getParent() == this && sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    releaseMembers(this, children_);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    modelViewTransform_ = parentTransform * getNodeToParentTransform();
    if (reorderChildDirty_) sortAllChildren();
    // Visiting refreshes each member's quad (members queue nothing themselves); anything else
    // below the batch draws as usual. The batch's one command comes last, above all of it.
    for (Node* child : children_) child->visit(renderer, modelViewTransform_, parentFlags);
    draw(renderer, modelViewTransform_, parentFlags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4&, uint32_t) {
    quads_.clear();
    for (Node* child : children_) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite || !sprite->isVisible() || sprite->getBatchNode() != this || sprite->getTexture() != texture_)
            continue;
        const Rect& rect = sprite->getTextureRect();
        if (rect.size.width <= 0 || rect.size.height <= 0) continue;
        quads_.push_back(sprite->getQuad());
    }
    if (quads_.empty() || !glProgram_) return;
    command_.init(globalZOrder_, texture_->getName(), glProgram_, blendFunc_, quads_.data(), quads_.size());
    renderer->addCommand(&command_);
}

}  // namespace tern
