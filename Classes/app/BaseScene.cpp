/*
 * Wraps each scene change in a fade of one length, whether the next scene is pushed or replaces
 * the running one, and starts the loop named by music() when a scene enters.
 */
#include "app/BaseScene.h"

#include "app/GameManager.h"

namespace {
constexpr float kFadeSeconds = 0.5f;
}

BaseScene::BaseScene() : scaleFactor(GameManager::getInstance()->getScaleFactor()) {}

bool BaseScene::init() { return tern::Scene::init(); }

void BaseScene::onEnter() {
    tern::Scene::onEnter();
    SoundManager::getInstance()->playMusic(music());
}

void BaseScene::moveToNewScene(tern::Scene* scene) {
    // A null scene leaves the running one in place.
    if (!scene) return;
    tern::Director::getInstance()->pushScene(tern::TransitionFade::create(kFadeSeconds, scene));
}

void BaseScene::replaceToNewScene(tern::Scene* scene) { replaceWithFade(scene); }

void BaseScene::replaceWithFade(tern::Scene* scene) {
    if (!scene) return;
    tern::Director::getInstance()->replaceScene(tern::TransitionFade::create(kFadeSeconds, scene));
}
