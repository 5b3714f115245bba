// Short sound effects and one looped music track at a time (SDL_mixer; the music streams from
// its file). With no audio device the engine stays silent after one log line; every call then
// does nothing.
#pragma once
#include <map>
#include <set>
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
    /// Starts a music file looping forever, fading in over fadeSeconds, in place of the one
    /// playing. The file already playing is left as it is. A missing file is one log line.
    void playMusic(const std::string& file, float fadeSeconds = 0.5f);
    /// Stops the music at once.
    void stopMusic();
    /// A music file that is not there yet but is on its way (a browser fetches the loops after
    /// the first frame): asked for before it arrives, it waits without a "not found" line.
    void expectMusicFile(const std::string& file);
    /// A file that was missing has arrived: the loop asked for under that name starts now.
    void musicFileArrived(const std::string& file);
    /// The file the music plays ("" when none), as asked, even when silent.
    const std::string& getMusic() const { return musicFile_; }
    void setMusicVolume(float volume);
    float getMusicVolume() const { return musicVolume_; }
    /// The level the mixer plays the music at now (0 to 1): its volume, or 0 when muted.
    float getMusicMixerLevel() const;
    /// Muted, new effects are counted but not heard, playing ones stop, and the music is paused;
    /// when the sound comes back it picks up where it would be had it gone on (in step with
    /// the time that passed), without having been decoded meanwhile.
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
    void applyMusicVolume();
    void holdMusic();
    void resumeMusic();
    std::map<std::string, void*> chunks_;
    std::map<std::string, unsigned> plays_;
    void* music_ = nullptr;
    std::set<std::string> expectedMusic_;
    std::string musicFile_;
    float musicVolume_ = 1.0f;
    float volume_ = 1.0f;
    bool available_ = false;
    bool muted_ = false;
    // Paused for the mute: when, and where in the track (seconds; negative when unknown).
    bool musicHeld_ = false;
    unsigned long long heldAt_ = 0;
    double heldPosition_ = -1.0;
    unsigned nextId_ = 1;
};

}  // namespace tern
