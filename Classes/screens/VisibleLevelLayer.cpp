/*
 * The back key plays the tap sound, then has the parent scene swap itself for a new title,
 * provided that parent is a BaseScene.
 */
#include "screens/VisibleLevelLayer.h"

#include "app/BaseScene.h"
#include "app/SoundManager.h"
#include "screens/WelcomScene.h"

VisibleLevelLayer* VisibleLevelLayer::create() { return tern::createAutoreleased<VisibleLevelLayer>(); }

void VisibleLevelLayer::onBackmenuButton() {
    SoundManager::getInstance()->tabSound();
    auto* scene = dynamic_cast<BaseScene*>(getParent());
    WelcomScene* title = WelcomScene::create();
    if (scene && title) scene->replaceToNewScene(title);
}
