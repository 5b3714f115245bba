// The built-in player on the real playfield, headless.
#include <cstdlib>

#include <gtest/gtest.h>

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
    void SetUp() override {
        tern::TestDriver::reset();
        tern::UserDefault* settings = tern::UserDefault::getInstance();
        settings->setIntegerForKey("bestlevel", 1);
        settings->setBoolForKey("runatfirsttime", false);
        GameManager::getInstance()->reloadForTesting();
        GameManager::getInstance()->setLevelScene(nullptr);
    }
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

TEST_F(BotTest, Survey) {
    const char* env = std::getenv("BOT_SURVEY");
    if (!env) GTEST_SKIP();
    const int first = std::atoi(env);
    const int count = std::getenv("BOT_COUNT") ? std::atoi(std::getenv("BOT_COUNT")) : 1;
    for (int level = first; level < first + count; ++level) {
        startLevel(level, level);
        Bot bot(1, 60L * 60 * 3);
        run(&bot, 60L * 60 * 4);
        ASSERT_EQ(bot.results().size(), 1u);
        std::printf("%s\n", bot.results()[0].line().c_str());
        tern::TestDriver::reset();
    }
}

}  // namespace
