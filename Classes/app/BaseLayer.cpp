#include "app/BaseLayer.h"

#include "app/GameManager.h"

BaseLayer::BaseLayer() {
    tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    visibleHeight = visible.height;
    visibleWidth = visible.width;
    centerY = visibleHeight / 2;
    centerX = visibleWidth / 2;
    scaleFactor = GameManager::getInstance()->getScaleFactor();
}

bool BaseLayer::init() {
    if (!tern::Layer::init()) return false;
    setKeypadEnabled(true);
    return true;
}

void BaseLayer::onKeyReleased(tern::KeyCode code, tern::Event* /*event*/) {
    if (code == tern::KeyCode::KEY_BACK) onBackmenuButton();
}

void BaseLayer::onBackmenuButton() {}
