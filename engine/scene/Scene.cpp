/*
 * Starts a scene at the visible size its context reports, with the middle as its pivot for scaling
 * and rotation.
 */
#include "scene/Scene.h"
#include "scene/SceneContext.h"

namespace tern {

Scene::Scene() = default;

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(getContext()->getVisibleSize());
    return true;
}

void Scene::onVisibleSizeChanged(const Size&) {}

}  // namespace tern
