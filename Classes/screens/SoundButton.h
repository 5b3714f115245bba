// The speaker on the title and the pause overlay: it shows whether the sound is on and a tap
// turns it off or on, the same choice as the M key (kept between runs).
#pragma once
#include "tern.h"

class SoundButton : public tern::MenuItemSprite {
public:
    static SoundButton* create();
    /// What the speaker shows now: crossed out when the sound is off.
    bool showsMuted() const { return shownMuted_; }
    /// Follows the sound, whoever changed it (the M key, another screen's speaker).
    void update(float dt) override;

    static constexpr const char* ON_PICTURE = "btn_sound_on.png";
    static constexpr const char* OFF_PICTURE = "btn_sound_off.png";

private:
    SoundButton() = default;
    template <class T, class... Args>
    friend T* tern::createAutoreleased(Args&&... args);
    bool initButton();
    void show(bool muted);

    tern::Node* picture_ = nullptr;
    tern::Sprite* on_ = nullptr;
    tern::Sprite* off_ = nullptr;
    bool shownMuted_ = false;
};
