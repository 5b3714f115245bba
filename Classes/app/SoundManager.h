// The game's five sound effects, preloaded once and played on request over the engine's
// effect player.
#pragma once

namespace tern {
class AudioEngine;
}

class SoundManager {
public:
    static SoundManager* getInstance();
    virtual ~SoundManager();

    /// Any button or menu action.
    void tabSound();
    /// A cut removed at least one piece of the field.
    void slideSound();
    void winSound();
    void failSound();
    /// A cut begins, and every turn during a cut.
    void swipeSound();

    static constexpr float EFFECTS_VOLUME = 0.8f;

private:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    void play(const char* file);

    tern::AudioEngine* audioEngine;
};
