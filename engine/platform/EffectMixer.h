// Mixes short sound effects into 16-bit stereo: each playback has its own gains for the left and
// right channel, plays once or loops, and ends by itself. No device: the audio engine calls
// mix() from the device's callback (under the device's lock), tests call it directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tern {

class EffectMixer {
public:
    /// Interleaved 16-bit stereo frames at the output rate.
    using Samples = std::vector<int16_t>;
    /// Beyond this many playbacks at once a new one is dropped rather than growing without end.
    static constexpr size_t MAX_PLAYBACKS = 256;

    struct Playback {
        unsigned id;
        std::string name;
        float left, right;
        bool loop;
    };

    /// Starts a playback of samples; gains are clamped to [0, 1]. Returns its id, 0 when no
    /// playback could be started (nothing to play, or MAX_PLAYBACKS already playing).
    unsigned start(const std::string& name, std::shared_ptr<const Samples> samples, bool loop, float left, float right);
    void stopAll();
    /// Writes frames stereo frames: the sum of every playback, each at its gains, clipped to
    /// 16 bits; silence where nothing plays. Playbacks that reach their end stop.
    void mix(int16_t* out, size_t frames);
    /// The playbacks under way, oldest first.
    std::vector<Playback> playing() const;

private:
    struct Voice {
        Playback info;
        std::shared_ptr<const Samples> samples;
        size_t at = 0;                // next sample (not frame)
        int32_t left = 0, right = 0;  // gains in 1/32768
    };
    std::vector<Voice> voices_;
    std::vector<int32_t> sum_;
    unsigned nextId_ = 1;
};

}  // namespace tern
