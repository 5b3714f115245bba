/*
 * Holds the scene tree: a parent retains its children in drawing order and passes transforms,
 * colour, opacity, lifecycle calls and drawing down to them. Geometry changes are gathered into a
 * matrix when it is next asked for, while colour and opacity go down the tree at once. A node is
 * running between onEnter and onExit; what is scheduled on it outside that span stays paused until
 * it enters. In a frame, visit() multiplies the matrices on the way down and hands each result to
 * draw(). Timers, actions and listeners live in the scene context under the node's pointer, so
 * cleanup() clears them there.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "core/Log.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/Renderer.h"
#include "scene/SceneContext.h"
#include "scene/Scheduler.h"

namespace tern {

namespace {

// Arrival order is global so that a child moved between parents, or re-ordered, always
// counts as the newest arrival at its z.
unsigned long nextArrival = 0;

// Compares z alone, so upper_bound lands past equal siblings: a new child of z 0 among -1, 0, 0, 5
// goes in at index 3.
bool drawsBefore(const Node* a, const Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); }

// Children may add or remove siblings from their enter and exit handlers; walk a retained
// copy so that the loop neither skips nor touches freed nodes.
template <class F>
void forEachChildSafely(const std::vector<Node*>& children, F&& f) {
    // A sibling removed during the walk is still passed to f, so the enter and exit callers test
    // parent_ first. One added during the walk is not in the copy.
    std::vector<Node*> copy(children);
    for (Node* child : copy) child->retain();
    for (Node* child : copy) f(child);
    for (Node* child : copy) child->release();
}

}  // namespace

// The context is taken once, here, and used without a test from then on, the destructor included:
// it must be installed before the first node is made and outlive the last.
Node::Node() : context_(SceneContext::installed()) {
    if (!context_) assertReport("a node was made before the loop that runs it installed its scene context");
}

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    // A child that someone else retains outlives this node, so its parent_ is cleared before the
    // tree's reference goes. Children get no exit or cleanup calls from here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    context_->getScheduler()->unscheduleAllForTarget(this);
    context_->getEventDispatcher()->removeEventListenersForTarget(this);
    TERN_SAFE_RELEASE(glProgram_);
}

// --- tree ----------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

// A refused child is not retained and stays as it was. An accepted one is in the list, with its
// parent set, before its enter handlers run, so they can already look up the tree.
void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        assertReport("addChild: the child is null");
        return;
    }
    if (child->parent_) {
        assertReport("addChild: the child already has a parent");
        return;
    }
    // A root has no parent, so it would pass the test above.
    if (child == this) {
        assertReport("addChild: a node cannot be its own child");
        return;
    }
    insertChild(child, localZOrder);
    // Under a running node the child gets both enter calls now; under a stopped one it waits for
    // the node's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
    if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the child is added, so that its onEnter can be found by tag. A child that has a
    // parent keeps its old tag, since the call below refuses it.
    if (child && !child->parent_) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && !child->parent_) child->name_ = name;
    addChild(child, localZOrder);
}

// The reference taken here belongs to the tree; removeChild, removeAllChildrenWithCleanup or the
// destructor gives it back.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++nextArrival;
    // Kept sorted at all times: the newest arrival goes after every sibling of the same z.
    auto it = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(it, child);
}

// Looks at direct children only. Where several share a tag, the first in drawing order is
// returned: lowest z, then earliest arrival.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // An empty name finds nothing, not even a child whose own name is empty.
    if (name.empty()) return nullptr;
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Keep the child alive until it is fully detached: onExit may drop references to it.
    child->retain();
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The handlers may have changed the list, which makes the first iterator stale, so the child
    // is looked up again. If a handler has already removed it, the tree's reference went then and
    // must not be released twice.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The list is emptied before any handler runs: a handler that removes a sibling finds nothing
    // to remove, and a child that one adds stays. parent_ still points here during the exit and
    // cleanup calls.
    children.swap(children_);
    for (Node* child : children) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    // Released only after the last child has left, so that a handler can still reach its siblings.
    for (Node* child : children) child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Taken out before its z changes, because upper_bound needs the rest in order. The same z
    // still moves it: A, B, C at 0 become B, C, A when A is reordered to 0. The child neither
    // exits nor enters.
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++nextArrival;
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
}

void Node::sortAllChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderChildDirty_ = false;
}

// Goes through the parent to keep its list sorted. Without one the value is just stored, and
// addChild without a z uses it later.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

// --- geometry ------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    setDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    setDirty();
}

// visit() turns back at an invisible node, so a walk from the root has no need of this. BakedLayer
// visits its members outside that walk and asks it about their parents.
bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->visible_) return false;
    return true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    setDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    setDirty();
}

void Node::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    setDirty();
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    setDirty();
}

void Node::setScaleX(float sx) {
    scaleX_ = sx;
    setDirty();
}

void Node::setScaleY(float sy) {
    scaleY_ = sy;
    setDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    setDirty();
}

// --- colour and opacity --------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    // A parent that does not cascade counts as 255, which leaves the node's own opacity unchanged.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Multiplied as int before dividing, so 255 * 255 does not overflow, and rounded down: 200
    // under a parent at 128 gives 100. The own value is kept apart, so repeated updates do not
    // darken it further.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = Color3B(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                              static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                              static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    // Switching off passes 255, which gives the children back their own opacity; this node's
    // displayed value does not change.
    uint8_t passed = enabled ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    Color3B passed = enabled ? displayedColor_ : Color3B::WHITE;
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

// --- transforms ----------------------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const {
    // The reference is to the cached matrix, which a later rebuild overwrites; copy it to keep it.
    if (!transformDirty_) return transform_;
    // translate(position) * rotate(clockwise) * scale * translate(-anchor), written out.
    float radians = rotation_ * std::numbers::pi_v<float> / 180.f;
    float c = std::cos(radians), s = std::sin(radians);
    Vec2 anchor = getAnchorPointInPoints();
    // With the anchor ignored, an unrotated node at scale 1 has its lower left corner at
    // position_, yet still turns and scales about its anchor.
    Vec2 position = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
    Mat4 m;
    m.m[0] = c * scaleX_;
    m.m[1] = -s * scaleX_;
    m.m[4] = s * scaleY_;
    m.m[5] = c * scaleY_;
    // Puts the anchor point on the position. At x 300, width 200, anchor 0.5 and scale 2, this is
    // 300 - 2 * 100 = 100, so the node spans 100 to 500 around 300.
    m.m[12] = position.x - (m.m[0] * anchor.x + m.m[4] * anchor.y);
    m.m[13] = position.y - (m.m[1] * anchor.x + m.m[5] * anchor.y);
    transform_ = m;
    transformDirty_ = false;
    return transform_;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    // Ancestors multiply from the left, so a point goes through its own node's matrix first. This
    // uses the properties as they are now, where modelViewTransform_ holds those of the last
    // visit.
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    const Mat4& m = getNodeToParentTransform();
    // In the parent's space, from the content size alone. All four corners count, since a turn may
    // make any of them outermost: 100 x 50 turned by 90 degrees about its corner at the origin
    // gives x 0, y -100, width 50, height 100.
    Vec2 corners[4] = {m.transformPoint(Vec2(0, 0)), m.transformPoint(Vec2(contentSize_.width, 0)),
                       m.transformPoint(Vec2(0, contentSize_.height)),
                       m.transformPoint(Vec2(contentSize_.width, contentSize_.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- lifecycle -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so that a child added by a handler enters through
    // addChild. The running_ test below then skips a sibling that was removed and added back,
    // which has entered already.
    running_ = true;
    context_->getScheduler()->resumeTarget(this);
    context_->getActionManager()->resumeTarget(this);
    forEachChildSafely(children_, [this](Node* child) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSafely(children_, [this](Node* child) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(children_, [this](Node* child) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    // Timers and actions are held, not dropped, so a node removed without cleanup carries on with
    // them when it enters again.
    context_->getScheduler()->pauseTarget(this);
    context_->getActionManager()->pauseTarget(this);
    running_ = false;
    forEachChildSafely(children_, [this](Node* child) {
        if (child->parent_ == this && child->running_) child->onExit();
    });
}

void Node::cleanup() {
    context_->getActionManager()->removeAllActionsFromTarget(this);
    context_->getScheduler()->unscheduleAllForTarget(this);
    context_->getEventDispatcher()->removeEventListenersForTarget(this);
    forEachChildSafely(children_, [](Node* child) { child->cleanup(); });
}

// --- drawing -------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Leaves out the whole subtree, since another renderer draws it. Reference drawing ignores
    // this and draws the node where it sits.
    if (drawnOnlyBy_ && renderer != drawnOnlyBy_ && !renderer->isReferenceDrawing()) return;
    modelViewTransform_ = parentTransform * getNodeToParentTransform();
    if (reorderChildDirty_) sortAllChildren();
    size_t i = 0;
    // Needs the list sorted by z: with children at -2, -1, 0 and 3, the first two are drawn behind
    // this node and the others over it, starting from the index where this loop stopped.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, modelViewTransform_, parentFlags);
    draw(renderer, modelViewTransform_, parentFlags);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, modelViewTransform_, parentFlags);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::setGLProgram(GLProgram* program) {
    if (program == glProgram_) return;
    TERN_SAFE_RETAIN(program);
    TERN_SAFE_RELEASE(glProgram_);
    glProgram_ = program;
}

// --- scheduling ----------------------------------------------------------------------------

void Node::pauseTree() {
    // running_ is left alone, so a child added to a held tree still enters and runs.
    context_->getScheduler()->pauseTarget(this);
    context_->getActionManager()->pauseTarget(this);
    for (Node* child : children_) child->pauseTree();
}

void Node::resumeTree() {
    // A node that is not on the screen stays held; entering it resumes it.
    if (running_) {
        context_->getScheduler()->resumeTarget(this);
        context_->getActionManager()->resumeTarget(this);
    }
    for (Node* child : children_) child->resumeTree();
}

void Node::scheduleUpdate() {
    Scheduler* scheduler = context_->getScheduler();
    scheduler->scheduleUpdate(this, 0);
    // onEnter resumes the target, so a node scheduled before it is on the screen starts when it
    // enters.
    if (!running_) scheduler->pauseTarget(this);
}

void Node::unscheduleUpdate() { context_->getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Scheduler* scheduler = context_->getScheduler();
    scheduler->schedule(std::move(callback), this, interval, -1, 0.f, key);
    if (!running_) scheduler->pauseTarget(this);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Scheduler* scheduler = context_->getScheduler();
    // The wait goes in as the delay and the interval is 0, the other way round from schedule().
    scheduler->schedule(std::move(callback), this, 0.f, 0, delay, key);
    if (!running_) scheduler->pauseTarget(this);
}

void Node::unschedule(const std::string& key) { context_->getScheduler()->unschedule(this, key); }

void Node::unscheduleAllCallbacks() { context_->getScheduler()->unscheduleAllForTarget(this); }

// --- actions -------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Added paused when the node is not running; onEnter starts it.
    context_->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { context_->getActionManager()->removeAllActionsFromTarget(this); }

// The node is not passed on, unlike in the calls by tag, so nothing here checks that the action
// runs on this node.
void Node::stopAction(Action* action) { context_->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { context_->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return context_->getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return context_->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

}  // namespace tern
