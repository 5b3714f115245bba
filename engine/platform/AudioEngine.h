// Short sound effects, mixed by the engine (EffectMixer) into SDL's audio device. With no audio
// device the engine stays silent after one log line; every call then does nothing.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/EffectMixer.h"

namespace tern {

class AudioEngine {
public:
    /// The rate and layout effects are mixed in; SDL converts to whatever the device wants.
    static constexpr int RATE = 44100;

    static AudioEngine* getInstance();
    static void end();

    void preloadEffect(const std::string& file);
    /// Starts one playback on top of others; returns a playback id, 0 when silent.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return volume_; }
    /// Muted, new effects are counted but not heard, and playing ones stop.
    void setMuted(bool muted);
    bool isMuted() const { return muted_; }
    bool isAvailable() const { return device_ != 0; }
    bool isPreloaded(const std::string& file) const { return sounds_.count(file) != 0; }
    /// Playbacks started so far (tests use it to see what played).
    unsigned getPlayCount(const std::string& file) const;
    void resetPlayCounts() { plays_.clear(); }
    /// The playbacks the device is mixing now, with their gains.
    std::vector<EffectMixer::Playback> playingEffects() const;

private:
    AudioEngine();
    ~AudioEngine();
    std::shared_ptr<const EffectMixer::Samples> soundFor(const std::string& file);
    static void fill(void* engine, unsigned char* stream, int bytes);

    std::map<std::string, std::shared_ptr<const EffectMixer::Samples>> sounds_;
    std::map<std::string, unsigned> plays_;
    EffectMixer mixer_;  // used under the device's lock
    unsigned device_ = 0;
    float volume_ = 1.0f;
    bool muted_ = false;
};

}  // namespace tern
