#include "ui/Menu.h"

#include <cstdarg>

#include "base/Director.h"
#include "core/Array.h"
#include "input/EventDispatcher.h"
#include "input/EventListenerTouchOneByOne.h"
#include "input/Touch.h"
#include "ui/MenuItem.h"

namespace tern {

Menu::Menu() = default;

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
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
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

namespace {

bool visibleChain(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touch) return false;
    if (state_ == State::TRACKING_TOUCH) {
        // The same touch handed on by another handler after the menu saw it itself.
        if (touch == trackedTouch_) return false;
        if (!flexible_) return false;
        // Flexible mode: the previous touch's end was never handed over; drop it.
        resetTracking();
    }
    if (!enabled_ || !isRunning() || !visibleChain(this)) return false;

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
