/*
 * Passes a bent time fraction to a wrapped interval action, which then runs its usual change on a
 * new curve over the same duration. The wrapper alone is stepped: it starts and stops the inner
 * action along with itself and calls only its update. A successful init must come first, since
 * starting, updating and cloning all use inner_.
 */
#include "actions/EaseActions.h"

#include <cmath>
#include <numbers>

namespace tern {

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    // Retained before the old one is released, so passing the current inner action again does not
    // destroy it.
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
    period_ = period > 0.f ? period : 0.3f;
    return ActionEase::init(inner);
}

void EaseElasticOut::update(float t) {
    float eased = t;
    if (t > 0.f && t < 1.f) {
        constexpr float twoPi = 2.f * std::numbers::pi_v<float>;
        float s = period_ / 4.f;
        // The quarter-period shift makes the curve leave from 0. With period 0.3, t = 0.15 gives
        // 2^-1.5 + 1, about 1.35, so the inner action must cope with t above 1.
        eased = std::pow(2.f, -10.f * t) * std::sin((t - s) * twoPi / period_) + 1.f;
    }
    inner_->update(eased);
}

EaseElasticOut* EaseElasticOut::clone() const { return create(inner_->clone(), period_); }

EaseSineOut* EaseSineOut::create(ActionInterval* inner) { return createAutoreleased<EaseSineOut>(inner); }

void EaseSineOut::update(float t) { inner_->update(t >= 1.f ? 1.f : std::sin(t * std::numbers::pi_v<float> / 2.f)); }

EaseSineOut* EaseSineOut::clone() const { return create(inner_->clone()); }

}  // namespace tern
