#include "scene/Layer.h"

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListenerKeyboard.h"

namespace tern {

Layer::Layer() = default;

Layer::~Layer() {
    if (keyboardListener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
}

Layer* Layer::create() {
    Layer* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

void Layer::setKeypadEnabled(bool enabled) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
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
        dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
    } else {
        dispatcher->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
}

void Layer::onKeyPressed(KeyCode, Event*) {}

void Layer::onKeyReleased(KeyCode, Event*) {}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }

void Layer::onTouchMoved(Touch*, Event*) {}

void Layer::onTouchEnded(Touch*, Event*) {}

void Layer::onTouchCancelled(Touch*, Event*) {}

}  // namespace tern
