/*
 * Builds the level's scene around one MainGameLayer, whose requests for another scene come back
 * through a callback; when the layer can't be created, init still succeeds without it.
 */
#include "playfield/MainScene.h"

#include "app/AdmobHelper.h"
#include "playfield/MainGameLayer.h"

MainScene* MainScene::create() { return tern::createAutoreleased<MainScene>(); }

bool MainScene::init() {
    if (!BaseScene::init()) return false;
    gameLayer = MainGameLayer::create();
    if (gameLayer) {
        gameLayer->setReplaceScene([this](tern::Scene* next) { replaceToNewScene(next); });
        addChild(gameLayer);
    }
    AdmobHelper::hideAd();
    return true;
}

void MainScene::pauseForAbsence() {
    if (gameLayer) gameLayer->pauseGame();
}
