/*
 * Mixes voices in fixed point: start() turns float gains into integers and queues a voice, and
 * mix() adds the voices into a 32-bit buffer, drops those that have ended, then clips the sums to
 * 16 bits. The voices share one vector in start order. Nothing here locks it, so callers must keep
 * start(), stopAll(), playing() and mix() from overlapping.
 */
#include "platform/EffectMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tern {

namespace {

constexpr int32_t UNITY = 32768;

int32_t fixedGain(float gain) { return static_cast<int32_t>(std::lround(std::clamp(gain, 0.f, 1.f) * UNITY)); }

}  // namespace

unsigned EffectMixer::start(const std::string& name, std::shared_ptr<const Samples> samples, bool loop, float left,
                            float right) {
    if (!samples || samples->size() < 2 || voices_.size() >= MAX_PLAYBACKS) return 0;
    Voice voice;
    voice.info = Playback{nextId_, name, std::clamp(left, 0.f, 1.f), std::clamp(right, 0.f, 1.f), loop};
    voice.samples = std::move(samples);
    voice.left = fixedGain(left);
    voice.right = fixedGain(right);
    voices_.push_back(std::move(voice));
    // Ids wrap past the top without ever being 0, the "nothing started" answer.
    if (++nextId_ == 0) nextId_ = 1;
    return voices_.back().info.id;
}

void EffectMixer::stopAll() { voices_.clear(); }

void EffectMixer::mix(int16_t* out, size_t frames) {
    const size_t count = frames * 2;
    sum_.assign(count, 0);
    for (Voice& voice : voices_) {
        const Samples& samples = *voice.samples;
        // Rounded down to whole frames: a trailing odd sample is not played, and voice.at stays
        // even, on a left sample.
        const size_t length = samples.size() & ~size_t{1};
        size_t i = 0;
        while (i < count && voice.at < length) {
            // With 8 samples wanted, a 6-sample loop at position 4 gives 2, rewinds to 0, then
            // gives the other 6.
            const size_t run = std::min(count - i, length - voice.at);
            for (size_t k = 0; k < run; k += 2) {
                sum_[i + k] += samples[voice.at + k] * voice.left / UNITY;
                sum_[i + k + 1] += samples[voice.at + k + 1] * voice.right / UNITY;
            }
            i += run;
            voice.at += run;
            if (voice.at >= length && voice.info.loop) voice.at = 0;
        }
    }
    // Looping voices were already rewound to 0, so only finished one-shot voices match.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.at >= (v.samples->size() & ~size_t{1}); }),
                  voices_.end());
    // Clipped only after all voices are summed: 30000 + 10000 - 15000 comes out as 25000, not cut
    // short midway.
    constexpr int32_t low = std::numeric_limits<int16_t>::min(), high = std::numeric_limits<int16_t>::max();
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(std::clamp(sum_[i], low, high));
}

std::vector<EffectMixer::Playback> EffectMixer::playing() const {
    std::vector<Playback> list;
    list.reserve(voices_.size());
    for (const Voice& voice : voices_) list.push_back(voice.info);
    return list;
}

}  // namespace tern
