#include "actions/Action.h"

#include <algorithm>

namespace tern {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(0.f, duration);
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // Every step, the first included, advances by the full dt: a 0.8 s action started before a
    // frame is at its end value after exactly 0.8 s of frames.
    firstTick_ = false;
    elapsed_ += std::max(0.f, dt);
    float t = 1.f;
    if (duration_ > 0.f && elapsed_ + TIME_EPSILON < duration_) t = std::min(1.f, elapsed_ / duration_);
    update(t);
}

bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ + TIME_EPSILON >= duration_; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (done_) return;
    // Marked first so that a call-back which steps the action again cannot run twice.
    done_ = true;
    update(1.f);
}

}  // namespace tern
