#include "platform/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {

AudioEngine* instance = nullptr;

constexpr int FIRST_CHANNELS = 16;
// Beyond this many simultaneous effects a new one is dropped rather than growing without end.
constexpr int MAX_CHANNELS = 256;

Mix_Chunk* asChunk(void* chunk) { return static_cast<Mix_Chunk*>(chunk); }

int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!instance) instance = new AudioEngine();
    return instance;
}

void AudioEngine::end() {
    delete instance;
    instance = nullptr;
}

AudioEngine::AudioEngine() {
    // The sound library prints its probing complaints (a machine with no sound device gets
    // a screenful) to the terminal: they belong in the log.
    OutputToLog quiet(2);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("No audio device (%s); sound effects are silent", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("No audio device (%s); sound effects are silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(FIRST_CHANNELS);
    available_ = true;
}

AudioEngine::~AudioEngine() {
    if (!available_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(asChunk(chunk));
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* AudioEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(file);
    // A build may ship its sounds compressed (the browser's, as Ogg Vorbis) under the same stem.
    if (path.empty() && file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0)
        path = files->fullPathForFilename(file.substr(0, file.size() - 4) + ".ogg");
    if (path.empty()) {
        logOnce("Sound effect \"%s\" not found", file.c_str());
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logOnce("Sound effect \"%s\" could not be loaded: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (!available_) return;
    chunkFor(file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    // Counted before anything can fail, so tests see what the game asked for even when silent.
    ++plays_[file];
    if (!available_ || muted_) return 0;
    Mix_Chunk* chunk = asChunk(chunkFor(file));
    if (!chunk) return 0;

    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        int channels = Mix_AllocateChannels(-1);
        if (channels >= MAX_CHANNELS) return 0;
        Mix_AllocateChannels(std::min(MAX_CHANNELS, channels * 2));
        channel = Mix_GroupAvailable(-1);
        if (channel < 0) return 0;
    }
    // The volume and pan belong to the channel, set before it starts so no sample plays at
    // the previous effect's level. SDL_mixer has no pitch control; every effect plays at 1.0.
    Mix_Volume(channel, mixerVolume(volume_ * gain));
    pan = std::clamp(pan, -1.f, 1.f);
    Uint8 left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - pan)));
    Uint8 right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + pan)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    return nextId_++;
}

void AudioEngine::stopAllEffects() {
    if (available_) Mix_HaltChannel(-1);
}

void AudioEngine::setMuted(bool muted) {
    const bool was = muted_;
    muted_ = muted;
    if (muted) stopAllEffects();
    applyMusicVolume();
    if (muted && !was) holdMusic();
    if (!muted && was) resumeMusic();
}

void AudioEngine::holdMusic() {
    // Decoding a stream nobody hears costs a mixing thread its whole share of the processor:
    // muted, the music is paused, and where it would be by now is worked out when it is heard again.
    if (!available_ || !music_ || musicHeld_) return;
    heldAt_ = SDL_GetTicks64();
    heldPosition_ = Mix_GetMusicPosition(static_cast<Mix_Music*>(music_));
    Mix_PauseMusic();
    musicHeld_ = true;
}

void AudioEngine::resumeMusic() {
    if (!musicHeld_) return;
    musicHeld_ = false;
    if (!available_ || !music_) return;
    auto* music = static_cast<Mix_Music*>(music_);
    Mix_ResumeMusic();
    const double duration = Mix_MusicDuration(music);
    // A format that cannot tell its position or length carries on from where it was paused.
    if (heldPosition_ < 0.0 || duration <= 0.0) return;
    const double elapsed = static_cast<double>(SDL_GetTicks64() - heldAt_) / 1000.0;
    Mix_SetMusicPosition(std::fmod(heldPosition_ + elapsed, duration));
}

void AudioEngine::playMusic(const std::string& file, float fadeSeconds) {
    if (file == musicFile_) return;
    stopMusic();
    musicFile_ = file;
    if (!available_ || file.empty()) return;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        if (expectedMusic_.count(file) == 0) logOnce("Music \"%s\" not found", file.c_str());
        return;
    }
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        logOnce("Music \"%s\" could not be loaded: %s", path.c_str(), Mix_GetError());
        return;
    }
    music_ = music;
    applyMusicVolume();
    const int ms = static_cast<int>(std::lround(std::max(0.f, fadeSeconds) * 1000));
    if ((ms > 0 ? Mix_FadeInMusic(music, -1, ms) : Mix_PlayMusic(music, -1)) != 0) {
        logOnce("Music \"%s\" could not be played: %s", file.c_str(), Mix_GetError());
        return;
    }
    if (muted_) holdMusic();
}

void AudioEngine::expectMusicFile(const std::string& file) { expectedMusic_.insert(file); }

void AudioEngine::musicFileArrived(const std::string& file) {
    expectedMusic_.erase(file);
    if (file != musicFile_ || music_) return;
    musicFile_.clear();
    playMusic(file);
}

void AudioEngine::stopMusic() {
    musicFile_.clear();
    musicHeld_ = false;
    if (!available_ || !music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
}

void AudioEngine::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.f, 1.f);
    applyMusicVolume();
}

float AudioEngine::getMusicMixerLevel() const { return muted_ ? 0.f : musicVolume_; }

void AudioEngine::applyMusicVolume() {
    if (available_) Mix_VolumeMusic(mixerVolume(getMusicMixerLevel()));
}

void AudioEngine::setEffectsVolume(float volume) { volume_ = std::clamp(volume, 0.f, 1.f); }

unsigned AudioEngine::getPlayCount(const std::string& file) const {
    auto it = plays_.find(file);
    return it == plays_.end() ? 0 : it->second;
}

}  // namespace tern
