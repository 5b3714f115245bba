// The playfield's hot paths: a frame's update during a cut of 1 to 40 legs, completing a cut on
// detailed fields, a whole headless frame of a busy level, and the heap traffic of each; and a
// cut level's frame with its background drawn whole or only outside the field.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "MallocCount.h"
#include "PlayfieldTestAccess.h"
#include "app/GameManager.h"
#include "field/BackgroundOutsideField.h"
#include "geometry/GPCPolygon.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "tern.h"

namespace {}  // namespace

namespace {

/// A level pushed over a plain scene and run for a few frames, its balls held still at p.
MainGameLayer* startLevel(int level, bool holdBalls, tern::Vec2 p = tern::Vec2(560, 1000)) {
    tern::TestDriver::reset();
    GameManager::getInstance()->selectCurrentLevel(level);
    tern::Director::getInstance()->runWithScene(tern::Scene::create());
    tern::TestDriver::runFrames(1);
    MainScene* scene = MainScene::create();
    MainGameLayer* layer = scene->getGameLayer();
    if (holdBalls) PlayfieldTestAccess::parkBalls(*layer, p);
    tern::Director::getInstance()->pushScene(scene);
    tern::TestDriver::runFrames(3);
    return layer;
}

void placeRunner(MainGameLayer* layer, tern::Vec2 p) { PlayfieldTestAccess::placeRunner(*layer, p); }

// Level 60 with its balls held still far from the path, and a cut of `legs` legs in progress: a
// serpentine of long horizontal legs 45 apart, so the live leg overlaps only the one before it,
// as in most real cuts. Returns the direction of the live leg; the runner is at `p`.
Direction startSerpentineCut(MainGameLayer* layer, int legs, tern::Vec2& p, long* turnAllocations) {
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    // Begun as a player begins it: a swipe up on the bottom wall arms the cut, and the frame the
    // runner is 26 up begins it there.
    placeRunner(layer, tern::Vec2(100, 14));
    layer->didSwipe(Direction::Up);
    p = tern::Vec2(100, 40);
    placeRunner(layer, p);
    layer->update(dt);
    const Direction turns[4] = {Direction::Right, Direction::Up, Direction::Left, Direction::Up};
    Direction direction = Direction::Up;
    long counted = 0;
    for (int leg = 1; leg < legs; ++leg) {
        if (direction == Direction::Up)
            p.y += 45;
        else
            p.x += direction == Direction::Right ? 400 : -400;
        placeRunner(layer, p);
        direction = turns[(leg - 1) % 4];
        {
            MallocCount count;
            layer->didSwipe(direction);
            layer->update(dt);
            counted += count.sinceStart();
        }
        placeRunner(layer, p);
    }
    if (turnAllocations) *turnAllocations = counted;
    return direction;
}

tern::Vec2 ahead(tern::Vec2 p, Direction direction, float d) {
    return MainGameLayer::validateAddPaddingPoint(p, direction, d);
}

// The frame update while cutting, the runner a little further along its live leg every frame.
// Counters: heap allocations per frame in the update, and per turn (the swipe and its frame).
void BM_FrameUpdateDuringCut(benchmark::State& state) {
    const int legs = static_cast<int>(state.range(0));
    MainGameLayer* layer = startLevel(60, true);
    tern::Vec2 p;
    long turnAllocations = 0;
    const Direction direction = startSerpentineCut(layer, legs, p, &turnAllocations);
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    long frames = 0, inUpdate = 0;
    for (auto _ : state) {
        placeRunner(layer, ahead(p, direction, 20.f + static_cast<float>(frames % 16)));
        {
            MallocCount count;
            layer->update(dt);
            inUpdate += count.sinceStart();
        }
        ++frames;
        state.PauseTiming();
        tern::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    if (layer->gameStopped() || layer->view().pathSegmentCount() != legs - 1)
        state.SkipWithError("the cut did not stay in progress");
    state.counters["allocations_per_frame"] = static_cast<double>(inUpdate) / static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_turn"] =
        legs > 1 ? static_cast<double>(turnAllocations) / static_cast<double>(legs - 1) : 0.0;
    tern::TestDriver::reset();
}
BENCHMARK(BM_FrameUpdateDuringCut)->ArgName("legs")->Arg(1)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// A field whose top edge is a staircase of `vertices` vertices in all. A straight cut up the
// middle takes the empty left half away and rebuilds fill and border around the rest.
void BM_ProcessCuttingRect(benchmark::State& state) {
    const int vertexCount = static_cast<int>(state.range(0));
    MainGameLayer* layer = startLevel(1, true, tern::Vec2(560, 300));
    const int steps = (vertexCount - 4) / 2;
    // 200 vertices: the steps of 5.8 by 3 the figures have always been taken on.
    const float dx = vertexCount == 200 ? 5.8f : 576.f / static_cast<float>(steps + 1);
    const float dy = vertexCount == 200 ? 3.f : 294.f / static_cast<float>(steps);
    tern::PointArray* corners = tern::PointArray::create(vertexCount);
    corners->addControlPoint(tern::Vec2(32, 32));
    corners->addControlPoint(tern::Vec2(608, 32));
    tern::Vec2 p(608, 800);
    corners->addControlPoint(p);
    for (int step = 0; step < steps; ++step) {
        p.x -= dx;
        corners->addControlPoint(p);
        p.y += dy;
        corners->addControlPoint(p);
    }
    corners->addControlPoint(tern::Vec2(32, p.y));
    const GPCPolygon contour(corners);
    corners->retain();
    long kept = 0, completionAllocations = 0, cuts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlayfieldTestAccess::replaceField(*layer, std::make_unique<GPCPolygonSet>(&contour));
        PlayfieldTestAccess::cutOffPieces(*layer).clearAll();
        PlayfieldTestAccess::layPath(*layer, {{tern::Vec2(300, 11), Direction::Up}});
        PlayfieldTestAccess::runner(*layer)->setPosition(tern::Vec2(300, 1120));
        state.ResumeTiming();
        {
            MallocCount count;
            layer->processCuttingRect(nullptr);
            completionAllocations += count.sinceStart();
        }
        ++cuts;
        state.PauseTiming();
        kept = layer->view().field().count();
        tern::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.counters["vertices"] = contour.count();
    state.counters["pieces_kept"] = static_cast<double>(kept);
    state.counters["allocations_per_cut"] = static_cast<double>(completionAllocations) / static_cast<double>(cuts);
    if (layer->view().cutOffPieces().count() != 1) state.SkipWithError("the cut removed no piece");
    corners->release();
    tern::TestDriver::reset();
}
BENCHMARK(BM_ProcessCuttingRect)->ArgName("vertices")->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// Level 60 as it plays: eleven balls moving, the runner at rest on the bottom wall.
void BM_WholeFrameOfABusyLevel(benchmark::State& state) {
    startLevel(60, false);
    for (auto _ : state) tern::TestDriver::runFrames(1);
    tern::TestDriver::reset();
}
BENCHMARK(BM_WholeFrameOfABusyLevel)->Unit(benchmark::kMicrosecond);

// Level 15, its balls still, uncut (cuts:0) or cut into two pieces with notches (cuts:3): a
// whole frame to glFinish, the background drawn whole under the field (left_out:0) or only
// outside it (left_out:1).
void BM_LevelFrameBackground(benchmark::State& state) {
    MainGameLayer* layer = startLevel(15, true, tern::Vec2(500, 800));
    auto cut = [layer](std::initializer_list<std::pair<tern::Vec2, Direction>> legs, tern::Vec2 runnerAt) {
        PlayfieldTestAccess::layPath(*layer, legs);
        placeRunner(layer, runnerAt);
        layer->processCuttingRect(nullptr);
    };
    if (state.range(0) > 0) {
        PlayfieldTestAccess::everyBall(*layer).front()->setPosition(tern::Vec2(150, 500));
        const float top = std::trunc(tern::Director::getInstance()->getVisibleSize().height) - 12;
        cut({{{320.5f, 11}, Direction::Up}}, {320.5f, top});
        cut({{{11, 200}, Direction::Right}, {{200, 200}, Direction::Down}}, {200, 12});
        cut({{{629, 1000.25f}, Direction::Left}, {{450, 1000.25f}, Direction::Up}}, {450, top});
        if (layer->view().field().count() != 2) state.SkipWithError("the cuts did not leave two pieces");
    }
    if (state.range(1) == 0) PlayfieldTestAccess::background(*layer)->leaveOut(nullptr);
    // Past the pieces flying away.
    tern::TestDriver::runFrames(30);
    for (auto _ : state) {
        tern::TestDriver::runFrames(1);
        glFinish();
    }
    tern::TestDriver::reset();
}
BENCHMARK(BM_LevelFrameBackground)
    ->ArgNames({"cuts", "left_out"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

// No cut in progress and no piece fading: a frame should not touch the heap. The whole frame
// and the playfield's own update are counted apart, so that the engine's share shows.
void BM_SteadyFrameAllocations(benchmark::State& state) {
    MainGameLayer* layer = startLevel(60, false);
    tern::TestDriver::runFrames(30);
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    long frames = 0, inFrame = 0, inUpdate = 0, framesThatAllocate = 0;
    for (auto _ : state) {
        {
            MallocCount count;
            tern::TestDriver::runFrames(1);
            inFrame += count.sinceStart();
        }
        MallocCount count;
        layer->update(dt);
        const long here = count.sinceStart();
        inUpdate += here;
        if (here > 0) ++framesThatAllocate;
        ++frames;
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(inFrame) / n;
    state.counters["update_allocations_per_frame"] = static_cast<double>(inUpdate) / n;
    state.counters["updates_that_allocate"] = static_cast<double>(framesThatAllocate);
    state.counters["updates"] = static_cast<double>(frames);
    tern::TestDriver::reset();
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// The quiet frames of real play that used to allocate: a swipe made off the field arms a cut
// (the inside test), the armed frames test again, the runner touching a border line with no
// cut resets the empty path. Counted in the logic only, as heap calls per such frame.
void BM_QuietFramesOffTheField(benchmark::State& state) {
    MainGameLayer* layer = startLevel(60, true);
    const float dt = static_cast<float>(tern::Director::getInstance()->getAnimationInterval());
    long frames = 0, counted = 0, framesThatAllocate = 0;
    for (auto _ : state) {
        // Below the field, heading along the bottom wall.
        placeRunner(layer, tern::Vec2(200, 14));
        MallocCount count;
        layer->didSwipe(frames % 2 == 0 ? Direction::Right : Direction::Left);
        layer->update(dt);
        layer->processCuttingRect(nullptr);
        const long here = count.sinceStart();
        counted += here;
        if (here > 0) ++framesThatAllocate;
        ++frames;
    }
    if (layer->gameStopped() || layer->view().cutting()) state.SkipWithError("a cut started");
    state.counters["allocations_per_frame"] = static_cast<double>(counted) / static_cast<double>(frames ? frames : 1);
    state.counters["frames_that_allocate"] = static_cast<double>(framesThatAllocate);
    tern::TestDriver::reset();
}
BENCHMARK(BM_QuietFramesOffTheField)->Unit(benchmark::kMicrosecond);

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
