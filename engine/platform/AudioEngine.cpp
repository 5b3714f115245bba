#include "platform/AudioEngine.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <SDL2/SDL.h>

#include "core/Log.h"
#include "core/LogOnce.h"
#include "platform/FileUtils.h"

namespace tern {

namespace {

AudioEngine* instance = nullptr;

// Holds the device's lock, so that the callback never sees a playback half started.
class DeviceLock {
public:
    explicit DeviceLock(unsigned device) : device_(device) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    unsigned device_;
};

// The WAV file as 16-bit stereo at the mixing rate; empty when it cannot be read.
EffectMixer::Samples loadWav(const std::string& path, std::string* problem) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        *problem = SDL_GetError();
        return {};
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, AudioEngine::RATE) < 0) {
        *problem = SDL_GetError();
        SDL_FreeWAV(data);
        return {};
    }
    std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        *problem = SDL_GetError();
        return {};
    }
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    EffectMixer::Samples samples(bytes / sizeof(int16_t));
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    if (samples.size() < 2) *problem = "no sound in it";
    return samples;
}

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
    // The audio drivers print their probing complaints (a machine with no sound device gets a
    // screenful) to the terminal: they belong in the log.
    OutputToLog quiet(2);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("No audio device (%s); sound effects are silent", SDL_GetError());
        return;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioEngine::fill;
    want.userdata = this;
    // Exactly this format: SDL converts to the device's own.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        log("No audio device (%s); sound effects are silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

AudioEngine::~AudioEngine() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioEngine::fill(void* engine, unsigned char* stream, int bytes) {
    // SDL holds the device's lock while it asks for samples.
    auto* self = static_cast<AudioEngine*>(engine);
    self->mixer_.mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

std::shared_ptr<const EffectMixer::Samples> AudioEngine::soundFor(const std::string& file) {
    auto it = sounds_.find(file);
    if (it != sounds_.end()) return it->second;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        logOnce("Sound effect \"%s\" not found", file.c_str());
        return nullptr;
    }
    std::string problem;
    EffectMixer::Samples samples = loadWav(path, &problem);
    if (!problem.empty()) {
        logOnce("Sound effect \"%s\" could not be loaded: %s", path.c_str(), problem.c_str());
        return nullptr;
    }
    auto sound = std::make_shared<const EffectMixer::Samples>(std::move(samples));
    sounds_[file] = sound;
    return sound;
}

void AudioEngine::preloadEffect(const std::string& file) {
    if (!device_) return;
    soundFor(file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan, float gain) {
    // Counted before anything can fail, so tests see what the game asked for even when silent.
    ++plays_[file];
    if (!device_ || muted_) return 0;
    std::shared_ptr<const EffectMixer::Samples> sound = soundFor(file);
    if (!sound) return 0;
    // Centred, both sides at full level; panned, the far side fades out. There is no pitch
    // control: every effect plays at 1.0.
    pan = std::clamp(pan, -1.f, 1.f);
    const float level = std::clamp(volume_ * gain, 0.f, 1.f);
    DeviceLock lock(device_);
    return mixer_.start(file, std::move(sound), loop, level * std::min(1.f, 1.f - pan),
                        level * std::min(1.f, 1.f + pan));
}

void AudioEngine::stopAllEffects() {
    if (!device_) return;
    DeviceLock lock(device_);
    mixer_.stopAll();
}

std::vector<EffectMixer::Playback> AudioEngine::playingEffects() const {
    if (!device_) return {};
    DeviceLock lock(device_);
    return mixer_.playing();
}

void AudioEngine::setMuted(bool muted) {
    muted_ = muted;
    if (muted) stopAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) { volume_ = std::clamp(volume, 0.f, 1.f); }

unsigned AudioEngine::getPlayCount(const std::string& file) const {
    auto it = plays_.find(file);
    return it == plays_.end() ? 0 : it->second;
}

}  // namespace tern
