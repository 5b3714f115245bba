// The game's sound effects over the engine's effect player, and the player itself: channels,
// volume, missing files and a machine without an audio device.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include "app/SoundManager.h"
#include "tern.h"

namespace {

// The channels playing right now.
std::vector<int> playingChannels() {
    // Mix_AllocateChannels(-1) changes nothing and returns the current channel count. Asking for
    // it here means that channels the player added later are searched too.
    std::vector<int> channels;
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c)
        if (Mix_Playing(c)) channels.push_back(c);
    return channels;
}

}  // namespace

TEST(SoundManager, DecodesEveryEffectOneByOneTheTapFirstAtEightTenthsVolume) {
    SoundManager* sound = SoundManager::getInstance();
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable()) << "the test audio driver should open";
    // Every effect the game plays is decoded by start-up's later steps, none forgotten.
    const std::vector<const char*> names = SoundManager::laterEffects();
    const std::vector<std::string> later(names.begin(), names.end());
    EXPECT_EQ(later, (std::vector<std::string>{"tap.wav", "slide.wav", "fail.wav", "win.wav", "swipe2.wav", "star1.wav",
                                               "star2.wav", "star3.wav"}));
    for (const std::string& file : later) {
        sound->preloadEffect(file.c_str());
        EXPECT_TRUE(audio->isPreloaded(file)) << file;
    }
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.8f);
}

// Calls the five methods through member pointers. After each call the counts of all five files are
// compared, so a method that plays the wrong file, a second file or its own file twice fails.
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
        // Counts add up over the life of the player, so they are cleared to make the expected
        // values exactly 1 for the row's file and 0 for the other four.
        audio->resetPlayCounts();
        (sound->*c.play)();
        // Comparing file pointers is enough to recognise the row's own file, since both pointers
        // come from the same table and its names differ.
        for (const Case& other : cases)
            EXPECT_EQ(audio->getPlayCount(other.file), other.file == c.file ? 1u : 0u)
                << "playing " << c.file << ", count of " << other.file;
    }
    // Leaves no channel busy for the tests that count playing channels.
    audio->stopAllEffects();
}

TEST(AudioEngine, AnEffectPlaysAtTheEffectsVolumeTimesItsGain) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    struct Case {
        float volume, gain;
        int mixerVolume;
    };
    const Case cases[] = {{0.8f, 1.0f, 102}, {0.8f, 0.5f, 51}, {1.0f, 1.0f, 128}, {0.5f, 0.0f, 0}, {2.0f, 1.0f, 128}};
    for (const Case& c : cases) {
        audio->stopAllEffects();
        audio->setEffectsVolume(c.volume);
        EXPECT_NE(audio->playEffect("tap.wav", true, 1.0f, 0.0f, c.gain), 0u);
        std::vector<int> channels = playingChannels();
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(Mix_Volume(channels[0], -1), c.mixerVolume) << "volume " << c.volume << " gain " << c.gain;
    }
    audio->stopAllEffects();
    audio->setEffectsVolume(SoundManager::kEffectsVolume);
}

TEST(AudioEngine, MoreEffectsThanChannelsAllPlay) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    audio->stopAllEffects();
    // Taken at run time because earlier tests may have made the player add channels. From 8
    // channels, for example, 18 effects are started, and the player has to find room for ten more.
    const int before = Mix_AllocateChannels(-1);
    const int wanted = before + 10;
    // A looped effect holds its channel until stopped, however slowly the test runs.
    for (int i = 0; i < wanted; ++i) EXPECT_NE(audio->playEffect("tap.wav", true), 0u) << "effect " << i;
    EXPECT_EQ(static_cast<int>(playingChannels().size()), wanted);
    audio->stopAllEffects();
    EXPECT_TRUE(playingChannels().empty());
}

TEST(AudioEngine, AMissingFileIsLoggedOnceAndStillCounted) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    audio->resetPlayCounts();
    // Captures from the first request on. The preload accounts for the one expected line, and the
    // 25 plays after it, 1 + 24, return no sound and add no line but are still counted.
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
    // The threadsafe style starts the test program anew for the child instead of continuing a fork
    // of this process, whose audio threads a fork would not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child drops any existing player before naming a driver SDL cannot open, so the next
    // getInstance() has to open audio again and fail. Its exit code carries the verdict, 0 when
    // all conditions hold, and _Exit leaves without running static destructors or exit handlers.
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

// A build that ships its effects as Ogg Vorbis (the browser's) keeps the names the game asks
// for: "x.wav" plays x.ogg when only that is there, and a name with neither stays missing.
TEST(AudioEngine, AnEffectAskedForAsWavPlaysItsOggVorbisTwin) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();
    files->addSearchPath(QUILLANE_TEST_SOURCE_DIR "/fixtures", true);
    tern::LogCapture log;
    audio->preloadEffect("vorbis-effect.wav");
    audio->preloadEffect("no-such-effect.wav");
    files->setSearchPaths(before);
    EXPECT_TRUE(audio->isPreloaded("vorbis-effect.wav")) << "log: " << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_FALSE(audio->isPreloaded("no-such-effect.wav"));
}

// Music asked for before its file is there (a browser fetches the loops after the first frame)
// waits without a complaint and starts when the file arrives under that name, and only then.
TEST(AudioEngine, MusicWhoseFileArrivesLaterStartsThen) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    char dir[] = "/tmp/quillane-late-music-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const std::vector<std::string> before = files->getSearchPaths();
    files->addSearchPath(dir, true);
    tern::LogCapture log;
    audio->expectMusicFile("late-music.ogg");
    audio->playMusic("late-music.ogg", 0.f);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_FALSE(log.contains("Music \"late-music.ogg\" not found")) << "it is on its way";
    const std::string target = std::string(dir) + "/late-music.ogg";
    std::filesystem::copy_file(QUILLANE_TEST_SOURCE_DIR "/fixtures/vorbis-effect.ogg", target);
    audio->musicFileArrived("other-music.ogg");
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "another file's arrival starts nothing";
    audio->musicFileArrived("late-music.ogg");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(audio->getMusic(), "late-music.ogg");
    audio->stopMusic();
    files->setSearchPaths(before);
    std::filesystem::remove_all(dir);
}

// Muted, the music is paused rather than decoded for nobody, and when the sound comes back it
// is where it would have been had it played on; music started while muted waits paused.
TEST(AudioEngine, MutedMusicIsPausedAndComesBackInStep) {
    tern::AudioEngine* audio = tern::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isAvailable());
    audio->setMuted(false);
    audio->playMusic("music_menu.ogg", 0.f);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    audio->setMuted(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    const double held = Mix_GetMusicPosition(nullptr);
    ASSERT_GE(held, 0.0);
    SDL_Delay(300);
    EXPECT_NEAR(Mix_GetMusicPosition(nullptr), held, 0.05) << "nothing is decoded while muted";
    audio->setMuted(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    const double back = Mix_GetMusicPosition(nullptr);
    EXPECT_GE(back, held + 0.25) << "the 0.3 s that passed are skipped, not played late";
    EXPECT_LT(back, held + 5.0);

    audio->stopMusic();
    audio->setMuted(true);
    audio->playMusic("music_menu.ogg", 0.f);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "started muted";
    audio->setMuted(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio->stopMusic();
}
