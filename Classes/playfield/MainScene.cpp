#include "playfield/MainScene.h"

#include "app/AdmobHelper.h"
#include "playfield/MainGameLayer.h"

MainScene* MainScene::create() { return tern::createAutoreleased<MainScene>(); }

bool MainScene::init() {
    if (!BaseScene::init()) return false;
    gameLayer_ = MainGameLayer::create();
    if (gameLayer_) {
        gameLayer_->setReplaceScene([this](tern::Scene* next) { replaceToNewScene(next); });
        addChild(gameLayer_);
    }
    AdmobHelper::hideAd();
    return true;
}

void MainScene::pauseForAbsence() {
    if (gameLayer_) gameLayer_->pauseGame();
}
