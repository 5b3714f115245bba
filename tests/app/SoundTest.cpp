// The game's sound effects over the engine's effect player, the player itself (playbacks,
// volume, missing files, a machine without an audio device) and the mixing of effects.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SoundManager.h"
#include "tern.h"

using tern::EffectMixer;

TEST(SoundManager, PreloadsTheFiveEffectsAtEightTenthsVolume) {
    SoundManager::getInstance();
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable()) << "the test audio driver should open";
    for (const char* file : {"slide.wav", "fail.wav", "win.wav", "swipe2.wav", "tap.wav"})
        EXPECT_TRUE(audio->isPreloaded(file)) << file;
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.8f);
}

TEST(SoundManager, EachOperationPlaysItsOwnFileOnce) {
    struct Case {
        void (SoundManager::*play)();
        const char* file;
    };
    const Case cases[] = {
        {&SoundManager::tabSound, "tap.wav"},      {&SoundManager::slideSound, "slide.wav"},
        {&SoundManager::winSound, "win.wav"},      {&SoundManager::failSound, "fail.wav"},
        {&SoundManager::swipeSound, "swipe2.wav"},
    };
    SoundManager* sound = SoundManager::getInstance();
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    for (const Case& c : cases) {
        audio->resetPlayCounts();
        (sound->*c.play)();
        for (const Case& other : cases)
            EXPECT_EQ(audio->getPlayCount(other.file), other.file == c.file ? 1u : 0u)
                << "playing " << c.file << ", count of " << other.file;
    }
    audio->stopAllEffects();
}

TEST(AudioEngine, AnEffectPlaysAtTheEffectsVolumeTimesItsGain) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    struct Case {
        float volume, gain, pan;
        float left, right;
    };
    const Case cases[] = {
        {0.8f, 1.0f, 0.0f, 0.8f, 0.8f},  {0.8f, 0.5f, 0.0f, 0.4f, 0.4f}, {1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
        {0.5f, 0.0f, 0.0f, 0.0f, 0.0f},  {2.0f, 1.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 0.5f, 1.0f},
        {0.8f, 1.0f, -1.0f, 0.8f, 0.0f}, {1.0f, 1.0f, 3.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " gain " << c.gain << " pan " << c.pan);
        audio->stopAllEffects();
        audio->setEffectsVolume(c.volume);
        EXPECT_NE(audio->playEffect("tap.wav", true, 1.0f, c.pan, c.gain), 0u);
        const std::vector<EffectMixer::Playback> playing = audio->playingEffects();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0].name, "tap.wav");
        EXPECT_FLOAT_EQ(playing[0].left, c.left);
        EXPECT_FLOAT_EQ(playing[0].right, c.right);
    }
    audio->stopAllEffects();
    audio->setEffectsVolume(SoundManager::EFFECTS_VOLUME);
}

TEST(AudioEngine, ManyEffectsAtOnceAllPlayUpToTheLimit) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    audio->stopAllEffects();
    // A looped effect plays until stopped, however slowly the test runs.
    for (size_t i = 0; i < EffectMixer::MAX_PLAYBACKS; ++i)
        ASSERT_NE(audio->playEffect("tap.wav", true), 0u) << "effect " << i;
    EXPECT_EQ(audio->playingEffects().size(), EffectMixer::MAX_PLAYBACKS);
    EXPECT_EQ(audio->playEffect("tap.wav", true), 0u) << "one more than the limit is dropped";
    audio->stopAllEffects();
    EXPECT_TRUE(audio->playingEffects().empty());
    EXPECT_NE(audio->playEffect("tap.wav"), 0u) << "stopped, there is room again";
    audio->stopAllEffects();
}

TEST(AudioEngine, MutedEffectsAreCountedButNotHeard) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    audio->stopAllEffects();
    audio->resetPlayCounts();
    ASSERT_NE(audio->playEffect("slide.wav", true), 0u);
    audio->setMuted(true);
    EXPECT_TRUE(audio->playingEffects().empty()) << "muting stops what plays";
    EXPECT_EQ(audio->playEffect("tap.wav"), 0u);
    EXPECT_EQ(audio->getPlayCount("tap.wav"), 1u);
    EXPECT_TRUE(audio->playingEffects().empty());
    audio->setMuted(false);
    EXPECT_NE(audio->playEffect("tap.wav"), 0u);
    audio->stopAllEffects();
}

namespace {

std::shared_ptr<const EffectMixer::Samples> samples(std::vector<int16_t> stereo) {
    return std::make_shared<const EffectMixer::Samples>(std::move(stereo));
}

std::vector<int16_t> mixed(EffectMixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2, 12345);
    mixer.mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(EffectMixer, SumsPlaybacksAtTheirGainsEndsThemAndLoops) {
    EffectMixer mixer;
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{0, 0, 0, 0})) << "silence when nothing plays";

    const unsigned once = mixer.start("a", samples({1000, -1000, 2000, -2000}), false, 1.0f, 0.5f);
    const unsigned looped = mixer.start("b", samples({100, 100}), true, 0.5f, 1.0f);
    EXPECT_NE(once, 0u);
    EXPECT_NE(looped, once);
    // Frame by frame: a at (1, 0.5) for two frames, b at (0.5, 1) on every frame.
    EXPECT_EQ(mixed(mixer, 3), (std::vector<int16_t>{1050, -400, 2050, -900, 50, 100}));
    ASSERT_EQ(mixer.playing().size(), 1u) << "the one-shot ended";
    EXPECT_EQ(mixer.playing()[0].name, "b");
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{50, 100, 50, 100})) << "the loop goes on";
    mixer.stopAll();
    EXPECT_TRUE(mixer.playing().empty());
    EXPECT_EQ(mixed(mixer, 1), (std::vector<int16_t>{0, 0}));
}

TEST(EffectMixer, ClipsTheSumGainsAndRefusals) {
    EffectMixer mixer;
    for (int i = 0; i < 3; ++i) mixer.start("loud", samples({30000, -30000}), false, 1.0f, 1.0f);
    EXPECT_EQ(mixed(mixer, 1), (std::vector<int16_t>{32767, -32768})) << "three loud ones clip, not wrap";

    // Gains outside [0, 1] are clamped; an empty sound or none starts nothing.
    mixer.start("clamped", samples({1000, 1000}), false, 4.0f, -1.0f);
    ASSERT_EQ(mixer.playing().size(), 1u);
    EXPECT_FLOAT_EQ(mixer.playing()[0].left, 1.0f);
    EXPECT_FLOAT_EQ(mixer.playing()[0].right, 0.0f);
    EXPECT_EQ(mixed(mixer, 1), (std::vector<int16_t>{1000, 0}));
    EXPECT_EQ(mixer.start("empty", samples({}), false, 1.0f, 1.0f), 0u);
    EXPECT_EQ(mixer.start("none", nullptr, false, 1.0f, 1.0f), 0u);
    EXPECT_TRUE(mixer.playing().empty());
}

TEST(AudioEngine, AMissingFileIsLoggedOnceAndStillCounted) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    audio->resetPlayCounts();
    tern::LogCapture log;
    audio->preloadEffect("no-such-effect.wav");
    EXPECT_FALSE(audio->isPreloaded("no-such-effect.wav"));
    EXPECT_EQ(audio->playEffect("no-such-effect.wav"), 0u);
    EXPECT_EQ(audio->getPlayCount("no-such-effect.wav"), 1u);
    for (int i = 0; i < 24; ++i) audio->playEffect("no-such-effect.wav");
    EXPECT_EQ(audio->getPlayCount("no-such-effect.wav"), 25u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Sound effect \"no-such-effect.wav\" not found"})
        << "a missing file is logged once, however often it is asked for";
}

// Run in a child process: the player is a process singleton that the game keeps a pointer to.
TEST(AudioEngineDeathTest, WithoutAnAudioDeviceItIsSilentAfterOneLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            tern::AudioEngine::end();
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            tern::LogCapture log;
            tern::AudioEngine* audio = tern::AudioEngine::getInstance();
            audio->preloadEffect("tap.wav");
            const unsigned id = audio->playEffect("tap.wav");
            const bool ok = !audio->isAvailable() && id == 0 && !audio->isPreloaded("tap.wav") &&
                            audio->getPlayCount("tap.wav") == 1 && log.lines().size() == 1 &&
                            log.lines()[0].rfind("No audio device", 0) == 0;
            tern::AudioEngine::end();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
