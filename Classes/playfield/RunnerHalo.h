// A soft glow behind the runner, so that the small marker is found at a glance on any ground.
// It follows the runner, which lives in its sprite sheet's batch and so cannot hold a picture of
// another texture itself.
#pragma once
#include "tern.h"

class RunnerHalo : public tern::Sprite {
public:
    /// The glow for `runner`, which it holds a reference to while it lives.
    static RunnerHalo* create(tern::Node* runner);
    ~RunnerHalo() override;

    void visit(tern::Renderer* renderer, const tern::Mat4& parentTransform, uint32_t parentFlags) override;

    static constexpr const char* kPicture = "runner_halo.png";

private:
    RunnerHalo() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initFor(tern::Node* runner);

    tern::Node* followed = nullptr;
};
