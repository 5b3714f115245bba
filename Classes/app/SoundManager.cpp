/*
 * Plays the effects and one of two music loops through the engine's audio player, keeping the
 * player's switches in the user settings. What is heard follows from a few flags: a saved and a
 * one-run mute for all sound, and for music both the player's switch and a screen's request.
 * Start-up has to apply the saved settings, since until then the flags hold their defaults: music
 * on, nothing muted.
 */
#include "app/SoundManager.h"

#include <iterator>

#include "tern.h"

namespace {
constexpr const char* kSlideSound = "slide.wav";
constexpr const char* kFailSound = "fail.wav";
constexpr const char* kWinSound = "win.wav";
constexpr const char* kSwipeSound = "swipe2.wav";
constexpr const char* kTapSound = "tap.wav";
constexpr const char* kStarSounds[] = {"star1.wav", "star2.wav", "star3.wav"};
}  // namespace

SoundManager* SoundManager::getInstance() {
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() : audioEngine(tern::AudioEngine::getInstance()) {
    audioEngine->setEffectsVolume(kEffectsVolume);
    audioEngine->setMusicVolume(kMusicVolume);
}

std::vector<const char*> SoundManager::laterEffects() {
    std::vector<const char*> files{kTapSound, kSlideSound, kFailSound, kWinSound, kSwipeSound};
    files.insert(files.end(), std::begin(kStarSounds), std::end(kStarSounds));
    return files;
}

void SoundManager::preloadEffect(const char* file) { audioEngine->preloadEffect(file); }

SoundManager::~SoundManager() = default;

void SoundManager::play(const char* file) { audioEngine->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

void SoundManager::tabSound() { play(kTapSound); }

void SoundManager::slideSound() { play(kSlideSound); }

void SoundManager::winSound() { play(kWinSound); }

void SoundManager::failSound() { play(kFailSound); }

void SoundManager::swipeSound() { play(kSwipeSound); }

void SoundManager::starSound(int index) {
    // Any other index is silently ignored: with three chimes, 2 plays the last one, while -1 and 3
    // play nothing.
    if (index >= 0 && index < static_cast<int>(std::size(kStarSounds))) play(kStarSounds[index]);
}

void SoundManager::playMusic(Music music) {
    musicWanted = true;
    wantedMusic = music;
    startWantedMusic();
}

void SoundManager::startWantedMusic() {
    // The requested loop stays in wantedMusic while the switch is off, so switching on again
    // starts the latest one asked for.
    if (!musicOn || !musicWanted) {
        audioEngine->stopMusic();
        return;
    }
    audioEngine->playMusic(wantedMusic == Music::Play ? kPlayMusic : kMenuMusic);
}

// Computed from the full volume each time, so ducking twice does not compound: 0.45 * 0.35 =
// 0.1575 both times.
void SoundManager::duckMusic(bool ducked) { audioEngine->setMusicVolume(kMusicVolume * (ducked ? kDuckedShare : 1.f)); }

void SoundManager::toggleMusic() {
    musicOn = !musicOn;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setBoolForKey(kMusicKey, musicOn);
    settings->save();
    startWantedMusic();
}

void SoundManager::applySavedMusic() {
    musicOn = tern::UserDefault::getInstance()->getBoolForKey(kMusicKey, true);
    startWantedMusic();
}

void SoundManager::applySavedMute() {
    savedMute = tern::UserDefault::getInstance()->getBoolForKey(kMutedKey, false);
    audioEngine->setMuted(savedMute || runMute);
}

void SoundManager::muteForThisRun() {
    runMute = true;
    audioEngine->setMuted(true);
}

void SoundManager::toggleMute() {
    // Flips what is heard, not savedMute: under a one-run mute with sound saved as on, the key
    // brings the sound back. Clearing runMute keeps a later applySavedMute from silencing it
    // again.
    const bool mute = !isMuted();
    savedMute = mute;
    runMute = false;
    audioEngine->setMuted(mute);
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setBoolForKey(kMutedKey, mute);
    settings->save();
}

bool SoundManager::isMuted() const { return audioEngine->isMuted(); }
