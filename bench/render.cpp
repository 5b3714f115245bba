// One headless frame of 1,000 sprites of one texture: CPU time and draw calls, with the sprites
// straight in the scene and inside a batch node.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "tern.h"

using namespace tern;

namespace {

// Setup runs once, on the first call, because the library may enter a benchmark function several
// times while it settles on an iteration count; a failure is remembered too. The driver variables
// come first, since SDL reads them when it starts.
bool headless() {
    static bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setLogToStderr(false);
        return TestDriver::setUpHeadless();
    }();
    return ready;
}

void thousandSpritesFrame(benchmark::State& state, bool batched) {
    if (!headless()) {
        state.SkipWithError("no headless GL");
        return;
    }
    std::vector<unsigned char> px(16 * 16 * 4, 255);
    // Made with new rather than a create() call, so this function holds a reference of its own and
    // drops it after the reset below.
    auto* texture = new Texture2D();
    texture->initWithData(px.data(), 16, 16, Texture2D::PixelFormat::RGBA8888, true);
    Scene* scene = Scene::create();
    Node* parent = scene;
    if (batched) {
        parent = SpriteBatchNode::createWithTexture(texture, 1000);
        scene->addChild(parent);
    }
    for (int i = 0; i < 1000; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        const int row = i / 40;  // forty sprites a row
        // Columns are 16 apart and rows 40: sprite 999 is in column 39 of row 24, at (632, 968).
        s->setPosition(static_cast<float>(i % 40) * 16 + 8, static_cast<float>(row) * 40 + 8);
        s->setRotation(static_cast<float>(i % 360));
        parent->addChild(s);
    }
    Director::getInstance()->runWithScene(scene);
    // Two untimed frames keep first-frame work out of the measurement.
    TestDriver::runFrames(2);
    for (auto _ : state) TestDriver::runFrames(1);
    // Read before the reset, so the count belongs to the frames just run.
    state.counters["draw_calls"] = static_cast<double>(Director::getInstance()->getRenderer()->getDrawnBatches());
    TestDriver::reset();
    texture->release();
}

}  // namespace

static void BM_ThousandSpritesFrame(benchmark::State& state) { thousandSpritesFrame(state, false); }
BENCHMARK(BM_ThousandSpritesFrame)->Unit(benchmark::kMillisecond);

// As sheets are drawn.
static void BM_ThousandBatchedSpritesFrame(benchmark::State& state) { thousandSpritesFrame(state, true); }
BENCHMARK(BM_ThousandBatchedSpritesFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
