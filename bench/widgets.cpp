// Frame cost of a busy screen in the headless renderer: a 1,000-particle flower emitter and a
// screen of 50 TrueType labels, alone and together; and proof that a label renders its text
// again only when the text changes (the "renders/frame" counter); and what a rimmed heading
// costs to make.
//
// Two measures. "Frame": a whole frame as the game runs it, with Mesa's software rasteriser
// drawing on the calling thread (LP_NUM_THREADS=0), so the CPU time is everything on one core,
// pixel filling included. "Engine": the engine's own work in a frame (updates, particle
// simulation, the scene walk that builds every quad and command) without handing anything to
// GL, which is what a phone's CPU pays while its GPU draws.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tern.h"

namespace {

constexpr int kParticles = 1000;
constexpr int kLabels = 50;

std::string fontFile() {
    std::string game = tern::FileUtils::getInstance()->fullPathForFilename("OptimaExtraBlack.ttf");
    return game.empty() ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : game;
}

struct Screen {
    tern::Scene* scene = nullptr;
    tern::ParticleFlower* flower = nullptr;
    std::vector<tern::LabelTTF*> labels;
};

Screen buildScreen(bool particles, bool labels) {
    Screen s;
    s.scene = tern::Scene::create();
    if (particles) {
        s.flower = tern::ParticleFlower::createWithTotalParticles(kParticles);
        s.flower->setPosition(320, 568);
        // Emit fast enough to keep the pool full once warmed up.
        s.flower->setEmissionRate(kParticles / s.flower->getLife() * 1.5f);
        s.flower->setTexture(tern::Director::getInstance()->getTextureCache()->addImage("item_particle.png"));
        s.scene->addChild(s.flower);
    }
    if (labels) {
        const std::string font = fontFile();
        for (int i = 0; i < kLabels; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Level %d", i + 1);
            tern::LabelTTF* label = tern::LabelTTF::create(text, font, 28, tern::Size(200, 40),
                                                           tern::TextHAlignment::CENTER, tern::TextVAlignment::CENTER);
            label->setPosition(110.f + 210.f * (i % 3), 60.f + 20.f * i);
            label->setColor(tern::Color3B(69, 20, 69));
            s.scene->addChild(label);
            s.labels.push_back(label);
        }
    }
    tern::Director::getInstance()->runWithScene(s.scene);
    tern::TestDriver::runFrames(120);  // two seconds: the emitter reaches its full count
    return s;
}

unsigned totalRenders(const Screen& s) {
    unsigned n = 0;
    for (tern::LabelTTF* l : s.labels) n += l->getRenderCount();
    return n;
}

void engineFrame() {
    tern::Director* director = tern::Director::getInstance();
    director->getScheduler()->update(static_cast<float>(director->getAnimationInterval()));
    director->getRunningScene()->visit(director->getRenderer(), tern::Mat4(), 0);
    director->getRenderer()->clearCommands();
    tern::AutoreleasePool::getInstance()->clear();
}

// changeEveryFrame: one label shows a new number every frame, as a score does during play.
void runScreen(benchmark::State& state, bool particles, bool labels, bool changeEveryFrame, bool wholeFrame) {
    Screen s = buildScreen(particles, labels);
    const unsigned rendersBefore = totalRenders(s);
    int frame = 0;
    for (auto _ : state) {
        if (changeEveryFrame && !s.labels.empty()) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", frame * 0.1);
            s.labels[0]->setString(text);
        }
        if (wholeFrame)
            tern::TestDriver::runFrames(1);
        else
            engineFrame();
        ++frame;
    }
    state.counters["renders/frame"] =
        benchmark::Counter(static_cast<double>(totalRenders(s) - rendersBefore) / static_cast<double>(frame));
    if (s.flower) state.counters["particles"] = s.flower->getParticleCount();
    if (wholeFrame)
        state.counters["draw calls"] =
            static_cast<double>(tern::Director::getInstance()->getRenderer()->getDrawnBatches());
    tern::TestDriver::reset();
}

void BM_Frame_Flower1000(benchmark::State& state) { runScreen(state, true, false, false, true); }
void BM_Frame_FiftyLabels(benchmark::State& state) { runScreen(state, false, true, false, true); }
void BM_Frame_FlowerAndFiftyLabels(benchmark::State& state) { runScreen(state, true, true, false, true); }
void BM_Frame_FlowerAndFiftyLabels_OneChanging(benchmark::State& state) { runScreen(state, true, true, true, true); }
void BM_Engine_Flower1000(benchmark::State& state) { runScreen(state, true, false, false, false); }
void BM_Engine_FiftyLabels(benchmark::State& state) { runScreen(state, false, true, false, false); }
void BM_Engine_FlowerAndFiftyLabels(benchmark::State& state) { runScreen(state, true, true, false, false); }
void BM_Engine_FlowerAndFiftyLabels_OneChanging(benchmark::State& state) { runScreen(state, true, true, true, false); }

// A rimmed heading's text made anew, as the title makes its own before its first frame: 88
// points with the 6-point rim, at two device pixels a point (a phone). Mostly the rim.
void BM_RimmedHeading(benchmark::State& state) {
    tern::Director* director = tern::Director::getInstance();
    const float scale = director->getContentScaleFactor();
    director->setContentScaleFactor(2.f);
    tern::LabelTTF* label = tern::LabelTTF::create("Quillane", fontFile(), 88, tern::Size(600, 120),
                                                   tern::TextHAlignment::CENTER, tern::TextVAlignment::CENTER);
    label->retain();
    label->setOutline(6.f, tern::Color3B(34, 34, 68));
    int i = 0;
    for (auto _ : state) label->setString(++i % 2 ? "Quillane!" : "Quillane");
    label->release();
    director->setContentScaleFactor(scale);
}

BENCHMARK(BM_RimmedHeading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_Flower1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_FiftyLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_FlowerAndFiftyLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_FlowerAndFiftyLabels_OneChanging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Flower1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_FiftyLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_FlowerAndFiftyLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_FlowerAndFiftyLabels_OneChanging)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    tern::setLogToStderr(false);
    tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    if (!tern::TestDriver::setUpHeadless()) {
        std::fprintf(stderr, "widgets bench: no headless GL context\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
