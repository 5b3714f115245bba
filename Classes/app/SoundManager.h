// The game's sound: its effects, decoded once and played on request over the engine's effect
// player, and its two music loops (one for the menus, one for play), with the player's sound
// and music switches kept in the settings.
#pragma once
#include <vector>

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
    /// The chime of a star of the result overlay as it lands: 0, 1, 2 from left to right,
    /// rising.
    void starSound(int index);

    /// The effects, in the order start-up decodes them behind the title, one a frame from the
    /// second frame on (a compressed one costs a frame's worth of decoding): the buttons' tap
    /// first, which no player can ask for before then.
    static std::vector<const char*> laterEffects();
    /// Decodes one effect now, so that its first play is instant.
    void preloadEffect(const char* file);

    enum class Music { Menus, Play };
    /// The loop a screen plays; kept through a music switch-off, to come back with it.
    void playMusic(Music music);
    /// The music lowered under the pause overlay, and back.
    void duckMusic(bool ducked);
    /// The player's music key: music off or on, saved; the effects are left as they are.
    void toggleMusic();
    bool isMusicOn() const { return musicOn; }
    /// The music setting as saved (read at start-up).
    void applySavedMusic();

    /// Sound off or on as the player last chose it (the saved setting), plus any one-run mute.
    void applySavedMute();
    /// Sound off for this run only, whatever is saved (the --mute flag).
    void muteForThisRun();
    /// The player's mute key: flips the sound and saves the choice.
    void toggleMute();
    bool isMuted() const;

    static constexpr float kEffectsVolume = 0.8f;
    /// The loops are made at about -23 LUFS; played at this volume they sit some 8 LU under
    /// the softest effect (swipe2, -22 LUFS at the effects' 0.8).
    static constexpr float kMusicVolume = 0.45f;
    /// Under the pause overlay, this share of the music volume.
    static constexpr float kDuckedShare = 0.35f;
    static constexpr const char* kMutedKey = "muted";
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kMenuMusic = "music_menu.ogg";
    static constexpr const char* kPlayMusic = "music_play.ogg";

private:
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    void play(const char* file);

    tern::AudioEngine* audioEngine;
    void startWantedMusic();

    bool savedMute = false;
    bool runMute = false;
    bool musicOn = true;
    bool musicWanted = false;
    Music wantedMusic = Music::Menus;
};
