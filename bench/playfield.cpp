// The playfield's hot paths: a frame's update during a cut, completing a cut on a detailed
// field, a whole headless frame of a busy level, and the heap traffic of a steady frame.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "app/GameManager.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

// Every C++ allocation of the process is counted, so that a frame's heap traffic can be read.
// (C allocations, such as Chipmunk's and the GL driver's, go to malloc and are not seen here.)
// GCC pairs its own new and delete when it inlines these; ours are malloc and free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

/// A level pushed over a plain scene and run for a few frames, its balls held still at p.
MainGameLayer* startLevel(int level, bool holdBalls, tern::Vec2 p = tern::Vec2(560, 1000)) {
    tern::TestDriver::reset();
    GameManager::getInstance()->selectCurrentLevel(level);
    tern::Director::getInstance()->runWithScene(tern::Scene::create());
    tern::TestDriver::runFrames(1);
    MainScene* scene = MainScene::create();
    MainGameLayer* layer = scene->getGameLayer();
    if (holdBalls) {
        for (tern::Array* list : {layer->balls, layer->monsters}) {
            for (tern::Ref* ref : *list) {
                auto* ball = static_cast<tern::PhysicsSprite*>(ref);
                ball->setPosition(p);
                cpBodySetVelocity(ball->getCPBody(), cpvzero);
                cpBodySetAngularVelocity(ball->getCPBody(), 0);
            }
        }
    }
    tern::Director::getInstance()->pushScene(scene);
    tern::TestDriver::runFrames(3);
    return layer;
}

void placeRunner(MainGameLayer* layer, tern::Vec2 p) {
    layer->runner->setPosition(p);
    cpBodySetVelocity(layer->runner->getCPBody(), cpvzero);
}

// Level 60, a staircase cut of ten legs in the lower left, the runner at its end.
void BM_FrameUpdateDuringTenLegCut(benchmark::State& state) {
    MainGameLayer* layer = startLevel(60, true);
    layer->cutDirection = 4;
    layer->cutStartPoint = tern::Vec2(60, 14);
    placeRunner(layer, tern::Vec2(60, 40));
    layer->beginClipingRect();
    tern::Vec2 p(60, 40);
    for (int leg = 0; leg < 10; ++leg) {
        if (leg % 2 == 0)
            p.y += 40;
        else
            p.x += 40;
        placeRunner(layer, p);
        layer->didSwipe(leg % 2 == 0 ? 1 : 4);
    }
    p.x += 20;
    placeRunner(layer, p);
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    for (auto _ : state) {
        layer->update(dt);
        tern::AutoreleasePool::getInstance()->clear();
    }
    if (layer->gameStopped() || layer->pathSegmentCount != 10) state.SkipWithError("the cut did not stay in progress");
    tern::TestDriver::reset();
}
BENCHMARK(BM_FrameUpdateDuringTenLegCut)->Unit(benchmark::kMicrosecond);

// A field whose top edge is a staircase: 200 vertices in all. A straight cut up the middle
// takes the empty left half away and rebuilds fill and border around the rest.
void BM_ProcessCuttingRectOn200Vertices(benchmark::State& state) {
    MainGameLayer* layer = startLevel(1, true, tern::Vec2(560, 300));
    tern::PointArray* corners = tern::PointArray::create(200);
    corners->addControlPoint(tern::Vec2(32, 32));
    corners->addControlPoint(tern::Vec2(608, 32));
    tern::Vec2 p(608, 800);
    corners->addControlPoint(p);
    for (int step = 0; step < 98; ++step) {
        p.x -= 5.8f;
        corners->addControlPoint(p);
        p.y += 3;
        corners->addControlPoint(p);
    }
    corners->addControlPoint(tern::Vec2(32, p.y));
    const GPCPolygon contour(corners);
    corners->retain();
    long vertices = 0;  // pieces kept by the last cut
    for (auto _ : state) {
        state.PauseTiming();
        layer->fieldSet = std::make_unique<GPCPolygonSet>(&contour);
        layer->removedSet->clearAll();
        layer->pathPoints->addControlPoint(tern::Vec2(300, 11));
        layer->pathDirections->addObject(tern::Integer::create(4));
        layer->runner->setPosition(tern::Vec2(300, 1120));
        state.ResumeTiming();
        layer->processCuttingRect(nullptr);
        state.PauseTiming();
        vertices = layer->fieldSet->count();
        tern::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.counters["vertices"] = contour.count();
    state.counters["pieces_kept"] = static_cast<double>(vertices);
    if (layer->removedSet->count() != 1) state.SkipWithError("the cut removed no piece");
    corners->release();
    tern::TestDriver::reset();
}
BENCHMARK(BM_ProcessCuttingRectOn200Vertices)->Unit(benchmark::kMillisecond);

// Level 60 as it plays: eleven balls moving, the runner at rest on the bottom wall.
void BM_WholeFrameOfABusyLevel(benchmark::State& state) {
    startLevel(60, false);
    for (auto _ : state) tern::TestDriver::runFrames(1);
    tern::TestDriver::reset();
}
BENCHMARK(BM_WholeFrameOfABusyLevel)->Unit(benchmark::kMicrosecond);

// No cut in progress and no piece fading: a frame should not touch the heap. The whole frame
// and the playfield's own update are counted apart, so that the engine's share shows.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    MainGameLayer* layer = startLevel(60, false);
    tern::TestDriver::runFrames(30);
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    long frames = 0;
    long inUpdate = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        tern::TestDriver::runFrames(1);
        const long start = allocations.load();
        layer->update(dt);
        inUpdate += allocations.load() - start;
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations.load() - before - inUpdate) / n;
    state.counters["update_allocations_per_frame"] = static_cast<double>(inUpdate) / n;
    tern::TestDriver::reset();
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char dir[] = "/tmp/quillane-bench-XXXXXX";
    if (mkdtemp(dir)) {
        setenv("QUILLANE_DATA_DIR", dir, 1);
        tern::FileUtils::getInstance()->setWritablePath(dir);
    }
    tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    tern::setLogToStderr(false);
    if (!tern::TestDriver::setUpHeadless()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tern::TestDriver::reset();
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    return 0;
}
