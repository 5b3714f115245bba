#include "actions/InstantActions.h"

#include "scene/Node.h"

namespace tern {

CallFunc* CallFunc::create(std::function<void()> func) { return createAutoreleased<CallFunc>(std::move(func)); }

bool CallFunc::init(std::function<void()> func) {
    func_ = std::move(func);
    return true;
}

void CallFunc::update(float) {
    if (!func_) return;
    // Keep this action alive through the call: the call-back may stop every action of the
    // node, which would otherwise drop the last reference while func_ is still running.
    retain();
    func_();
    release();
}

CallFunc* CallFunc::clone() const { return create(func_); }

Show* Show::create() { return createAutoreleased<Show>(); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return create(); }

Hide* Hide::create() { return createAutoreleased<Hide>(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return create(); }

}  // namespace tern
