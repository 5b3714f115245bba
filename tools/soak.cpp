// Soak: plays random levels with random swipes on the real headless engine, cut after cut,
// and checks as it goes that the field never grows, that the runner never leaves the frame and
// that the process's memory stays flat in the second half of the run. Built with the sanitizers (build-asan/)
// it also finds memory errors and, at exit, leaks.
//   soak [--cuts N] [--seed S] [--frames-per-level N] [--draw-every N] [--swipe-every N] [--rss-slack-mb M]
// Prints the resident-memory curve (one line per tenth of the cuts) and exits non-zero on the
// first broken check.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/GameManager.h"
#include "geometry/GPCPolygonSet.h"
#include "playfield/MainGameLayer.h"
#include "playfield/MainScene.h"
#include "playfield/PlayfieldTypes.h"
#include "tern.h"

namespace {

struct Options {
    long cuts = 1000;
    unsigned seed = 1;
    int framesPerLevel = 3600;
    double rssSlackMb = 24;
    int drawEvery = 60;
    int swipeEvery = 4;
};

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (arg == "--cuts" && hasValue) {
            options->cuts = std::strtol(argv[++i], &end, 10);
        } else if (arg == "--seed" && hasValue) {
            options->seed = static_cast<unsigned>(std::strtoul(argv[++i], &end, 10));
        } else if (arg == "--frames-per-level" && hasValue) {
            options->framesPerLevel = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--swipe-every" && hasValue) {
            options->swipeEvery = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--draw-every" && hasValue) {
            options->drawEvery = static_cast<int>(std::strtol(argv[++i], &end, 10));
        } else if (arg == "--rss-slack-mb" && hasValue) {
            options->rssSlackMb = std::strtod(argv[++i], &end);
        } else {
            std::fprintf(stderr,
                         "usage: soak [--cuts N] [--seed S] [--frames-per-level N] [--draw-every N] [--swipe-every N] "
                         "[--rss-slack-mb M]\n");
            return false;
        }
        if (end && *end != '\0') {
            std::fprintf(stderr, "soak: bad value for %s\n", arg.c_str());
            return false;
        }
    }
    return options->cuts > 0 && options->framesPerLevel > 0 && options->drawEvery > 0 && options->swipeEvery > 0;
}

// Resident set size now, in MB (from /proc; 0 where there is none).
double residentMb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (got != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

[[noreturn]] void fail(const char* what, long cut, int level) {
    std::fprintf(stderr, "soak: FAILED at cut %ld, level %d: %s\n", cut, level, what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) return 2;

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char dir[] = "/tmp/quillane-soak-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    tern::setLogToStderr(std::getenv("QUILLANE_SOAK_LOG") != nullptr);
    tern::FileUtils::getInstance()->setWritablePath(dir);
    tern::FileUtils::getInstance()->addSearchPath(QUILLANE_ASSET_DIR);
    if (!tern::TestDriver::setUpHeadless()) {
        std::fprintf(stderr, "soak: no headless display\n");
        return 1;
    }
    srand48(options.seed);
    std::srand(options.seed);

    const tern::Size visible = tern::Director::getInstance()->getVisibleSize();
    tern::Scheduler* scheduler = tern::Director::getInstance()->getScheduler();
    const int directions[] = {Direction::Right, Direction::Left, Direction::Up, Direction::Down};
    long cuts = 0, levels = 0, frames = 0, wins = 0, losses = 0;
    double warmRss = 0, peakAfterWarm = 0;
    long nextReport = 0;
    std::printf("soak: %ld cuts, seed %u\n", options.cuts, options.seed);
    std::printf("%10s %8s %8s %10s\n", "cuts", "levels", "frames", "rss_mb");

    while (cuts < options.cuts) {
        const int level = 1 + static_cast<int>(lrand48() % GameManager::MAX_LEVEL);
        tern::TestDriver::reset();
        GameManager::getInstance()->reloadForTesting();
        GameManager::getInstance()->selectCurrentLevel(level);
        tern::Director::getInstance()->runWithScene(tern::Scene::create());
        tern::TestDriver::runFrames(1);
        MainScene* scene = MainScene::create();
        MainGameLayer* layer = scene->getGameLayer();
        tern::Director::getInstance()->pushScene(scene);
        tern::TestDriver::runFrames(1);
        ++levels;

        float area = layer->fieldSet->area();
        for (int f = 0; f < options.framesPerLevel && !layer->gameStopped() && cuts < options.cuts; ++f) {
            // A swipe one frame in swipeEvery on average, in any direction: turns, cuts begun, cuts finished.
            if (lrand48() % options.swipeEvery == 0) {
                // During a cut, half the swipes head for the nearest wall, as a player closing
                // the cut would; the rest, and every swipe off a cut, go anywhere.
                int code = directions[lrand48() % 4];
                if (layer->pathPoints->count() > 0 && lrand48() % 2 == 0) {
                    const tern::Vec2 r = layer->runner->getPosition();
                    const float toWall[4] = {visible.width - r.x, r.x, visible.height - r.y, r.y};
                    code = directions[std::min_element(toWall, toWall + 4) - toWall];
                }
                layer->didSwipe(code);
            }
            // Every frame's logic runs; one in drawEvery is drawn as well, which keeps the
            // renderer in the soak without its cost setting the pace.
            if (f % options.drawEvery == 0) {
                tern::TestDriver::runFrames(1);
            } else {
                scheduler->update(1.f / 60.f);
                tern::AutoreleasePool::getInstance()->clear();
            }
            ++frames;

            const float now = layer->fieldSet->area();
            if (!std::isfinite(now) || now > area + 1.f) fail("the field grew", cuts, level);
            if (now < area) ++cuts;
            area = now;

            const tern::Vec2 p = layer->runner->getPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 || p.x > visible.width ||
                p.y > visible.height)
                fail("the runner left the frame", cuts, level);

            if (cuts >= nextReport) {
                const double rss = residentMb();
                std::printf("%10ld %8ld %8ld %10.1f\n", cuts, levels, frames, rss);
                std::fflush(stdout);
                nextReport += std::max(1L, options.cuts / 10);
            }
            // The first half of the run is the warm-up: textures, sheets, fonts, pools and the
            // allocators' own caches settle at a level that depends on which levels came up, and
            // may step up more than once. The second half must stay within the slack of the
            // highest the first half reached; memory that keeps growing shows there.
            if (frames % 60 == 0) {
                const double rss = residentMb();
                if (cuts < options.cuts / 2) {
                    warmRss = std::max(warmRss, rss);
                } else {
                    peakAfterWarm = std::max(peakAfterWarm, rss);
                }
            }
        }
        if (layer->gameStopped()) ++(layer->levelWon ? wins : losses);
    }
    tern::TestDriver::reset();
    tern::Director::getInstance()->popToRootAndClear();
    tern::AutoreleasePool::getInstance()->clear();

    const double finalRss = residentMb();
    std::printf("%10ld %8ld %8ld %10.1f\n", cuts, levels, frames, finalRss);
    std::printf(
        "soak: %ld cuts in %ld levels (%ld won, %ld lost), %ld frames; rss highest in the first half %.1f MB, in the "
        "second %.1f MB\n",
        cuts, levels, wins, losses, frames, warmRss, peakAfterWarm);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (warmRss > 0 && peakAfterWarm > warmRss + options.rssSlackMb) {
        std::fprintf(stderr, "soak: FAILED: memory grew from %.1f MB in the first half to %.1f MB in the second\n",
                     warmRss, peakAfterWarm);
        return 1;
    }
    return 0;
}
