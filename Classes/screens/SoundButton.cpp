#include "screens/SoundButton.h"

#include "app/SoundManager.h"

using namespace tern;

SoundButton* SoundButton::create() { return createAutoreleased<SoundButton>(&SoundButton::initButton); }

bool SoundButton::initButton() {
    // Both pictures in one node, so that a change of state is a change of which one shows.
    picture_ = Node::create();
    on_ = Sprite::create(ON_PICTURE);
    off_ = Sprite::create(OFF_PICTURE);
    Size size;
    for (Sprite* sprite : {on_, off_}) {
        if (!sprite) continue;
        sprite->setAnchorPoint(Vec2(0, 0));
        picture_->addChild(sprite);
        size = sprite->getContentSize();
    }
    picture_->setContentSize(size);
    if (!initWithNormalSprite(picture_, nullptr, nullptr, [this](Ref*) {
            SoundManager* sound = SoundManager::getInstance();
            sound->toggleMute();
            log("Sound %s", sound->isMuted() ? "off" : "on");
            show(sound->isMuted());
            // Heard only when the sound has just come back on.
            sound->tabSound();
        }))
        return false;
    show(SoundManager::getInstance()->isMuted());
    scheduleUpdate();
    return true;
}

void SoundButton::show(bool muted) {
    shownMuted_ = muted;
    if (on_) on_->setVisible(!muted);
    if (off_) off_->setVisible(muted);
}

void SoundButton::update(float) {
    const bool muted = SoundManager::getInstance()->isMuted();
    if (muted != shownMuted_) show(muted);
}
