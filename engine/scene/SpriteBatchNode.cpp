#include "scene/SpriteBatchNode.h"

#include "base/Director.h"
#include "core/Log.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tern {

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() { TERN_SAFE_RELEASE(texture_); }

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, size_t capacity) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imageFile);
    if (!texture) return nullptr;
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    auto* batch = new SpriteBatchNode();
    if (batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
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

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("a sprite batch holds sprites only");
        return;
    }
    if (sprite->getTexture() && sprite->getTexture()->getName() != texture_->getName())
        log("a sprite batch holds sprites of its own texture only");
    sprite->setBatchNode(this);
    Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
    if (child && child->getParent() == this) child->setName(name);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

namespace {

void collect(Node* node, const Mat4& parentTransform, std::vector<Quad>& quads) {
    if (!node->isVisible()) return;
    const Mat4 transform = parentTransform * node->getNodeToParentTransform();
    if (node->getChildrenCount()) node->sortAllChildren();
    for (Node* child : node->getChildren())
        if (child->getLocalZOrder() < 0) collect(child, transform, quads);
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        sprite->updateQuad(transform);
        quads.push_back(sprite->getQuad());
    }
    for (Node* child : node->getChildren())
        if (child->getLocalZOrder() >= 0) collect(child, transform, quads);
}

}  // namespace

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    modelViewTransform_ = parentTransform * getNodeToParentTransform();
    draw(renderer, modelViewTransform_, parentFlags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    quads_.clear();
    sortAllChildren();
    for (Node* child : children_) collect(child, transform, quads_);
    if (quads_.empty() || !glProgram_) return;
    command_.init(globalZOrder_, texture_->getName(), glProgram_, blendFunc_, quads_.data(), quads_.size());
    renderer->addCommand(&command_);
}

}  // namespace tern
