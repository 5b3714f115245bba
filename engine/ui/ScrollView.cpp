#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "actions/IntervalActions.h"
#include "core/Fingerprint.h"
#include "input/EventDispatcher.h"
#include "input/EventListenerTouchOneByOne.h"
#include "input/Touch.h"
#include "renderer/Renderer.h"
#include "scene/SceneContext.h"

namespace tern {

namespace {

// Marks the animated move, so a drag or a new offset can stop it without stopping the container's
// other actions.
constexpr int kOffsetActionTag = 0x5C011;
constexpr float kAnimatedOffsetDuration = 0.15f;

}  // namespace

ScrollView::ScrollView() = default;

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createAutoreleased<ScrollView>(&ScrollView::initWithViewSize, viewSize, container);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    setContainer(container ? container : Layer::create());
    return true;
}

ScrollView::~ScrollView() { TERN_SAFE_RELEASE(container_); }

void ScrollView::setContainer(Node* container) {
    if (container == container_) return;
    if (container_) {
        if (container_->getParent() == this) removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    if (!container_) return;
    // Must come before the detach below, as the former parent may hold the last reference.
    container_->retain();
    if (container_->getParent()) container_->removeFromParentAndCleanup(false);
    // The offset is the position of the content's lower-left corner.
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    addChild(container_);
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    setContentSize(size);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    // A move still running would go on overwriting the new position.
    container_->stopActionByTag(kOffsetActionTag);
    if (animated) {
        Action* move = MoveTo::create(kAnimatedOffsetDuration, offset);
        move->setTag(kOffsetActionTag);
        container_->runAction(move);
    } else {
        container_->setPosition(offset);
    }
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// The offset at which the content's top and right edges meet the view's. A view 400 high over
// content 1000 high at scale 1 gives -600; content only 300 high gives 100, which is above the
// maximum of 0.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size& content = container_->getContentSize();
    return Vec2(viewSize_.width - content.width * container_->getScaleX(),
                viewSize_.height - content.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return maxOffset_; }

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touch || touching_ || !isRunning() || !isVisibleInTree()) return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local)) return false;
    touching_ = true;
    dragging_ = false;
    trackedTouch_ = touch;
    lastTouch_ = local;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!touching_ || touch != trackedTouch_ || !container_) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    Vec2 delta = local - lastTouch_;
    // Updated even when the move is then dropped or clamped, so dragging back from a limit moves
    // the content at once.
    lastTouch_ = local;
    if (direction_ == Direction::VERTICAL) delta.x = 0;
    if (direction_ == Direction::HORIZONTAL) delta.y = 0;
    if (delta == Vec2()) return;
    dragging_ = true;
    container_->stopActionByTag(kOffsetActionTag);

    // Content smaller than the view cannot scroll: it stays with its top (or left) edge at
    // the view's, which is where a list normally starts.
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 pos = container_->getPosition() + delta;
    pos.x = lo.x > hi.x ? hi.x : std::clamp(pos.x, lo.x, hi.x);
    // std::clamp needs lo <= hi, so small content is handled apart: with lo 100 and hi 0 it sits
    // at 100. With lo -600, a drag to -630 stops at -600.
    pos.y = lo.y > hi.y ? lo.y : std::clamp(pos.y, lo.y, hi.y);
    // The clamp can shift the locked axis even with a zero delta, so that axis gets its old value
    // back.
    if (direction_ == Direction::VERTICAL) pos.x = container_->getPositionX();
    if (direction_ == Direction::HORIZONTAL) pos.y = container_->getPositionY();
    container_->setPosition(pos);
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (touch != trackedTouch_) return;
    touching_ = dragging_ = false;
    trackedTouch_ = nullptr;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

void ScrollView::onEnter() {
    Layer::onEnter();
    // Not swallowing: the menus in the content and the screen's own handler see every touch.
    listenToTouches(false);
}

void ScrollView::onExit() {
    // If touching_ stayed set after leaving mid-drag, onTouchBegan would refuse every later touch.
    touching_ = dragging_ = false;
    trackedTouch_ = nullptr;
    stopListeningToTouches();
    Layer::onExit();
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // The scissor box is worked out when the command runs, from the transform this very visit
    // computes, so a view that moves is clipped where it is drawn.
    beforeChildren_.init(globalZOrder_);
    beforeChildren_.func = [this] {
        scissorWasEnabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        if (scissorWasEnabled_) glGetIntegerv(GL_SCISSOR_BOX, savedScissor_);

        const Mat4& mv = getModelViewTransform();
        Vec2 a = mv.transformPoint(Vec2(0, 0)), b = mv.transformPoint(Vec2(viewSize_.width, viewSize_.height));
        // Drawable pixels: the shown area may sit inside bars, on a high-density display.
        a = getContext()->designToDrawable(a);
        b = getContext()->designToDrawable(b);
        int x0 = static_cast<int>(std::floor(std::min(a.x, b.x)));
        int y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
        int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
        int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
        if (scissorWasEnabled_) {
            // A view inside another clipped view shows only what both let through.
            x0 = std::max(x0, savedScissor_[0]);
            y0 = std::max(y0, savedScissor_[1]);
            x1 = std::min(x1, savedScissor_[0] + savedScissor_[2]);
            y1 = std::min(y1, savedScissor_[1] + savedScissor_[3]);
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    };
    beforeChildren_.setChangesState(true);
    renderer->addCommand(&beforeChildren_);

    Layer::visit(renderer, parentTransform, parentFlags);

    afterChildren_.init(globalZOrder_);
    afterChildren_.func = [this] {
        if (scissorWasEnabled_)
            glScissor(savedScissor_[0], savedScissor_[1], savedScissor_[2], savedScissor_[3]);
        else
            glDisable(GL_SCISSOR_TEST);
    };
    afterChildren_.setChangesState(true);
    // Both commands change what the children show only where the box lies; the transform is
    // this visit's by now.
    const Mat4& mv = getModelViewTransform();
    const Vec2 a = mv.transformPoint(Vec2(0, 0)), b = mv.transformPoint(Vec2(viewSize_.width, viewSize_.height));
    const Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    const uint64_t key =
        Fingerprint().add(box.origin.x).add(box.origin.y).add(box.size.width).add(box.size.height).value();
    beforeChildren_.setDamage(box, key);
    afterChildren_.setDamage(box, ~key);
    renderer->addCommand(&afterChildren_);
}

}  // namespace tern
