// The speaker and the note on the title and the pause overlay: each shows one of the player's
// two switches, the sound as a whole (the M key) or the music alone (the N key), and a tap
// turns it, the same choice as the key (kept between runs).
#pragma once
#include "tern.h"

class SoundButton : public tern::MenuItemSprite {
public:
    enum class Switch { Sound, Music };
    static SoundButton* create(Switch which);
    Switch getSwitch() const { return followedSwitch; }
    /// What it shows now: crossed out when its switch is off.
    bool showsOff() const { return shownOff; }
    /// Follows its switch, whoever turned it (the key, the other screen's button).
    void update(float dt) override;

    static constexpr const char* kSoundOnPicture = "btn_sound_on.png";
    static constexpr const char* kSoundOffPicture = "btn_sound_off.png";
    static constexpr const char* kMusicOnPicture = "btn_music_on.png";
    static constexpr const char* kMusicOffPicture = "btn_music_off.png";

private:
    SoundButton() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initButton(Switch which);
    bool isOff() const;
    void show(bool off);

    Switch followedSwitch = Switch::Sound;
    tern::Sprite* onPicture = nullptr;
    tern::Sprite* offPicture = nullptr;
    bool shownOff = false;
};
