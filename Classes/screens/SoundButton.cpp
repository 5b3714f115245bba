#include "screens/SoundButton.h"

#include "app/SoundManager.h"

using namespace tern;

SoundButton* SoundButton::create(Switch which) {
    return createAutoreleased<SoundButton>(&SoundButton::initButton, which);
}

bool SoundButton::initButton(Switch which) {
    switch_ = which;
    const bool music = which == Switch::Music;
    // Both pictures in one node, so that a change of state is a change of which one shows.
    Node* picture = Node::create();
    on_ = Sprite::create(music ? kMusicOnPicture : kSoundOnPicture);
    off_ = Sprite::create(music ? kMusicOffPicture : kSoundOffPicture);
    Size size;
    for (Sprite* sprite : {on_, off_}) {
        if (!sprite) continue;
        sprite->setAnchorPoint(Vec2(0, 0));
        picture->addChild(sprite);
        size = sprite->getContentSize();
    }
    picture->setContentSize(size);
    if (!initWithNormalSprite(picture, nullptr, nullptr, [this](Ref*) {
            SoundManager* sound = SoundManager::getInstance();
            if (switch_ == Switch::Music) {
                sound->toggleMusic();
                log("Music %s", sound->isMusicOn() ? "on" : "off");
            } else {
                sound->toggleMute();
                log("Sound %s", sound->isMuted() ? "off" : "on");
            }
            show(isOff());
            // Heard only when the sound is on.
            sound->tabSound();
        }))
        return false;
    show(isOff());
    scheduleUpdate();
    return true;
}

bool SoundButton::isOff() const {
    SoundManager* sound = SoundManager::getInstance();
    return switch_ == Switch::Music ? !sound->isMusicOn() : sound->isMuted();
}

void SoundButton::show(bool off) {
    shownOff_ = off;
    if (on_) on_->setVisible(!off);
    if (off_) off_->setVisible(off);
}

void SoundButton::update(float) {
    const bool off = isOff();
    if (off != shownOff_) show(off);
}
