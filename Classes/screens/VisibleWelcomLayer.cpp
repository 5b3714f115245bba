/*
 * Passes the back key on to the platform helper; no scene changes here.
 */
#include "screens/VisibleWelcomLayer.h"

#include "app/GameCenterHelper.h"

VisibleWelcomLayer* VisibleWelcomLayer::create() { return tern::createAutoreleased<VisibleWelcomLayer>(); }

void VisibleWelcomLayer::onBackmenuButton() { GameCenterHelper::confirmQuit(); }
