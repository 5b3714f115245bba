/*
 * On the back key, plays the tap sound, then switches scenes; if no title is created, this screen
 * stays.
 */
#include "screens/VisibleLevelLayer.h"

#include "app/SoundManager.h"
#include "screens/WelcomScene.h"

VisibleLevelLayer* VisibleLevelLayer::create() { return tern::createAutoreleased<VisibleLevelLayer>(); }

void VisibleLevelLayer::onBackmenuButton() {
    SoundManager::getInstance()->tabSound();
    if (WelcomScene* title = WelcomScene::create()) replaceScene(title);
}
