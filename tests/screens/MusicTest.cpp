// The music as a player meets it: the menus' loop on the title and level selection, the play
// loop in a level, lowered under the pause overlay; the music switch kept in the settings and
// the mute key silencing music and effects alike.
#include <SDL2/SDL_mixer.h>

#include "ScreensFixture.h"
#include "app/SoundManager.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"

using namespace tern;

// The tests set two views side by side: the track the audio engine names, and what SDL_mixer
// itself is doing. Neither is enough alone, since a track can be named while nothing sounds or
// while its volume is wrong.
class MusicTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The sound manager is shared by all tests, so its switches may stand as the last test
        // left them. A toggle flips whatever it finds, hence the query before each one: the result
        // must be music on, mute off and no ducking.
        sound()->applySavedMute();
        if (!sound()->isMusicOn()) sound()->toggleMusic();
        if (sound()->isMuted()) sound()->toggleMute();
        sound()->duckMusic(false);
        // Failing here keeps the test body from running, so a missing audio device is not reported
        // as wrong music.
        ASSERT_TRUE(audio()->isAvailable()) << "the test audio driver should open";
    }
    void TearDown() override {
        audio()->stopMusic();
        ScreensTest::TearDown();
    }
    static SoundManager* sound() { return SoundManager::getInstance(); }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    /// What the mixer is really playing, and how loud.
    static bool mixerPlays() { return Mix_PlayingMusic() != 0; }
    // Passing -1 reads the mixer's volume without changing it. The mixer counts in whole steps up
    // to 128, so one step is about 0.008 of full volume; the 0.01 tolerance in the tests leaves
    // room for that rounding.
    static float mixerVolume() { return static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME; }
};

TEST_F(MusicTest, EachScreenPlaysItsLoopAndThePauseOverlayLowersIt) {
    runScene(WelcomScene::create());
    EXPECT_EQ(audio()->getMusic(), SoundManager::kMenuMusic);
    EXPECT_TRUE(mixerPlays());

    setProgress(3, {});
    auto* selection = LevelScene::create();
    Director::getInstance()->replaceScene(selection);
    TestDriver::runFrames(2);
    EXPECT_EQ(audio()->getMusic(), SoundManager::kMenuMusic) << "the menus share one loop, which runs on";

    selection->Menu_Handler(selection->getLevelMenu()->getChildByTag(1));
    ASSERT_TRUE(runUntil([] { return dynamic_cast<MainScene*>(Director::getInstance()->getRunningScene()); }, 60));
    EXPECT_EQ(audio()->getMusic(), SoundManager::kPlayMusic);
    EXPECT_TRUE(mixerPlays());
    // Read from the mixer before pausing, so that the ducked and the restored volume are both
    // measured against what really sounded.
    const float full = mixerVolume();
    EXPECT_NEAR(full, SoundManager::kMusicVolume, 0.01f);

    auto* game = static_cast<MainScene*>(Director::getInstance()->getRunningScene());
    game->getGameLayer()->pauseGame();
    TestDriver::runFrames(2);
    EXPECT_NEAR(mixerVolume(), full * SoundManager::kDuckedShare, 0.01f) << "ducked under the pause overlay";
    game->getGameLayer()->resumeGame();
    TestDriver::runFrames(2);
    EXPECT_NEAR(mixerVolume(), full, 0.01f) << "back up when play goes on";
    EXPECT_EQ(audio()->getMusic(), SoundManager::kPlayMusic);

    game->getGameLayer()->menuQuitCallback(nullptr);
    ASSERT_TRUE(runUntil([] { return dynamic_cast<LevelScene*>(Director::getInstance()->getRunningScene()); }, 60));
    EXPECT_EQ(audio()->getMusic(), SoundManager::kMenuMusic) << "back in the menus";
}

TEST_F(MusicTest, TheMusicSwitchIsSavedAndLeavesTheEffectsAlone) {
    runScene(WelcomScene::create());
    ASSERT_TRUE(mixerPlays());

    sound()->toggleMusic();
    EXPECT_FALSE(sound()->isMusicOn());
    EXPECT_FALSE(mixerPlays());
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check. The same holds for the default of false further down.
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey(SoundManager::kMusicKey, true)) << "saved at once";
    audio()->resetPlayCounts();
    sound()->tabSound();
    EXPECT_EQ(audio()->getPlayCount("tap.wav"), 1u);
    EXPECT_FALSE(audio()->isMuted()) << "the effects still sound";

    // A new screen keeps it off; the saved setting comes back at the next start.
    setProgress(3, {});
    Director::getInstance()->replaceScene(LevelScene::create());
    TestDriver::runFrames(2);
    EXPECT_FALSE(mixerPlays());
    sound()->applySavedMusic();
    EXPECT_FALSE(sound()->isMusicOn());

    // The level selection opened while music was off. Its loop has to start now without the screen
    // asking again, so the wanted track must outlast the silence.
    sound()->toggleMusic();
    EXPECT_TRUE(mixerPlays()) << "on again, the screen's loop plays";
    EXPECT_EQ(audio()->getMusic(), SoundManager::kMenuMusic);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(SoundManager::kMusicKey, false));
}

TEST_F(MusicTest, MuteSilencesTheMusicTooAndItComesBackInStep) {
    runScene(WelcomScene::create());
    ASSERT_TRUE(mixerPlays());
    sound()->toggleMute();
    EXPECT_TRUE(sound()->isMuted());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    // Mute works through the volume alone. Stopping the track instead would make it start over on
    // unmuting.
    EXPECT_TRUE(mixerPlays()) << "it runs on unheard";
    sound()->toggleMute();
    EXPECT_NEAR(mixerVolume(), SoundManager::kMusicVolume, 0.01f);
}

TEST_F(MusicTest, AMissingMusicFileIsOneLogLineAndSilence) {
    LogCapture log;
    audio()->playMusic("no-such-music.ogg");
    audio()->stopMusic();
    // The stop in between makes this a fresh request for the same file, yet the log must hold a
    // single line for both. The whole list is compared, so an extra message of another kind fails
    // too.
    audio()->playMusic("no-such-music.ogg");
    EXPECT_FALSE(mixerPlays());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Music \"no-such-music.ogg\" not found"});
}
