#include "scene/TransitionFade.h"

#include <algorithm>

#include "actions/InstantActions.h"
#include "actions/IntervalActions.h"
#include "core/Fingerprint.h"
#include "input/EventDispatcher.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/Renderer.h"
#include "scene/SceneContext.h"

namespace tern {

namespace {
// Above anything a scene queues, so the curtain covers sprites, particles and custom draws.
constexpr float kCurtainGlobalZ = 1.0e9f;
}  // namespace

TransitionFade::TransitionFade() = default;

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color) {
    if (!scene || !Scene::init()) return false;
    duration_ = std::max(0.f, duration);
    color_ = color;
    inScene_ = scene;
    inScene_->retain();
    // The scene on screen now is the one that fades out, whether the change is a push or a
    // replacement.
    Scene* running = getContext()->getRunningScene();
    if (running && running != scene) {
        outScene_ = running;
        outScene_->retain();
    }
    curtain_ = Node::create();
    curtain_->setOpacity(0);
    addChild(curtain_);
    return true;
}

TransitionFade::~TransitionFade() {
    if (curtain_) curtain_->stopAllActions();
    TERN_SAFE_RELEASE(inScene_);
    TERN_SAFE_RELEASE(outScene_);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    SceneContext* context = getContext();
    // A push keeps the old scene for a later pop; only a replacement may clean it up.
    cleanupOutScene_ = context->isSendCleanupToScene();
    context->getEventDispatcher()->setEnabled(false);
    if (outScene_) outScene_->onExitTransitionDidStart();
    if (!inScene_->isRunning()) inScene_->onEnter();
    inSceneOnTop_ = false;
    finished_ = false;
    float half = duration_ / 2.f;
    curtain_->setOpacity(0);
    curtain_->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { inSceneOnTop_ = true; }),
                                         FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::finish() {
    SceneContext* context = getContext();
    // Another scene change may have overtaken this one; replacing the top of the stack would
    // then throw away the wrong scene. The fade stays unfinished, so leaving it exits and
    // cleans up the incoming scene that never made it.
    if (finished_ || context->getRunningScene() != this) return;
    finished_ = true;
    context->replaceScene(inScene_);
}

void TransitionFade::onExit() {
    Scene::onExit();
    getContext()->getEventDispatcher()->setEnabled(true);
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    if (finished_) {
        inScene_->onEnterTransitionDidFinish();
    } else if (inScene_->isRunning()) {
        // Interrupted before the end: the incoming scene never made it onto the stack.
        inScene_->onExitTransitionDidStart();
        inScene_->onExit();
    }
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    if (cleanupOutScene_ && outScene_) outScene_->cleanup();
    if (!finished_) inScene_->cleanup();
}

void TransitionFade::onVisibleSizeChanged(const Size& visible) {
    if (outScene_) outScene_->onVisibleSizeChanged(visible);
    inScene_->onVisibleSizeChanged(visible);
    setContentSize(inScene_->getContentSize());
}

Size TransitionFade::getDisplaySize() const {
    const Scene* shown = inSceneOnTop_ ? inScene_ : outScene_;
    return shown ? shown->getContentSize() : getContentSize();
}

void TransitionFade::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const uint8_t opacity = curtain_->getOpacity();
    // A closed curtain hides the whole scene and an open one changes no pixel: neither scene
    // nor curtain is then worth drawing (except for reference pictures, drawn without shortcuts).
    const bool shortcuts = !renderer->isReferenceDrawing();
    Scene* shown = inSceneOnTop_ ? inScene_ : outScene_;
    if (shown && (opacity < 255 || !shortcuts)) shown->visit(renderer, parentTransform, parentFlags);
    if (opacity == 0 && shortcuts) return;

    curtainCommand_.init(kCurtainGlobalZ, parentTransform);
    curtainCommand_.func = [this] {
        Size size = getDisplaySize();
        Vec2 corners[4] = {Vec2(0, 0), Vec2(size.width, 0), Vec2(size.width, size.height), Vec2(0, size.height)};
        float alpha = static_cast<float>(curtain_->getOpacity()) / 255.f;
        DrawPrimitives::drawSolidPoly(corners, 4, Color4F(color_.r / 255.f, color_.g / 255.f, color_.b / 255.f, alpha));
    };
    const Size size = getDisplaySize();
    curtainCommand_.setDamage(Rect(0, 0, size.width, size.height),
                              Fingerprint().add(opacity).add(color_).add(size.width).add(size.height).value());
    renderer->addCommand(&curtainCommand_);
}

}  // namespace tern
