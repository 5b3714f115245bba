// The built-in player on the real playfield, headless.
#include <cstdlib>

#include <gtest/gtest.h>

#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "bot/Bot.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace {

void deliver(const tern::InputEvent& e) {
    using Kind = tern::InputEvent::Kind;
    switch (e.kind) {
        case Kind::TouchBegan:
            tern::TestDriver::touchBegan(e.location, e.touchId);
            break;
        case Kind::TouchMoved:
            tern::TestDriver::touchMoved(e.location, e.touchId);
            break;
        case Kind::TouchEnded:
            tern::TestDriver::touchEnded(e.location, e.touchId);
            break;
        default:
            break;
    }
}

class BotTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::startFromProgress(1); }
    void TearDown() override { tern::TestDriver::reset(); }

    void startLevel(int level, long seed) {
        srand48(seed);
        GameManager::getInstance()->selectCurrentLevel(level);
        tern::Director::getInstance()->runWithScene(tern::Scene::create());
        tern::TestDriver::runFrames(1);
        tern::Director::getInstance()->pushScene(MainScene::create());
    }

    /// Runs the bot until it ends the run; the number of frames run.
    long run(Bot* bot, long maxFrames) {
        std::vector<tern::InputEvent> events;
        for (long frame = 0; frame < maxFrames; ++frame) {
            events.clear();
            bot->eventsForFrame(frame, &events);
            for (const tern::InputEvent& e : events) deliver(e);
            if (bot->endFrame() >= 0 && frame >= bot->endFrame()) return frame;
            tern::TestDriver::runFrames(1);
        }
        return maxFrames;
    }
};

class BotLevelTest : public BotTest, public ::testing::WithParamInterface<int> {};

// Every level of the first round, from the balls' starting places the game gives it. The
// limit is far beyond what a win takes (some 300 to 900 frames): a bot that stalls or wanders
// fails here instead of running on.
TEST_P(BotLevelTest, WinsTheLevelWellWithinTheFrameLimit) {
    const int level = GetParam();
    startLevel(level, 0);
    constexpr long kLimit = 60L * 60;
    Bot bot(1, kLimit);
    const long frames = run(&bot, kLimit + 1000);
    ASSERT_TRUE(bot.finished()) << "the run did not end after " << frames << " frames";
    ASSERT_EQ(bot.results().size(), 1u);
    const Bot::Result& result = bot.results()[0];
    EXPECT_TRUE(result.won) << result.line();
    EXPECT_EQ(result.level, level);
    EXPECT_GE(result.cleared, 80.f) << result.line();
    EXPECT_GE(result.stars, 1);
    EXPECT_GE(result.cuts, 1);
    EXPECT_LT(result.frames, kLimit) << result.line();
}

INSTANTIATE_TEST_SUITE_P(FirstRound, BotLevelTest, ::testing::Range(1, 7));

// A level not won in time still ends the run, with its result said, whatever levels were left.
TEST_F(BotTest, ALevelNotWonInTimeEndsTheRun) {
    startLevel(1, 0);
    Bot bot(3, 40);
    std::string said;
    bot.setResultCallback([&said](const Bot::Result& r) { said = r.line(); });
    const long frames = run(&bot, 2000);
    EXPECT_TRUE(bot.finished());
    EXPECT_LT(frames, 100);
    ASSERT_EQ(bot.results().size(), 1u);
    EXPECT_TRUE(bot.results()[0].outOfTime);
    EXPECT_FALSE(bot.results()[0].won);
    EXPECT_EQ(said.rfind("level 1 out-of-time ", 0), 0u) << said;
}

}  // namespace
