// A scene change through a fade to a colour: the old scene fades out, then the new one in.
#pragma once
#include "renderer/CustomCommand.h"
#include "scene/Scene.h"

namespace tern {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    using Scene::init;
    bool init(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;
    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void cleanup() override;
    void onVisibleSizeChanged(const Size& visible) override;
    /// The size of whichever scene shows through the curtain.
    Size getDisplaySize() const override;

private:
    TransitionFade();
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    void finish();
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    Node* curtain_ = nullptr;
    float duration_ = 0.f;
    Color3B color_;
    bool inSceneOnTop_ = false;
    bool finished_ = false;
    bool cleanupOutScene_ = false;
    CustomCommand curtainCommand_;
};

}  // namespace tern
