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

    /// Sound off or on as the player last chose it (the saved setting), plus any one-run mute.
    void applySavedMute();
    /// Sound off for this run only, whatever is saved (the --mute flag).
    void muteForThisRun();
    /// The player's mute key: flips the sound and saves the choice.
    void toggleMute();
    bool isMuted() const;

    static constexpr float EFFECTS_VOLUME = 0.8f;
    static constexpr const char* MUTED_KEY = "muted";

private:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    void play(const char* file);

    tern::AudioEngine* audioEngine;
    bool savedMute = false;
    bool runMute = false;
};
