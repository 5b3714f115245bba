#include "app/BaseLayer.h"

#include <algorithm>

#include "app/BaseScene.h"
#include "app/GameManager.h"

namespace {

// Screens are laid out for the design width and at least this much height per unit of width
// (2:3, the widest shape the window shows). The window keeps its visible area within that
// range; should a view ever report a flatter one (a 10000 x 100 window), layouts still get a
// height that holds the field, the runner and the balls, and only part of them is seen.
constexpr float kLeastHeightPerWidth = 1.5f;

}  // namespace

BaseLayer::BaseLayer() {
    tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    visibleWidth = visible.width;
    visibleHeight = std::max(visible.height, visible.width * kLeastHeightPerWidth);
    centerY = visibleHeight / 2;
    centerX = visibleWidth / 2;
    scaleFactor = GameManager::getInstance()->getScaleFactor();
}

void BaseLayer::replaceScene(tern::Scene* next) const {
    if (sceneReplacer)
        sceneReplacer(next);
    else
        BaseScene::replaceWithFade(next);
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
