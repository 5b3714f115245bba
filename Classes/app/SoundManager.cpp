#include "app/SoundManager.h"

#include <iterator>

#include "tern.h"

namespace {
// Preload order; the first play of each is then instant.
constexpr const char* SLIDE = "slide.wav";
constexpr const char* FAIL = "fail.wav";
constexpr const char* WIN = "win.wav";
constexpr const char* SWIPE = "swipe2.wav";
constexpr const char* TAP = "tap.wav";
constexpr const char* STARS[] = {"star1.wav", "star2.wav", "star3.wav"};
}  // namespace

SoundManager* SoundManager::getInstance() {
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() : audioEngine(tern::AudioEngine::getInstance()) {
    for (const char* file : {SLIDE, FAIL, WIN, SWIPE, TAP}) audioEngine->preloadEffect(file);
    for (const char* file : STARS) audioEngine->preloadEffect(file);
    audioEngine->setEffectsVolume(EFFECTS_VOLUME);
    audioEngine->setMusicVolume(MUSIC_VOLUME);
}

SoundManager::~SoundManager() = default;

void SoundManager::play(const char* file) { audioEngine->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

void SoundManager::tabSound() { play(TAP); }

void SoundManager::slideSound() { play(SLIDE); }

void SoundManager::winSound() { play(WIN); }

void SoundManager::failSound() { play(FAIL); }

void SoundManager::swipeSound() { play(SWIPE); }

void SoundManager::starSound(int index) {
    if (index >= 0 && index < static_cast<int>(std::size(STARS))) play(STARS[index]);
}

void SoundManager::playMusic(Music music) {
    musicWanted = true;
    wantedMusic = music;
    startWantedMusic();
}

void SoundManager::startWantedMusic() {
    if (!musicOn || !musicWanted) {
        audioEngine->stopMusic();
        return;
    }
    audioEngine->playMusic(wantedMusic == Music::Play ? PLAY_MUSIC : MENU_MUSIC);
}

void SoundManager::duckMusic(bool ducked) { audioEngine->setMusicVolume(MUSIC_VOLUME * (ducked ? DUCKED_SHARE : 1.f)); }

void SoundManager::toggleMusic() {
    musicOn = !musicOn;
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setBoolForKey(MUSIC_KEY, musicOn);
    settings->save();
    startWantedMusic();
}

void SoundManager::applySavedMusic() {
    musicOn = tern::UserDefault::getInstance()->getBoolForKey(MUSIC_KEY, true);
    startWantedMusic();
}

void SoundManager::applySavedMute() {
    savedMute = tern::UserDefault::getInstance()->getBoolForKey(MUTED_KEY, false);
    audioEngine->setMuted(savedMute || runMute);
}

void SoundManager::muteForThisRun() {
    runMute = true;
    audioEngine->setMuted(true);
}

void SoundManager::toggleMute() {
    const bool mute = !isMuted();
    savedMute = mute;
    runMute = false;
    audioEngine->setMuted(mute);
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setBoolForKey(MUTED_KEY, mute);
    settings->save();
}

bool SoundManager::isMuted() const { return audioEngine->isMuted(); }
