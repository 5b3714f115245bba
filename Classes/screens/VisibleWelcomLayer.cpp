#include "screens/VisibleWelcomLayer.h"

#include "app/GameCenterHelper.h"

VisibleWelcomLayer* VisibleWelcomLayer::create() {
    auto* object = new VisibleWelcomLayer();
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

void VisibleWelcomLayer::onBackmenuButton() { GameCenterHelper::confirmQuit(); }
