// Costs that grow with what a saved file or the command line may hold: opening level selection
// for any saved best level, and a frame's logic (physics, steering, actions) as the number of
// balls grows past what the early levels have.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "HeadlessEngine.h"
#include "app/GameManager.h"
#include "platform/ResidentMemory.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

bool setUp() { return bench_support::setUpHeadlessEngine(); }

// Saved progress as a player (or a hand-edited file) left it: best level and every star.
void saveProgress(int bestLevel) {
    tern::UserDefault* settings = tern::UserDefault::getInstance();
    settings->setIntegerForKey("bestlevel", bestLevel);
    settings->setBoolForKey("runatfirsttime", false);
    const int last = GameManager::boundLevel(bestLevel);
    for (int level = 1; level <= last; ++level)
        settings->setIntegerForKey("starforlevel" + std::to_string(level), level % 4);
    settings->flush();
    tern::UserDefault::destroyInstance();
    GameManager::getInstance()->reloadForTesting();
}

// From the saved value to the first frame of the list drawn.
void BM_LevelSelectionOpens(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless display");
        return;
    }
    saveProgress(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tern::TestDriver::reset();
        LevelScene* scene = LevelScene::create();
        tern::Director::getInstance()->runWithScene(scene);
        tern::TestDriver::runFrames(1);
        benchmark::DoNotOptimize(scene);
    }
    state.counters["highest"] = GameManager::getInstance()->getHighestLevel();
    tern::TestDriver::reset();
}
BENCHMARK(BM_LevelSelectionOpens)
    ->Arg(1)
    ->Arg(60)
    ->Arg(999)
    ->Arg(100000)
    ->Arg(2147483647)
    ->Unit(benchmark::kMillisecond);

// Level 60's round with this many normal balls, all moving: the frame's logic without drawing.
void BM_FrameLogicWithNormalBalls(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless display");
        return;
    }
    saveProgress(60);
    tern::TestDriver::reset();
    srand48(7);
    GameManager::getInstance()->selectCurrentLevel(60);
    tern::Director::getInstance()->runWithScene(tern::Scene::create());
    tern::TestDriver::runFrames(1);
    MainScene* scene = MainScene::create();
    MainGameLayer* layer = scene->getGameLayer();
    for (int i = 6; i < state.range(0); ++i) {
        const double x = 80 + drand48() * 480, y = 200 + drand48() * 700;
        layer->addNormalObjectToPos(tern::Vec2(static_cast<float>(x), static_cast<float>(y)));
    }
    tern::Director::getInstance()->pushScene(scene);
    tern::TestDriver::runFrames(30);
    tern::Scheduler* scheduler = tern::Director::getInstance()->getScheduler();
    for (auto _ : state) scheduler->update(1.f / 60.f);
    state.counters["balls"] = static_cast<double>(layer->view().fieldBalls().count());
    state.counters["fieldArea"] = layer->view().startingArea();
    tern::TestDriver::reset();
}
BENCHMARK(BM_FrameLogicWithNormalBalls)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(945)
    ->Unit(benchmark::kMicrosecond);

// Drawn headless frames of the title: the memory they add must not grow with their number (the
// offscreen driver once queued every frame's draws, 1.26 GB after 3,000 frames).
void BM_HeadlessFramesMemory(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless display");
        return;
    }
    saveProgress(1);
    tern::TestDriver::reset();
    tern::Director::getInstance()->runWithScene(WelcomScene::create());
    tern::TestDriver::runFrames(60);
    const double before = tern::residentMegabytes();
    for (auto _ : state) tern::TestDriver::runFrames(static_cast<int>(state.range(0)));
    state.counters["rss_added_mb"] = tern::residentMegabytes() - before;
    state.counters["rss_mb"] = tern::residentMegabytes();
    tern::TestDriver::reset();
}
BENCHMARK(BM_HeadlessFramesMemory)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
