#include "screens/VisibleLevelLayer.h"

#include "app/BaseScene.h"
#include "app/SoundManager.h"
#include "screens/WelcomScene.h"

VisibleLevelLayer* VisibleLevelLayer::create() {
    auto* object = new VisibleLevelLayer();
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

void VisibleLevelLayer::onBackmenuButton() {
    SoundManager::getInstance()->tabSound();
    auto* scene = dynamic_cast<BaseScene*>(getParent());
    WelcomScene* title = WelcomScene::create();
    if (scene && title) scene->replaceToNewScene(title);
}
