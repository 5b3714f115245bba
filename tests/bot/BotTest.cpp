// The built-in player on the real playfield, headless.
#include <cstdlib>

#include <chipmunk/chipmunk.h>

#include <gtest/gtest.h>

#include "PlayfieldTestAccess.h"
#include "ProgressFixture.h"
#include "app/GameManager.h"
#include "bot/Bot.h"
#include "field/Rules.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace {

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
            for (const tern::InputEvent& e : events) tern::TestDriver::deliver(e);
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
    EXPECT_GE(result.cleared, 100.f - rules::kWinShare) << result.line();
    EXPECT_GE(result.stars, 1);
    EXPECT_GE(result.cuts, 1);
    EXPECT_LT(result.frames, kLimit) << result.line();
}

INSTANTIATE_TEST_SUITE_P(FirstRound, BotLevelTest, ::testing::Range(1, 7));

// The forecast a cut was planned on can be wrong. Here a ball is sent at the open path, which
// no plan made before could see; the bot must notice it while the path is open and close the
// cut some other way before the ball gets there. Each case loses the level without that.
struct Threat {
    const char* name;
    float into;   // how far the cut has run into the field when the ball is sent
    float ahead;  // where the ball crosses the runner's way, from the runner along its heading
    float speed;  // the ball's speed across the way, from 150 units to one side
};

void PrintTo(const Threat& threat, std::ostream* os) { *os << threat.name; }

class BotThreatTest : public BotTest, public ::testing::WithParamInterface<Threat> {};

TEST_P(BotThreatTest, ClosesTheCutAnotherWayWhenABallIsSentAtThePath) {
    const Threat threat = GetParam();
    startLevel(1, 0);
    Bot bot(1, 60L * 60);
    MainGameLayer* layer = nullptr;
    std::vector<tern::InputEvent> events;
    long frame = 0;
    auto step = [&] {
        events.clear();
        bot.eventsForFrame(frame++, &events);
        for (const tern::InputEvent& e : events) tern::TestDriver::deliver(e);
        tern::TestDriver::runFrames(1);
    };
    // Until the first cut has run far enough into the field.
    while (frame < 2000) {
        step();
        layer = Bot::activeLayer();
        if (layer && layer->view().cutting() &&
            layer->view().runnerPosition().distance(layer->view().pathPoints().getControlPointAtIndex(0)) > threat.into)
            break;
    }
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->view().pathPoints().count(), 1u) << "no cut began, or it has turned already";
    ASSERT_FALSE(layer->gameStopped());

    const cpVect v = layer->view().runnerVelocity();
    tern::Vec2 ahead(static_cast<float>(v.x), static_cast<float>(v.y));
    ahead = ahead / ahead.length();
    const tern::Vec2 runner = layer->view().runnerPosition();
    // From the side nearer the middle of the screen.
    const tern::Vec2 middle(320, 568);
    tern::Vec2 across(ahead.y, -ahead.x);
    if ((runner + across * 150.f).distance(middle) > (runner - across * 150.f).distance(middle)) across = -across;
    const tern::Vec2 from = runner + ahead * threat.ahead + across * 150.f;
    tern::PhysicsSprite* ball = PlayfieldTestAccess::everyBall(*layer).front();
    cpBodySetPosition(ball->getCPBody(), cpv(from.x, from.y));
    cpBodySetVelocity(ball->getCPBody(), cpv(-across.x * threat.speed, -across.y * threat.speed));

    long closedAt = -1;
    for (long k = 0; k < 180 && !layer->gameStopped(); ++k) {
        step();
        if (!layer->view().cutting()) {
            closedAt = k;
            break;
        }
    }
    EXPECT_FALSE(layer->gameStopped()) << "the ball met the path";
    EXPECT_GE(closedAt, 0) << "the cut was still open";
}

INSTANTIATE_TEST_SUITE_P(
    SentAtThePath, BotThreatTest,
    ::testing::Values(Threat{"AcrossTheWayAhead", 30.f, 180.f, 400.f},  // turn away before the ball crosses
                      Threat{"AtTheLaidLeg", 100.f, -40.f, 300.f}),     // close the cut before the ball gets there
    [](const ::testing::TestParamInfo<Threat>& info) { return std::string(info.param.name); });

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
