#include "ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "core/Array.h"
#include "core/Fingerprint.h"
#include "input/Event.h"
#include "input/EventDispatcher.h"
#include "input/EventListenerTouchOneByOne.h"
#include "input/Touch.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/Renderer.h"
#include "scene/SceneContext.h"
#include "ui/MenuItem.h"

namespace tern {

Menu::Menu() = default;

Menu::~Menu() { TERN_SAFE_RELEASE_NULL(focusedItem_); }

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    for (MenuItem* it = item; it; it = va_arg(args, MenuItem*)) items.push_back(it);
    va_end(args);
    return createWithItems(items);
}

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithArray(Array* items) {
    std::vector<MenuItem*> list;
    if (items)
        for (Ref* obj : *items)
            if (auto* item = dynamic_cast<MenuItem*>(obj)) list.push_back(item);
    return createWithItems(list);
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createAutoreleased<Menu>(&Menu::initWithItems, items);
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    // A layer already covers the visible area, anchored at its middle, placed by its corner.
    if (!Layer::init()) return false;
    setPosition(Vec2());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    int z = 0;
    for (MenuItem* item : items) {
        if (!item) continue;
        addChild(item, z);
        ++z;
    }
    selectedItem_ = nullptr;
    state_ = State::WAITING;
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    listenToTouches(true);
}

void Menu::onExit() {
    // A touch still held when the menu leaves the screen cannot end on it any more.
    resetTracking();
    stopListeningToTouches();
    Layer::onExit();
}

const Color4F Menu::FOCUS_COLOR(1.f, 0.92f, 0.35f, 0.95f);

bool Menu::focusShown() const {
    if (!keyNavigation_) return false;
    const SceneContext* context = getContext();
    const EventDispatcher* dispatcher = context ? context->getEventDispatcher() : nullptr;
    return dispatcher && dispatcher->isKeyNavigating();
}

std::vector<Menu::FocusQuad> Menu::focusRing(const MenuItem& item) {
    // The ring follows the button's own shape. Given an outline, it lies over the outline's
    // edge, inside the item's box; otherwise a square item is a round button and anything else
    // a pill with corners rounded by a quarter of its shorter side, and the ring stands off the
    // box by the margin. Either way it never crosses what lies next to the item.
    const float t = FOCUS_LINE;
    Rect r = item.rect();
    float m = FOCUS_MARGIN, outer = 0;
    if (item.hasFocusOutline()) {
        const Rect& o = item.getFocusOutline();
        const Vec2 origin = r.origin + Vec2(o.origin.x * item.getScaleX(), o.origin.y * item.getScaleY());
        r = Rect(origin.x, origin.y, o.size.width * item.getScaleX(), o.size.height * item.getScaleY());
        m = t / 2;
        outer = item.getFocusCorner() + m;
    } else {
        const float w = r.size.width, h = r.size.height;
        const bool round = std::fabs(w - h) <= 0.05f * std::max(w, h);
        outer = round ? std::max(w, h) / 2 + m : std::min(w, h) / 4 + m;
    }
    outer = std::min(outer, std::min(r.size.width, r.size.height) / 2 + m);
    const float inner = std::max(0.f, outer - t);
    // Centres of the four corner arcs (all four the same point for a round item).
    const float cx0 = r.getMinX() - m + outer, cx1 = r.getMaxX() + m - outer;
    const float cy0 = r.getMinY() - m + outer, cy1 = r.getMaxY() + m - outer;
    constexpr int kStepsPerCorner = 10;
    const float pi = std::acos(-1.f);
    std::vector<Vec2> outerPath, innerPath;
    for (int corner = 0; corner < 4; ++corner) {
        const float cx = corner == 0 || corner == 3 ? cx1 : cx0, cy = corner < 2 ? cy1 : cy0;
        for (int i = 0; i <= kStepsPerCorner; ++i) {
            const float a = (static_cast<float>(corner) + static_cast<float>(i) / kStepsPerCorner) * pi / 2;
            outerPath.emplace_back(cx + outer * std::cos(a), cy + outer * std::sin(a));
            innerPath.emplace_back(cx + inner * std::cos(a), cy + inner * std::sin(a));
        }
    }
    std::vector<FocusQuad> quads;
    for (size_t i = 0; i < outerPath.size(); ++i) {
        const size_t j = (i + 1) % outerPath.size();
        quads.push_back({innerPath[i], outerPath[i], outerPath[j], innerPath[j]});
    }
    return quads;
}

void Menu::setKeyNavigation(bool enabled, MenuItem* initial) {
    keyNavigation_ = enabled;
    setKeypadEnabled(enabled);
    if (!enabled) {
        setFocusedItem(nullptr);
        return;
    }
    if (!initial || initial->getParent() != this) {
        initial = nullptr;
        for (Node* child : children_) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (item && item->isVisible() && item->isEnabled()) {
                initial = item;
                break;
            }
        }
    }
    setFocusedItem(initial);
}

void Menu::setFocusedItem(MenuItem* item) {
    if (item && item->getParent() != this) return;
    if (item == focusedItem_) return;
    TERN_SAFE_RETAIN(item);
    TERN_SAFE_RELEASE(focusedItem_);
    focusedItem_ = item;
    if (item && focusCallback_) focusCallback_(item);
}

MenuItem* Menu::neighbour(MenuItem* from, int dx, int dy) const {
    if (!from) return nullptr;
    const Rect r = from->rect();
    const Vec2 centre(r.getMidX(), r.getMidY());
    MenuItem* best = nullptr;
    float bestScore = 0.f;
    for (Node* child : children_) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || item == from || !item->isVisible() || !item->isEnabled()) continue;
        const Rect other = item->rect();
        const Vec2 d = Vec2(other.getMidX(), other.getMidY()) - centre;
        // Along the asked direction, ahead of the item; sideways distance counts double, so
        // the item in the same row or column wins over a nearer one off it.
        const float along = dx != 0 ? d.x * static_cast<float>(dx) : d.y * static_cast<float>(dy);
        const float across = dx != 0 ? std::fabs(d.y) : std::fabs(d.x);
        if (along <= 0.5f) continue;
        const float score = along + 2.f * across;
        if (!best || score < bestScore) {
            best = item;
            bestScore = score;
        }
    }
    return best;
}

void Menu::onKeyPressed(KeyCode code, Event* event) {
    // A menu faded out to nothing (one still to appear) takes no keys.
    if (!keyNavigation_ || !enabled_ || !isRunning() || !isVisibleInTree() || getDisplayedOpacity() == 0) return;
    int dx = 0, dy = 0;
    switch (code) {
        case KeyCode::KEY_LEFT_ARROW:
            dx = -1;
            break;
        case KeyCode::KEY_RIGHT_ARROW:
            dx = 1;
            break;
        case KeyCode::KEY_UP_ARROW:
            dy = 1;
            break;
        case KeyCode::KEY_DOWN_ARROW:
            dy = -1;
            break;
        case KeyCode::KEY_ENTER:
        case KeyCode::KEY_SPACE: {
            MenuItem* item = focusedItem_;
            if (!item || item->getParent() != this || !item->isEnabled() || !item->isVisible()) return;
            if (event) event->stopPropagation();
            retain();
            item->retain();
            item->activate();
            item->release();
            release();
            return;
        }
        default:
            return;
    }
    if (event) event->stopPropagation();
    if (!focusedItem_ || focusedItem_->getParent() != this) {
        setKeyNavigation(true);
        return;
    }
    if (MenuItem* next = neighbour(focusedItem_, dx, dy)) {
        setFocusedItem(next);
    } else if (edgeCallback_) {
        // The call-back may move the focus elsewhere and this menu with it.
        retain();
        std::function<void(int, int)> edge = edgeCallback_;
        edge(dx, dy);
        release();
    }
}

void Menu::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Layer::visit(renderer, parentTransform, parentFlags);
    if (!isVisible() || !focusShown() || !focusedItem_ || focusedItem_->getParent() != this ||
        !focusedItem_->isVisible())
        return;
    // Queued after the items at the menu's own depth, so it draws over them.
    focusCommand_.init(getGlobalZOrder(), getModelViewTransform());
    focusCommand_.func = [this] {
        if (!focusedItem_) return;
        const Color4F c(FOCUS_COLOR.r, FOCUS_COLOR.g, FOCUS_COLOR.b,
                        FOCUS_COLOR.a * static_cast<float>(getDisplayedOpacity()) / 255.f);
        for (const FocusQuad& q : focusRing(*focusedItem_)) DrawPrimitives::drawSolidPoly(q.data(), 4, c);
    };
    {
        const Rect r = focusedItem_->rect();
        const float m = FOCUS_MARGIN;
        const Rect frame(r.getMinX() - m, r.getMinY() - m, r.size.width + 2 * m, r.size.height + 2 * m);
        focusCommand_.setDamage(frame, Fingerprint()
                                           .add(frame.origin.x)
                                           .add(frame.origin.y)
                                           .add(frame.size.width)
                                           .add(frame.size.height)
                                           .add(getDisplayedOpacity())
                                           .value());
    }
    renderer->addCommand(&focusCommand_);
}

void Menu::setSelectedItem(MenuItem* item) {
    if (item == selectedItem_) return;
    MenuItem* old = selectedItem_;
    selectedItem_ = item;
    if (item) {
        item->retain();
        item->selected();
    }
    if (old) {
        old->unselected();
        old->release();
    }
}

void Menu::resetTracking() {
    setSelectedItem(nullptr);
    state_ = State::WAITING;
    TERN_SAFE_RELEASE_NULL(trackedTouch_);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    // Top-most first: the reverse of drawing order.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touch) return false;
    if (state_ == State::TRACKING_TOUCH) {
        // The same touch handed on by another handler after the menu saw it itself.
        if (touch == trackedTouch_) return false;
        if (!flexible_) return false;
        // Flexible mode: the previous touch's end was never handed over; drop it.
        resetTracking();
    }
    if (!enabled_ || !isRunning() || !isVisibleInTree()) return false;

    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    setSelectedItem(item);
    state_ = State::TRACKING_TOUCH;
    trackedTouch_ = touch;
    trackedTouch_->retain();
    // In flexible mode the handlers below must see the touch too.
    return !flexible_;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (state_ != State::TRACKING_TOUCH || touch != trackedTouch_) return;
    setSelectedItem(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (state_ != State::TRACKING_TOUCH) return;
    if (!flexible_ && touch != trackedTouch_) return;
    MenuItem* item = selectedItem_;
    // A claimed touch activates only where it ends; a flexible menu was told by another handler
    // that the touch was a tap, so it activates whatever it selected at the start. An item
    // taken out of the menu meanwhile is not activated.
    if (item && (item->getParent() != this || (!flexible_ && itemForTouch(touch) != item))) item = nullptr;
    // The call-back may take the menu off the screen; both stay alive until it returns.
    retain();
    TERN_SAFE_RETAIN(item);
    resetTracking();
    if (item) {
        item->activate();
        item->release();
    }
    release();
}

void Menu::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (state_ != State::TRACKING_TOUCH) return;
    if (!flexible_ && touch != trackedTouch_) return;
    resetTracking();
}

}  // namespace tern
