/*
 * Connects a node to the event dispatcher through a touch listener and a keyboard listener, both
 * made on demand. Their callbacks forward to the layer's own handlers, which here do nothing and
 * decline touches. The layer keeps a reference to each listener, so one that the dispatcher has
 * dropped can be registered again instead of being rebuilt.
 */
#include "scene/Layer.h"

#include "input/EventDispatcher.h"
#include "input/EventListenerKeyboard.h"
#include "input/EventListenerTouchOneByOne.h"
#include "scene/SceneContext.h"

namespace tern {

Layer::Layer() = default;

// The callbacks hold a bare pointer to this layer, so both listeners must leave the dispatcher
// before it is gone.
Layer::~Layer() {
    if (keyboardListener_) {
        getContext()->getEventDispatcher()->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
    stopListeningToTouches();
}

// The swallow setting is applied when the listener is made; while one exists, a further call does
// not change it.
void Layer::listenToTouches(bool swallow) {
    EventDispatcher* dispatcher = getContext()->getEventDispatcher();
    if (touchListener_) {
        // Put back when something (a test reset) dropped it.
        if (!touchListener_->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
        return;
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    // This reference keeps touchListener_ valid for the isRegistered() test above;
    // stopListeningToTouches() gives it back.
    touchListener_->retain();
    touchListener_->setSwallowTouches(swallow);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

// Clearing the pointer makes repeated calls harmless and lets listenToTouches() build a new
// listener.
void Layer::stopListeningToTouches() {
    if (!touchListener_) return;
    getContext()->getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The size is read once, here; nothing in this class follows a later change of the visible
    // size.
    setContentSize(getContext()->getVisibleSize());
    return true;
}

void Layer::setKeypadEnabled(bool enabled) {
    EventDispatcher* dispatcher = getContext()->getEventDispatcher();
    // True when the wanted state already holds: enabling with a listener present, or disabling
    // without one.
    if (enabled == (keyboardListener_ != nullptr)) {
        // A clean-up drops the node's listeners; enabling again puts the kept one back.
        if (enabled && !keyboardListener_->isRegistered())
            dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
        return;
    }
    if (enabled) {
        keyboardListener_ = EventListenerKeyboard::create();
        keyboardListener_->retain();
        keyboardListener_->onKeyPressed = [this](KeyCode code, Event* event) { onKeyPressed(code, event); };
        keyboardListener_->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
        // Scrolling arrives through the keyboard listener, so onScroll() too depends on the keypad
        // being enabled.
        keyboardListener_->onScroll = [this](float steps, Event* event) { onScroll(steps, event); };
        dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
    } else {
        // The test at the top guarantees a listener here.
        dispatcher->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
}

void Layer::onKeyPressed(KeyCode, Event*) {}

void Layer::onKeyReleased(KeyCode, Event*) {}

void Layer::onScroll(float, Event*) {}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

}  // namespace tern
