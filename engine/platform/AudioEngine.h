// Short sound effects (SDL_mixer). With no audio device the engine stays silent after one log
// line; every call then does nothing.
#pragma once
#include <map>
#include <string>

namespace tern {

class AudioEngine {
public:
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
    bool isAvailable() const { return available_; }
    bool isPreloaded(const std::string& file) const { return chunks_.count(file) != 0; }
    /// Playbacks started so far (tests use it to see what played).
    unsigned getPlayCount(const std::string& file) const;
    void resetPlayCounts() { plays_.clear(); }

private:
    AudioEngine();
    ~AudioEngine();
    void* chunkFor(const std::string& file);
    std::map<std::string, void*> chunks_;
    std::map<std::string, unsigned> plays_;
    float volume_ = 1.0f;
    bool available_ = false;
    bool muted_ = false;
    unsigned nextId_ = 1;
};

}  // namespace tern
