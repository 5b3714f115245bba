#include "playfield/RunnerHalo.h"

using namespace tern;

RunnerHalo* RunnerHalo::create(Node* runner) { return createAutoreleased<RunnerHalo>(&RunnerHalo::initFor, runner); }

bool RunnerHalo::initFor(Node* runner) {
    // A missing picture leaves an empty sprite: no glow, and play goes on.
    if (!initWithFile(kPicture) && !Sprite::init()) return false;
    TERN_SAFE_RETAIN(runner);
    followed = runner;
    return true;
}

RunnerHalo::~RunnerHalo() { TERN_SAFE_RELEASE(followed); }

void RunnerHalo::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Placed as the frame is drawn, so it is where the runner is drawn in that frame.
    if (followed) {
        setPosition(followed->getPosition());
        setVisible(followed->isVisible());
    }
    Sprite::visit(renderer, parentTransform, parentFlags);
}
