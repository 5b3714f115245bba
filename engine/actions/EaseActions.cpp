/*
 * Wraps an interval action and bends its time curve. The wrapper keeps the clock: the inherited
 * step() turns elapsed time into t, and update() passes a reshaped t to the inner action's
 * update(), whose own step() is not called here. Starting and stopping are forwarded, so init()
 * must have succeeded first.
 */
#include "actions/EaseActions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tern {

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    // Retained before the old one is released, so passing the same action again cannot destroy it.
    inner->retain();
    TERN_SAFE_RELEASE(inner_);
    inner_ = inner;
    return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() { TERN_SAFE_RELEASE(inner_); }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    return createAutoreleased<EaseElasticOut>(inner, period);
}

bool EaseElasticOut::init(ActionInterval* inner, float period) {
    // update() divides by the period, so zero or less becomes 0.3.
    period_ = period > 0.f ? period : 0.3f;
    return ActionEase::init(inner);
}

void EaseElasticOut::update(float t) {
    float eased = t;
    if (t > 0.f && t < 1.f) {
        constexpr float twoPi = 2.f * std::numbers::pi_v<float>;
        float s = period_ / 4.f;
        // With period 0.3, t = 0.15 gives about 1.35. At t = 1 the formula would leave about
        // 1.0005, hence the bypass at the ends.
        eased = std::pow(2.f, -10.f * t) * std::sin((t - s) * twoPi / period_) + 1.f;
    }
    inner_->update(eased);
}

EaseElasticOut* EaseElasticOut::clone() const { return create(inner_->clone(), period_); }

EaseBackOut* EaseBackOut::create(ActionInterval* inner, float overshoot) {
    return createAutoreleased<EaseBackOut>(inner, overshoot);
}

bool EaseBackOut::init(ActionInterval* inner, float overshoot) {
    overshoot_ = std::max(0.f, overshoot);
    return ActionEase::init(inner);
}

void EaseBackOut::update(float t) {
    // u = t - 1 runs from -1 to 0; u^2 ((s + 1) u + s) + 1 starts at 0 and ends at 1 with zero
    // slope, bulging past 1 in between by an amount that grows with s.
    const float u = t - 1.f, s = overshoot_;
    // With s = 1.70158, t = 0.5 gives about 1.09.
    inner_->update(t >= 1.f ? 1.f : u * u * ((s + 1.f) * u + s) + 1.f);
}

EaseBackOut* EaseBackOut::clone() const { return create(inner_->clone(), overshoot_); }

EaseSineOut* EaseSineOut::create(ActionInterval* inner) { return createAutoreleased<EaseSineOut>(inner); }

// Fast first, then slowing: t = 0.5 gives about 0.71.
void EaseSineOut::update(float t) { inner_->update(t >= 1.f ? 1.f : std::sin(t * std::numbers::pi_v<float> / 2.f)); }

EaseSineOut* EaseSineOut::clone() const { return create(inner_->clone()); }

}  // namespace tern
