#include "app/SoundManager.h"

#include "tern.h"

namespace {
// Preload order; the first play of each is then instant.
constexpr const char* SLIDE = "slide.wav";
constexpr const char* FAIL = "fail.wav";
constexpr const char* WIN = "win.wav";
constexpr const char* SWIPE = "swipe2.wav";
constexpr const char* TAP = "tap.wav";
}  // namespace

SoundManager* SoundManager::getInstance() {
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() : audioEngine(tern::AudioEngine::getInstance()) {
    for (const char* file : {SLIDE, FAIL, WIN, SWIPE, TAP}) audioEngine->preloadEffect(file);
    audioEngine->setEffectsVolume(EFFECTS_VOLUME);
}

SoundManager::~SoundManager() = default;

void SoundManager::play(const char* file) { audioEngine->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

void SoundManager::tabSound() { play(TAP); }

void SoundManager::slideSound() { play(SLIDE); }

void SoundManager::winSound() { play(WIN); }

void SoundManager::failSound() { play(FAIL); }

void SoundManager::swipeSound() { play(SWIPE); }
