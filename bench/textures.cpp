// What the reduction to 16-bit texels costs when a picture loads: the font page (512 x 512,
// mostly flat), the title's splash picture (560 x 300, drawn art with soft edges) and a
// worst case of noise, where nothing is flat and every pixel is diffused. Pixels a second are
// reported, so pictures of other sizes can be estimated.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tern.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Picture load(const std::string& name) {
    Picture p;
    tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    tern::Image* image = tern::Image::create();
    if (image && image->initWithImageFile(tern::FileUtils::getInstance()->fullPathForFilename(name))) {
        p.width = image->getWidth();
        p.height = image->getHeight();
        p.rgba = image->getData();
    }
    return p;
}

Picture noise(int w, int h) {
    Picture p{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4)};
    std::mt19937 rng(7);
    for (size_t i = 0; i < p.rgba.size(); ++i) p.rgba[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(rng());
    return p;
}

void reduce(benchmark::State& state, const Picture& p) {
    if (p.rgba.empty()) {
        state.SkipWithError("picture not found");
        return;
    }
    for (auto _ : state) {
        std::vector<uint16_t> packed = tern::Rgba4444::pack(p.rgba.data(), p.width, p.height, true);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetItemsProcessed(state.iterations() * p.width * p.height);
}

void BM_ReduceFontPage(benchmark::State& state) { reduce(state, load("defaultfont.png")); }
void BM_ReduceSplashPicture(benchmark::State& state) { reduce(state, load("img_splash_bg_item.png")); }
void BM_ReduceNoise512(benchmark::State& state) { reduce(state, noise(512, 512)); }

BENCHMARK(BM_ReduceFontPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceSplashPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceNoise512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
