#include "playfield/MainScene.h"

#include <cmath>
#include <vector>

#include "PRKit/PRFilledPolygon.h"
#include "app/AdmobHelper.h"
#include "playfield/MainGameLayer.h"

MainScene* MainScene::create() { return tern::createAutoreleased<MainScene>(); }

bool MainScene::init() {
    if (!BaseScene::init()) return false;
    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    const float w = std::trunc(visible.width);
    const float h = std::trunc(visible.height);
    const std::vector<Vector2d> corners = {Vector2d(0, 0), Vector2d(w, 0), Vector2d(w, h), Vector2d(0, h)};
    tern::Texture2D* texture = tern::Director::getInstance()->getTextureCache()->addImage("bg_pattern_1.png");
    if (PRFilledPolygon* background = PRFilledPolygon::filledPolygonWithPointsAndTexture(corners, texture)) {
        addChild(background);
    }
    gameLayer_ = MainGameLayer::create();
    if (gameLayer_) addChild(gameLayer_);
    AdmobHelper::hideAd();
    return true;
}

void MainScene::pauseForAbsence() {
    if (gameLayer_) gameLayer_->pauseGame();
}
