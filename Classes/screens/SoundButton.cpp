/*
 * Builds a menu item from an on and an off picture and mirrors SoundManager, which holds the real
 * state. A tap toggles the manager and redraws at once; update() polls for changes made elsewhere,
 * touching the sprites only when shownOff differs.
 */
#include "screens/SoundButton.h"

#include "app/SoundManager.h"

using namespace tern;

SoundButton* SoundButton::create(Switch which) {
    return createAutoreleased<SoundButton>(&SoundButton::initButton, which);
}

bool SoundButton::initButton(Switch which) {
    followedSwitch = which;
    const bool music = which == Switch::Music;
    // Both pictures in one node, so that a change of state is a change of which one shows.
    Node* picture = Node::create();
    onPicture = Sprite::create(music ? kMusicOnPicture : kSoundOnPicture);
    offPicture = Sprite::create(music ? kMusicOffPicture : kSoundOffPicture);
    Size size;
    // A missing picture is skipped; the last one present sets the size, so normally the off
    // picture's counts.
    for (Sprite* sprite : {onPicture, offPicture}) {
        if (!sprite) continue;
        sprite->setAnchorPoint(Vec2(0, 0));
        picture->addChild(sprite);
        size = sprite->getContentSize();
    }
    picture->setContentSize(size);
    if (!initWithNormalSprite(picture, nullptr, nullptr, [this](Ref*) {
            SoundManager* sound = SoundManager::getInstance();
            if (followedSwitch == Switch::Music) {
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
    // Needed before the first update(): shownOff starts false, so with the switch on nothing else
    // would hide offPicture.
    show(isOff());
    scheduleUpdate();
    return true;
}

bool SoundButton::isOff() const {
    SoundManager* sound = SoundManager::getInstance();
    // The two getters have opposite senses: isMusicOn() is negated, while isMuted() already means
    // off.
    return followedSwitch == Switch::Music ? !sound->isMusicOn() : sound->isMuted();
}

void SoundButton::show(bool off) {
    shownOff = off;
    if (onPicture) onPicture->setVisible(!off);
    if (offPicture) offPicture->setVisible(off);
}

void SoundButton::update(float) {
    const bool off = isOff();
    if (off != shownOff) show(off);
}
