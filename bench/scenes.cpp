// What the frame that changes scene pays before the fade starts: building the title, level
// selection or a level (its physics, balls, field and menus), and the result overlay of a win.
// The pictures are loaded before the loop, as the game preloads them at start-up.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "HeadlessEngine.h"
#include "app/GameManager.h"
#include "playfield/MainScene.h"
#include "screens/GameOverLayer.h"
#include "screens/LevelScene.h"
#include "screens/WelcomScene.h"
#include "tern.h"

namespace {

bool setUp() {
    static bool ready = [] {
        if (!bench_support::setUpHeadlessEngine()) return false;
        tern::UserDefault* settings = tern::UserDefault::getInstance();
        settings->setIntegerForKey("bestlevel", 60);
        settings->setBoolForKey("runatfirsttime", false);
        for (int level = 1; level <= 60; ++level)
            settings->setIntegerForKey("starforlevel" + std::to_string(level), level % 4);
        settings->flush();
        GameManager::getInstance()->reloadForTesting();
        return true;
    }();
    return ready;
}

// Builds the scene once untimed (pictures, fonts, shaders), then times building it again.
template <class Build>
void timeBuilding(benchmark::State& state, Build build) {
    if (!setUp()) {
        state.SkipWithError("no headless display");
        return;
    }
    tern::TestDriver::reset();
    tern::Director::getInstance()->runWithScene(tern::Scene::create());
    tern::TestDriver::runFrames(1);
    build();
    tern::AutoreleasePool::getInstance()->clear();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build());
        state.PauseTiming();
        tern::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    tern::TestDriver::reset();
}

void BM_BuildTitle(benchmark::State& state) {
    timeBuilding(state, [] { return WelcomScene::create(); });
}
BENCHMARK(BM_BuildTitle)->Unit(benchmark::kMicrosecond);

void BM_BuildLevelSelection(benchmark::State& state) {
    timeBuilding(state, [] { return LevelScene::create(); });
}
BENCHMARK(BM_BuildLevelSelection)->Unit(benchmark::kMicrosecond);

void BM_BuildLevel(benchmark::State& state) {
    GameManager::getInstance()->selectCurrentLevel(static_cast<int>(state.range(0)));
    timeBuilding(state, [] { return MainScene::create(); });
}
BENCHMARK(BM_BuildLevel)->ArgName("level")->Arg(1)->Arg(15)->Arg(60)->Unit(benchmark::kMicrosecond);

// The list rebuilt as the playfield's quit action does it before going back to it.
void BM_ReloadLevelList(benchmark::State& state) {
    LevelScene* scene = nullptr;
    timeBuilding(state, [&scene] {
        if (!scene) {
            scene = LevelScene::create();
            scene->retain();
        }
        scene->reloadLevelList();
        return scene;
    });
    if (scene) scene->release();
}
BENCHMARK(BM_ReloadLevelList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
